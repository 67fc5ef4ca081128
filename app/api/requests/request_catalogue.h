#pragma once

// Every backend endpoint the request classes reach, in one table: method,
// path, whether it needs the token, whether retries are allowed at all, and
// whether a request that may already have reached the server can be sent
// again. Bodies and converters live with the operations themselves.

#include "api/api_client.h"

#include <array>
#include <cstddef>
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
};

namespace catalogue_detail {
constexpr bool token = true;
constexpr bool noToken = false;
constexpr bool retries = true;
constexpr bool once = false;
constexpr RepeatRule safe = RepeatRule::safeToRepeat;
constexpr RepeatRule harmful = RepeatRule::harmfulIfRepeated;

// Harmful if carried out twice: creating orders, payments and
// subscriptions, withdrawals, bonus claims, new tickets and replies,
// publishing a notice, registrations, the password-reset and deletion
// codes (each request mails a new code), and what spends a one-time code or
// a card token: the password reset, the deletion's confirmation and the
// subscription's confirmation (a repeat is refused and hides the outcome of
// the first). Safe: reads, order and payment confirmations and status
// checks, marking read, reviews, device removal, cancellations. The
// silent guest registration keeps its retries: start-up depends on it
// getting through, and a repeated one costs at most a spare guest account.
inline constexpr std::array<OperationEntry, kOperationCount> operations = {{
    // clang-format off
    {Operation::authLogin, "AuthApi.login", "POST", "/auth/login", noToken, retries, safe},
    {Operation::authRegister, "AuthApi.register", "POST", "/auth/register", noToken, once, harmful},
    {Operation::authRegisterGuest, "AuthApi.registerGuest", "POST", "/auth/register", noToken, retries, safe},
    {Operation::authRequestVerificationCode, "AuthApi.requestVerificationCode", "POST", "/auth/reset", noToken, retries, harmful},
    {Operation::authResetPassword, "AuthApi.resetPassword", "POST", "/auth/reset", noToken, retries, harmful},
    {Operation::authRequestAccountDeletion, "AuthApi.requestAccountDeletion", "POST", "/auth/delete", noToken, retries, harmful},
    {Operation::authConfirmAccountDeletion, "AuthApi.confirmAccountDeletion", "POST", "/auth/delete", noToken, retries, harmful},
    {Operation::userGetUser, "UserApi.getUser", "POST", "/user", token, retries, safe},
    {Operation::memberGetMembership, "MemberApi.getMembership", "GET", "/member", token, retries, safe},
    {Operation::memberGetConfig, "MemberApi.getConfig", "POST", "/member", token, retries, safe},
    {Operation::bonusGetBonuses, "BonusApi.getBonuses", "GET", "/bonus", token, retries, safe},
    {Operation::bonusClaimBonus, "BonusApi.claimBonus", "POST", "/bonus", token, retries, harmful},
    {Operation::publicGetLegalDocuments, "PublicApi.getLegalDocuments", "GET", "/public/legal", noToken, retries, safe},
    {Operation::publicGetPublicBonuses, "PublicApi.getPublicBonuses", "POST", "/public/bonus", noToken, retries, safe},
    {Operation::publicGetRules, "PublicApi.getRules", "GET", "/public/rule", noToken, retries, safe},
    {Operation::productGetProducts, "ProductApi.getProducts", "POST", "/public/product", noToken, retries, safe},
    {Operation::serverGetServers, "ServerApi.getServers", "GET", "/public/server", noToken, retries, safe},
    {Operation::noticeGetNotices, "NoticeApi.getNotices", "GET", "/notices", token, retries, safe},
    {Operation::noticeGetUnreadCount, "NoticeApi.getUnreadCount", "GET", "/notices/unread-count", token, retries, safe},
    {Operation::noticeMarkAllRead, "NoticeApi.markAllRead", "POST", "/notices/read-all", token, retries, safe},
    {Operation::noticeMarkRead, "NoticeApi.markRead", "POST", "/notices/{id}/read", token, retries, safe},
    {Operation::noticePublish, "NoticeApi.publish", "POST", "/admin/notices", token, retries, harmful},
    {Operation::ticketGetTickets, "TicketApi.getTickets", "GET", "/ticket", token, retries, safe},
    {Operation::ticketCreateTicket, "TicketApi.createTicket", "POST", "/ticket", token, retries, harmful},
    {Operation::ticketReply, "TicketApi.reply", "PUT", "/ticket/{id}", token, retries, harmful},
    {Operation::orderGetOrders, "OrderApi.getOrders", "GET", "/order", token, retries, safe},
    {Operation::orderCancelOrder, "OrderApi.cancelOrder", "DELETE", "/order/{id}", token, retries, safe},
    {Operation::orderCreateOrder, "OrderApi.createOrder", "POST", "/order", token, retries, harmful},
    {Operation::orderConfirmOrder, "OrderApi.confirmOrder", "PUT", "/confirm/order/{id}", token, retries, safe},
    {Operation::reviewGetRating, "ReviewApi.getRating", "GET", "/review", token, retries, safe},
    {Operation::reviewSubmitRating, "ReviewApi.submitRating", "POST", "/review", token, retries, safe},
    {Operation::deviceGetDevices, "DeviceApi.getDevices", "POST", "/device", token, retries, safe},
    {Operation::deviceRemoveDevice, "DeviceApi.removeDevice", "DELETE", "/device/{serial}", token, retries, safe},
    {Operation::commissionGetHistory, "CommissionApi.getHistory", "POST", "/commission", token, retries, safe},
    {Operation::commissionGetStats, "CommissionApi.getStats", "GET", "/commission", token, retries, safe},
    {Operation::affiliateGetAffiliate, "AffiliateApi.getAffiliate", "GET", "/affiliate", token, retries, safe},
    {Operation::affiliateGetDownline, "AffiliateApi.getDownline", "POST", "/affiliate", token, retries, safe},
    {Operation::walletGetTransactions, "WalletApi.getTransactions", "POST", "/wallet", token, retries, safe},
    {Operation::walletGetInfo, "WalletApi.getInfo", "GET", "/wallet", token, retries, safe},
    {Operation::walletUpdateBankDetails, "WalletApi.updateBankDetails", "PUT", "/wallet", token, retries, harmful},
    {Operation::subscriptionSubscribe, "SubscriptionApi.subscribe", "POST", "/subscribe", token, retries, harmful},
    {Operation::subscriptionGetStatus, "SubscriptionApi.getStatus", "GET", "/subscribe/status/{id}", token, retries, safe},
    {Operation::subscriptionConfirm, "SubscriptionApi.confirm", "POST", "/subscribe/confirm", token, retries, harmful},
    {Operation::paymentCreatePayment, "PaymentApi.createPayment", "POST", "/payment", token, retries, harmful},
    {Operation::paymentConfirmPayment, "PaymentApi.confirmPayment", "PUT", "/confirm/payment/{id}", token, retries, safe},
    {Operation::promoCheckCode, "PromoApi.checkCode", "POST", "/promo", token, retries, safe},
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

constexpr const OperationEntry& operationEntry(Operation operation)
{
    return kOperations[static_cast<std::size_t>(operation)];
}

// The operation's path with each "{...}" replaced, in order, by the next
// segment percent-encoded. Throws std::logic_error when the counts differ.
std::string operationPath(const OperationEntry& entry, const std::vector<std::string>& segments = {});

// The request options the table gives the operation.
RequestOptions operationOptions(const OperationEntry& entry);

} // namespace quorval
