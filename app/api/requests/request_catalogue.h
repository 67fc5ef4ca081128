#pragma once

// Every backend endpoint the request classes reach, in one table: method,
// path, whether it needs the token, whether retries are allowed at all, and
// whether a request that may already have reached the server can be sent
// again. Bodies and converters live with the operations themselves.

#include "api/api_client.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorval {

enum class Operation {
    authLogin,
    authRegister,
    authRegisterGuest,
    authRequestVerificationCode,
    authResetPassword,
    authRequestAccountDeletion,
    authConfirmAccountDeletion,
    userGetUser,
    memberGetMembership,
    memberGetConfig,
    bonusGetBonuses,
    bonusClaimBonus,
    publicGetLegalDocuments,
    publicGetPublicBonuses,
    publicGetRules,
    productGetProducts,
    serverGetServers,
    noticeGetNotices,
    noticeGetUnreadCount,
    noticeMarkAllRead,
    noticeMarkRead,
    noticePublish,
    ticketGetTickets,
    ticketCreateTicket,
    ticketReply,
    orderGetOrders,
    orderCancelOrder,
    orderCreateOrder,
    orderConfirmOrder,
    reviewGetRating,
    reviewSubmitRating,
    deviceGetDevices,
    deviceRemoveDevice,
    commissionGetHistory,
    commissionGetStats,
    affiliateGetAffiliate,
    affiliateGetDownline,
    walletGetTransactions,
    walletGetInfo,
    walletUpdateBankDetails,
    subscriptionSubscribe,
    subscriptionGetStatus,
    subscriptionConfirm,
    paymentCreatePayment,
    paymentConfirmPayment,
    promoCheckCode,
    count
};

inline constexpr std::size_t kOperationCount = static_cast<std::size_t>(Operation::count);

struct OperationEntry {
    Operation operation;
    // "OrderApi.createOrder"
    std::string_view name;
    std::string_view method;
    // Relative to the base URL; each "{...}" is one segment taken from data.
    std::string_view path;
    bool requiresAuth;
    // Retries at all (sign-up makes one attempt only).
    bool retry;
    RepeatRule repeat;
    // Harmful to run twice at once: one run at a time per target within
    // its session, a second call for the same target joins the first and
    // gets its outcome, and its wait is never cut off by a guard's limit.
    bool harmful;
    // The target of a harmful operation, what a repeat would do twice: the
    // path (with its segments) and these keys of the body, blank-separated.
    std::string_view target;
};

namespace catalogue_detail {
constexpr bool token = true;
constexpr bool noToken = false;
constexpr bool retries = true;
constexpr bool once = false;
constexpr RepeatRule resend = RepeatRule::safeToRepeat;
constexpr RepeatRule sendOnce = RepeatRule::harmfulIfRepeated;
constexpr bool harmful = true;
constexpr bool plain = false;

// Sent once (no retry once it may have reached the server), since carried
// out twice it does harm: creating orders, payments and subscriptions,
// withdrawals, bonus claims, new tickets and replies, publishing a notice,
// registrations, the password-reset and deletion codes (each request mails
// a new code), and what spends a one-time code or a card token: the
// password reset, the deletion's confirmation and the subscription's
// confirmation (a repeat is refused and hides the outcome of the first).
// Re-sent: reads, order and payment confirmations and status checks,
// marking read, reviews, device removal, cancellations. The silent guest
// registration keeps its retries: start-up depends on it getting through,
// and a repeated one costs at most a spare guest account.
//
// Harmful, one at a time per target and never cut off by a guard's limit:
// everything sent once, and also the cancellation and
// the device removal, whose own retries are safe but of which a second one
// beside the first is refused and hides the first's outcome. The sign-in is
// not: a late one is dropped (it signs nobody in) and may be sent again; its
// target names the account its flow is joined for.
inline constexpr std::array<OperationEntry, kOperationCount> operations = {{
    // clang-format off
    {Operation::authLogin, "AuthApi.login", "POST", "/auth/login", noToken, retries, resend, plain, "email username"},
    {Operation::authRegister, "AuthApi.register", "POST", "/auth/register", noToken, once, sendOnce, harmful, "email username code"},
    {Operation::authRegisterGuest, "AuthApi.registerGuest", "POST", "/auth/register", noToken, retries, resend, plain, ""},
    {Operation::authRequestVerificationCode, "AuthApi.requestVerificationCode", "POST", "/auth/reset", noToken, retries, sendOnce, harmful, "email"},
    {Operation::authResetPassword, "AuthApi.resetPassword", "POST", "/auth/reset", noToken, retries, sendOnce, harmful, "email code"},
    {Operation::authRequestAccountDeletion, "AuthApi.requestAccountDeletion", "POST", "/auth/delete", noToken, retries, sendOnce, harmful, "email username"},
    {Operation::authConfirmAccountDeletion, "AuthApi.confirmAccountDeletion", "POST", "/auth/delete", noToken, retries, sendOnce, harmful, "email username code"},
    {Operation::userGetUser, "UserApi.getUser", "POST", "/user", token, retries, resend, plain, ""},
    {Operation::memberGetMembership, "MemberApi.getMembership", "GET", "/member", token, retries, resend, plain, ""},
    {Operation::memberGetConfig, "MemberApi.getConfig", "POST", "/member", token, retries, resend, plain, ""},
    {Operation::bonusGetBonuses, "BonusApi.getBonuses", "GET", "/bonus", token, retries, resend, plain, ""},
    {Operation::bonusClaimBonus, "BonusApi.claimBonus", "POST", "/bonus", token, retries, sendOnce, harmful, "name"},
    {Operation::publicGetLegalDocuments, "PublicApi.getLegalDocuments", "GET", "/public/legal", noToken, retries, resend, plain, ""},
    {Operation::publicGetPublicBonuses, "PublicApi.getPublicBonuses", "POST", "/public/bonus", noToken, retries, resend, plain, ""},
    {Operation::publicGetRules, "PublicApi.getRules", "GET", "/public/rule", noToken, retries, resend, plain, ""},
    {Operation::productGetProducts, "ProductApi.getProducts", "POST", "/public/product", noToken, retries, resend, plain, ""},
    {Operation::serverGetServers, "ServerApi.getServers", "GET", "/public/server", noToken, retries, resend, plain, ""},
    {Operation::noticeGetNotices, "NoticeApi.getNotices", "GET", "/notices", token, retries, resend, plain, ""},
    {Operation::noticeGetUnreadCount, "NoticeApi.getUnreadCount", "GET", "/notices/unread-count", token, retries, resend, plain, ""},
    {Operation::noticeMarkAllRead, "NoticeApi.markAllRead", "POST", "/notices/read-all", token, retries, resend, plain, ""},
    {Operation::noticeMarkRead, "NoticeApi.markRead", "POST", "/notices/{id}/read", token, retries, resend, plain, ""},
    {Operation::noticePublish, "NoticeApi.publish", "POST", "/admin/notices", token, retries, sendOnce, harmful, "title content"},
    {Operation::ticketGetTickets, "TicketApi.getTickets", "GET", "/ticket", token, retries, resend, plain, ""},
    {Operation::ticketCreateTicket, "TicketApi.createTicket", "POST", "/ticket", token, retries, sendOnce, harmful, "subject content"},
    {Operation::ticketReply, "TicketApi.reply", "PUT", "/ticket/{id}", token, retries, sendOnce, harmful, "response"},
    {Operation::orderGetOrders, "OrderApi.getOrders", "GET", "/order", token, retries, resend, plain, ""},
    {Operation::orderCancelOrder, "OrderApi.cancelOrder", "DELETE", "/order/{id}", token, retries, resend, harmful, ""},
    {Operation::orderCreateOrder, "OrderApi.createOrder", "POST", "/order", token, retries, sendOnce, harmful, "product_id amount"},
    {Operation::orderConfirmOrder, "OrderApi.confirmOrder", "PUT", "/confirm/order/{id}", token, retries, resend, plain, ""},
    {Operation::reviewGetRating, "ReviewApi.getRating", "GET", "/review", token, retries, resend, plain, ""},
    {Operation::reviewSubmitRating, "ReviewApi.submitRating", "POST", "/review", token, retries, resend, plain, ""},
    {Operation::deviceGetDevices, "DeviceApi.getDevices", "POST", "/device", token, retries, resend, plain, ""},
    {Operation::deviceRemoveDevice, "DeviceApi.removeDevice", "DELETE", "/device/{serial}", token, retries, resend, harmful, ""},
    {Operation::commissionGetHistory, "CommissionApi.getHistory", "POST", "/commission", token, retries, resend, plain, ""},
    {Operation::commissionGetStats, "CommissionApi.getStats", "GET", "/commission", token, retries, resend, plain, ""},
    {Operation::affiliateGetAffiliate, "AffiliateApi.getAffiliate", "GET", "/affiliate", token, retries, resend, plain, ""},
    {Operation::affiliateGetDownline, "AffiliateApi.getDownline", "POST", "/affiliate", token, retries, resend, plain, ""},
    {Operation::walletGetTransactions, "WalletApi.getTransactions", "POST", "/wallet", token, retries, resend, plain, ""},
    {Operation::walletGetInfo, "WalletApi.getInfo", "GET", "/wallet", token, retries, resend, plain, ""},
    {Operation::walletUpdateBankDetails, "WalletApi.updateBankDetails", "PUT", "/wallet", token, retries, sendOnce, harmful, ""},
    {Operation::subscriptionSubscribe, "SubscriptionApi.subscribe", "POST", "/subscribe", token, retries, sendOnce, harmful, "plan_name"},
    {Operation::subscriptionGetStatus, "SubscriptionApi.getStatus", "GET", "/subscribe/status/{id}", token, retries, resend, plain, ""},
    {Operation::subscriptionConfirm, "SubscriptionApi.confirm", "POST", "/subscribe/confirm", token, retries, sendOnce, harmful, "subscription_id"},
    {Operation::paymentCreatePayment, "PaymentApi.createPayment", "POST", "/payment", token, retries, sendOnce, harmful, "id"},
    {Operation::paymentConfirmPayment, "PaymentApi.confirmPayment", "PUT", "/confirm/payment/{id}", token, retries, resend, plain, ""},
    {Operation::promoCheckCode, "PromoApi.checkCode", "POST", "/promo", token, retries, resend, plain, ""},
    // clang-format on
}};
} // namespace catalogue_detail

inline constexpr const std::array<OperationEntry, kOperationCount>& kOperations = catalogue_detail::operations;

constexpr bool catalogueIsInOrder()
{
    for (std::size_t i = 0; i < kOperations.size(); ++i)
        if (static_cast<std::size_t>(kOperations[i].operation) != i)
            return false;
    return true;
}
static_assert(catalogueIsInOrder(), "kOperations must list every operation once, in the enum's order");

constexpr bool everyOperationSentOnceIsHarmful()
{
    for (const OperationEntry& entry : kOperations)
        if (entry.repeat == RepeatRule::harmfulIfRepeated && !entry.harmful)
            return false;
    return true;
}
static_assert(everyOperationSentOnceIsHarmful(), "an operation that is never re-sent must run one at a time");

constexpr const OperationEntry& operationEntry(Operation operation)
{
    return kOperations[static_cast<std::size_t>(operation)];
}

// The operation's path with each "{...}" replaced, in order, by the next
// segment percent-encoded. Throws std::logic_error when the counts differ.
std::string operationPath(const OperationEntry& entry, const std::vector<std::string>& segments = {});

// The request options the table gives the operation.
RequestOptions operationOptions(const OperationEntry& entry);

// What a harmful operation is run once for: its name, the path with its
// segments and the body's target keys. Two calls with the same key do the
// same thing twice; calls with different keys are different requests.
std::string operationTarget(
    const OperationEntry& entry, const std::string& path, const std::optional<nlohmann::ordered_json>& body);

} // namespace quorval
