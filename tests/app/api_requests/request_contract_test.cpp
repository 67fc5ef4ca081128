// Every operation of the request classes against the fake backend's
// catalogue, from one table: the method and path sent, the token header,
// the exact body, what the converter makes of each answer shape, and
// whether a request that timed out after it was sent goes out again.

#include "request_contract_support.h"

#include "api/requests/affiliate_api.h"
#include "api/requests/auth_api.h"
#include "api/requests/bonus_api.h"
#include "api/requests/commission_api.h"
#include "api/requests/device_api.h"
#include "api/requests/member_api.h"
#include "api/requests/notice_api.h"
#include "api/requests/order_api.h"
#include "api/requests/payment_api.h"
#include "api/requests/product_api.h"
#include "api/requests/promo_api.h"
#include "api/requests/public_api.h"
#include "api/requests/request_catalogue.h"
#include "api/requests/review_api.h"
#include "api/requests/server_api.h"
#include "api/requests/subscription_api.h"
#include "api/requests/ticket_api.h"
#include "api/requests/user_api.h"
#include "api/requests/wallet_api.h"

#include <gtest/gtest.h>

#include <set>

using namespace contract;
using namespace quorval;

namespace {

// One call and what is expected of it. The test runs send against the catalogue's own state, then
// once per shape against a scripted answer, then without a token where the operation needs one,
// and last against an answer that hangs.
struct ContractCase {
    // Names the test: the operation, or the variant of it.
    std::string label;
    // The key into the operation table, from which the test takes the method, the path pattern,
    // the sign-in rule and the repeat rule. The concrete path is stated separately in path, with
    // ids filled in and encoded.
    Operation operation;
    // A function and not a task, because a row sends its request several times and a task stands
    // for one request.
    std::function<QCoro::Task<Observed>()> send;
    // Relative to the base URL, as sent.
    QByteArray path;
    // Exact bytes; empty for none.
    QByteArray body;
    // What the catalogue answers the call with.
    std::int64_t liveCode = 0;
    // Empty marks a variant, whose test ends after the request checks.
    // EveryOperationHasAContractRow counts just the rows where this is filled, so each operation
    // needs one such row.
    std::vector<Shape> shapes;
    // SetUp has already signed in 1001, so another sign-in happens just for a different account.
    // NoticeApi_publish uses 1002, the account whose user record carries the role "admin".
    std::int64_t account = 1001;
};

// The result is built by position, so these parameters follow the order of ContractCase's members.
// A member added in the middle of the struct has to be added at the same place here, or the values
// after it shift.
ContractCase row(std::string label, Operation operation, std::function<QCoro::Task<Observed>()> send, QByteArray path,
    QByteArray body, std::int64_t liveCode = 0, std::vector<Shape> shapes = {}, std::int64_t account = 1001)
{
    return ContractCase {std::move(label), operation, std::move(send), std::move(path), std::move(body), liveCode,
        std::move(shapes), account};
}

// GoogleTest finds this through the argument's namespace when it prints a parameter. Without it a
// failing row would be shown as a dump of the struct's bytes.
void PrintTo(const ContractCase& row, std::ostream* out)
{
    *out << row.label;
}

// The same three values as in kDevice below, here as the map handed to the request classes. Change
// both together, or each body that contains the device stops matching.
const Json kIdentity = {{"name", "Office PC"}, {"serial", "contract-serial"}, {"system", "Windows 11 Pro"}};
// The device fields as they stand inside a body, without braces, so that a row can put its own
// fields before and after them. Being written text, and not a dump of kIdentity, it also pins the
// order and the spacing of the keys.
const std::string kDevice = R"("name":"Office PC","serial":"contract-serial","system":"Windows 11 Pro")";

// Needed where a body is joined with kDevice as std::string; a body that is a single literal
// converts to QByteArray by itself.
QByteArray bytes(const std::string& text)
{
    return QByteArray::fromStdString(text);
}

// Answer samples with every date given, so that no reader falls back to now.
const Json kUser = {{"id", "1001"}, {"email", "demo@quorval.test"}, {"code", "DEMO2026"}, {"status", "active"},
    {"device",
        {{"id", "101"}, {"name", "Office PC"}, {"serial", "s"}, {"system", "Windows"},
            {"created_at", "2026-01-02T03:04:05Z"}, {"updated_at", "2026-01-02T03:04:05Z"}}},
    {"created_at", "2025-07-04T10:00:00Z"}, {"updated_at", "2026-02-01T10:00:00Z"}};
// The expected value is read from the sample when the table is built, the answer when the test
// runs. A date filled in at reading time would differ between the two, so resets_at inside usage
// is given as well.
const Json kMembership = {{"id", "m-1"}, {"status", "active"}, {"expired_at", "2026-04-15T12:00:00Z"},
    {"updated_at", "2026-03-01T12:00:00Z"}, {"paid", true},
    {"usage",
        {{"month_bytes", 1024}, {"cap_bytes", 4096}, {"show_warning", false}, {"over_quota", false},
            {"allowed_countries", {"JP"}}, {"resets_at", "2026-04-01T00:00:00Z"}}}};
// Serves as the element of two lists, /bonus and /public/bonus, and as the whole answer of a
// claim.
const Json kBonus = {{"name", "share_bonus"}, {"days", 1}, {"available", true}, {"claimed", false}};
const Json kLegal = {{"id", 12}, {"hash", "c3f1"}, {"user_agreement", "Terms"}, {"privacy_policy", "Privacy"},
    {"created_at", "2025-01-01T00:00:00Z"}, {"updated_at", "2026-02-14T00:00:00Z"}};
const Json kRule = {{"default_commission_rates", {0.2, 0.1}}, {"referral_requirements", {0, 5}}};
const Json kProduct
    = {{"id", "p-annual"}, {"name", "Annual"}, {"price", 8999}, {"original_price", 11988}, {"period", 365},
        {"status", "active"}, {"created_at", "2025-05-01T00:00:00Z"}, {"updated_at", "2026-02-01T00:00:00Z"}};
const Json kServer = {{"id", 3}, {"zone", "SG"}, {"addr", "sg1.nodes.quorval.test"}, {"city", "Singapore"},
    {"country", "Singapore"}, {"status", "active"}, {"premium", false}, {"created_at", "2025-01-01T00:00:00Z"},
    {"updated_at", "2026-02-26T00:00:00Z"}};
const Json kTicket = {{"id", 4001}, {"user_id", "1001"}, {"subject", "Slow speeds"}, {"content", "Tokyo is slow."},
    {"status", "admin_responded"},
    {"responses", Json::array({{{"from", "support"}, {"time", "2026-02-28T16:00:00Z"}, {"txt", "Try Osaka."}}})},
    {"created_at", "2026-02-28T05:00:00Z"}, {"updated_at", "2026-02-28T16:00:00Z"}};
const Json kOrder = {{"id", "ord-7"}, {"product_id", "p-monthly"}, {"amount", 2}, {"status", "pending"},
    {"payment_methods", {"card", "balance"}}, {"pk", "pk_test"}, {"created_at", "2026-03-01T11:00:00Z"},
    {"updated_at", "2026-03-01T11:00:00Z"}};
const Json kRating = {{"stars", 4}, {"created_at", "2026-01-01T00:00:00Z"}, {"updated_at", "2026-02-01T00:00:00Z"}};
const Json kDeviceItem = {{"id", "101"}, {"user_id", "1001"}, {"name", "Office PC"}, {"serial", "demo-serial-office"},
    {"system", "Windows 11 Pro"}, {"created_at", "2025-08-13T12:00:00Z"}, {"updated_at", "2026-02-27T12:00:00Z"}};
const Json kCommissionPage = {{"total", 1},
    {"commissions",
        Json::array({{{"id", 9001}, {"aff_id", 1001}, {"src_id", 1003}, {"amount", 1800}, {"distance", 1},
            {"created_at", "2025-11-11T00:00:00Z"}}})}};
// getStats and getHistory share the path /commission, and the method decides whether this summary
// or the page above comes back. The figures agree with each other: 6600 at distance 1 and 250 at
// distance 2 make 6850.
const Json kCommissionSummary = {{"total_earned", 6850}, {"this_month", 0}, {"total_count", 4},
    {"total_commission", 6850}, {"by_distance", {{"1", 6600}, {"2", 250}}}};
const Json kReferralCode = {{"id", 1001}, {"code", "DEMO2026"}, {"tier", 2}, {"total_count", 3},
    {"total_commission", 6850}, {"status", "active"}, {"created_at", "2025-07-04T10:00:00Z"}};
// "downline" is a list of levels, each a list of members. With "levels" at 2 the first holds one
// member and the second is empty, so an empty level has to survive reading and writing.
const Json kDownline = {{"levels", 2},
    {"downline",
        Json::array({Json::array({{{"id", 1003}, {"code", "QV1003"}, {"user_id", "1003"}, {"referrer_id", "1001"},
                         {"count", 1}, {"commission", 1800}, {"status", "inactive"},
                         {"created_at", "2025-11-01T00:00:00Z"}, {"updated_at", "2025-11-01T00:00:00Z"}}}),
            Json::array()})}};
const Json kTransactions = {{"wallet_id", "w-1001"}, {"balance", 86450}, {"currency", "AUD"},
    {"transactions", Json::array({{{"id", "t-7001"}, {"amount", 1800}}})}};
// The three amounts agree: 86450 less 4200 in clearing leaves 82250 available. The fields are
// compared through the Wallet overload of describe(), so a new field of the record is not checked
// until it is added there.
const Json kWallet = {{"id", "w-1001"}, {"balance", 86450}, {"clearing_balance", 4200}, {"available_balance", 82250},
    {"next_available_at", "2026-03-15T12:00:00Z"}, {"currency", "AUD"}, {"status", "active"}};

// The document may come alone under "legal" or as the first of "legals". An empty list is an error
// here, with code 500 and its own message, whereas listShapes expects an empty list to be a good
// answer.
std::vector<Shape> legalShapes()
{
    const Json document = describe(LegalDocument::fromJson(kLegal));
    Json other = kLegal;
    // Makes the second document differ from the first, so a reader that took the last one would
    // show "older" and fail.
    other["hash"] = "older";
    return {{"a legal map", Json {{"legal", kLegal}}, 0, 0, document, ""},
        {"the first of legals", Json {{"legals", Json::array({kLegal, other})}}, 0, 0, document, ""},
        {"an empty legals list", Json {{"legals", Json::array()}}, 0, 500, std::nullopt, "No legal document found"},
        {"a list", Json::array({kLegal}), 0, 500, std::nullopt, kInvalidFormat}};
}

// The rule is handed on as a plain map, so kRule itself is the expected value. The second of
// "rules" is an empty map, which would show up if the wrong element were taken. With neither key
// present the backend's code 0 turns into 500.
std::vector<Shape> ruleShapes()
{
    return {{"a rule map", Json {{"rule", kRule}}, 0, 0, kRule, ""},
        {"the first of rules", Json {{"rules", Json::array({kRule, Json::object()})}}, 0, 0, kRule, ""},
        {"neither", Json {{"display_prices", Json::object()}}, 0, 500, std::nullopt, "No rule found"}};
}

// The list may be the data itself or stand under "products" or "data". A number in its place gives
// code 0 and an empty list, not a format error. describe() writes just the products of a page, so
// "total" is sent but not compared.
std::vector<Shape> productShapes()
{
    const Json one = Json::array({describe(Product::fromJson(kProduct))});
    return {{"a bare list", Json::array({kProduct}), 0, 0, one, ""},
        {"products of a map", Json {{"products", Json::array({kProduct})}, {"total", 1}}, 0, 0, one, ""},
        {"data of a map", Json {{"data", Json::array({kProduct})}}, 0, 0, one, ""},
        {"a number", 7, 0, 0, Json::array(), ""}};
}

// A bare list has no place for a limit, so device_limit is expected as null there, while the map
// form gives 3. Null thus means that no limit was sent, which is not the same as zero. A text in
// place of the data gives an empty page with code 0.
std::vector<Shape> deviceShapes()
{
    const Json one = Json::array({describe(DeviceItem::fromJson(kDeviceItem))});
    return {{"a bare list", Json::array({kDeviceItem}), 0, 0, Json {{"devices", one}, {"device_limit", nullptr}}, ""},
        {"a map with a limit", Json {{"devices", Json::array({kDeviceItem})}, {"device_limit", 3}, {"total", 1}}, 0, 0,
            Json {{"devices", one}, {"device_limit", 3}}, ""},
        {"a text", "none", 0, 0, Json {{"devices", Json::array()}, {"device_limit", nullptr}}, ""}};
}

// Hides the result type: observe<T> turns each ApiResponse<T> into an Observed, so that calls with
// different results fit into one table. T has to be written out at each use, since it cannot be
// deduced from a lambda.
template <typename T> std::function<QCoro::Task<Observed>()> sender(std::function<QCoro::Task<ApiResponse<T>>()> call)
{
    // The request class is called when the function runs, not when the table is built, so each run
    // sends a new request. observe() takes the task by value and keeps it in its own frame until
    // the answer is there.
    return [call = std::move(call)] { return observe<T>(call()); };
}

// The first row of an operation carries the shapes; rows with a further suffix in the label are
// variants and leave them out. The live code depends on what the catalogue holds: cancelling
// "ord-3003" gives 0, an id it does not know gives 404. The table is built anew on each call, once
// for the parameterised test and once for the coverage test.
std::vector<ContractCase> contractCases()
{
    // An id goes into the path as one encoded segment. "n/301 ?x" becomes "n%2F301%20%3Fx", so its
    // slash cannot split the path and its question mark cannot start a query. Were
    // "ord-3003/../3001" sent as it is, the path could resolve to another order.
    return {
        row("AuthApi_login", Operation::authLogin,
            sender<AuthResult>([] { return AuthApi().login(kIdentity, "demo-pass-1", "demo@quorval.test"); }),
            "/auth/login", bytes(R"({"email":"demo@quorval.test","password":"demo-pass-1",)" + kDevice + "}"), 0,
            recordShapes<AuthResult>({{"id", "101"}, {"token", "qv_token"}})),
        row("AuthApi_login_byUserNameWithoutADeviceMap", Operation::authLogin,
            sender<AuthResult>([] { return AuthApi().login(nullptr, "mika-pass-1", std::nullopt, "mika2026"); }),
            "/auth/login", R"({"username":"mika2026","password":"mika-pass-1","name":"","serial":"","system":""})"),
        row("AuthApi_register", Operation::authRegister, sender<AuthResult>([] {
            // An argument given as std::nullopt leaves no key in the body: there is no "email"
            // here, neither as null nor as empty text. The referrer comes last, after the device
            // fields.
            return AuthApi().registerAccount(
                kIdentity, std::nullopt, "pw-123456", "contract-user", std::nullopt, "DEMO2026");
        }),
            "/auth/register",
            bytes(R"({"username":"contract-user","password":"pw-123456",)" + kDevice + R"(,"referrer":"DEMO2026"})"), 0,
            recordShapes<AuthResult>({{"id", "5001"}, {"token", "qv_new"}})),
        row("AuthApi_register_byEmailAsksForTheCode", Operation::authRegister,
            sender<AuthResult>([] { return AuthApi().registerAccount(kIdentity, "new@quorval.test", "pw-123456"); }),
            "/auth/register", bytes(R"({"email":"new@quorval.test","password":"pw-123456",)" + kDevice + "}"), 401),
        row("AuthApi_registerGuest", Operation::authRegisterGuest, sender<AuthResult>([] {
            // The map has no "system", yet the body carries it as empty text. The login row with a
            // null device map shows the same rule for all three device fields.
            return AuthApi().registerGuest(Json {{"name", "Guest PC"}, {"serial", "guest-serial-0001"}});
        }),
            "/auth/register", R"({"name":"Guest PC","serial":"guest-serial-0001","system":""})", 0,
            recordShapes<AuthResult>({{"id", "103"}, {"token", "qv_guest"}})),
        row("AuthApi_requestVerificationCode", Operation::authRequestVerificationCode, sender<Json>([] {
            // Sends no code, and the catalogue answers 401 instead of 0. resetPassword below uses
            // the same path and the same fields with "code" added, and gets 0.
            return AuthApi().requestVerificationCode(kIdentity, "demo@quorval.test", "new-pass-1");
        }),
            "/auth/reset", bytes(R"({"email":"demo@quorval.test","password":"new-pass-1",)" + kDevice + "}"), 401,
            mapShapes({{"verification_required", true}})),
        row("AuthApi_resetPassword", Operation::authResetPassword, sender<Json>([] {
            // This row does not rely on the one above having asked for a code first. Each row runs
            // with a fixture and a catalogue of its own, so the order of the table does not
            // matter.
            return AuthApi().resetPassword(kIdentity, "demo@quorval.test", "new-pass-1", "246810");
        }),
            "/auth/reset",
            bytes(R"({"email":"demo@quorval.test","password":"new-pass-1",)" + kDevice + R"(,"code":"246810"})"), 0,
            mapShapes({{"token", "qv_reset"}, {"id", "101"}})),
        row("AuthApi_requestAccountDeletion", Operation::authRequestAccountDeletion, sender<Json>([] {
            // With a user name the catalogue accepts the request at once, with code 0. The variant
            // below gives an email instead and gets 401, so the two ways in need separate rows.
            return AuthApi().requestAccountDeletion(kIdentity, "mika-pass-1", std::nullopt, "mika2026");
        }),
            "/auth/delete", bytes(R"({"username":"mika2026","password":"mika-pass-1",)" + kDevice + "}"), 0,
            mapShapes({{"deleted", true}})),
        row("AuthApi_requestAccountDeletion_byEmailMailsACode", Operation::authRequestAccountDeletion, sender<Json>([] {
            // Here the password comes before the email, as in login.
            return AuthApi().requestAccountDeletion(kIdentity, "demo-pass-1", "demo@quorval.test");
        }),
            "/auth/delete", bytes(R"({"email":"demo@quorval.test","password":"demo-pass-1",)" + kDevice + "}"), 401),
        row("AuthApi_confirmAccountDeletion", Operation::authConfirmAccountDeletion, sender<Json>([] {
            // Here the email comes before the password, the other way round from
            // requestAccountDeletion. Both are texts, so a swap would compile; the exact body is
            // what catches it.
            return AuthApi().confirmAccountDeletion(kIdentity, "demo@quorval.test", "demo-pass-1", "246810");
        }),
            "/auth/delete",
            bytes(R"({"email":"demo@quorval.test","password":"demo-pass-1",)" + kDevice + R"(,"code":"246810"})"), 0,
            mapShapes({{"deleted", true}})),
        row("UserApi_getUser", Operation::userGetUser, sender<User>([] { return UserApi().getUser(); }), "/user", "", 0,
            recordShapes<User>(kUser)),
        row("MemberApi_getMembership", Operation::memberGetMembership,
            sender<Membership>([] { return MemberApi().getMembership(); }), "/member", "", 0,
            recordShapes<Membership>(kMembership)),
        row("MemberApi_getConfig", Operation::memberGetConfig,
            sender<std::string>([] { return MemberApi().getConfig(); }), "/member", "", 0, configShapes()),
        row("BonusApi_getBonuses", Operation::bonusGetBonuses,
            sender<std::vector<Bonus>>([] { return BonusApi().getBonuses(); }), "/bonus", "", 0,
            listShapes<Bonus>("", kBonus)),
        row("BonusApi_claimBonus", Operation::bonusClaimBonus,
            sender<Bonus>([] { return BonusApi().claimBonus("share_bonus"); }), "/bonus", R"({"name":"share_bonus"})",
            0, recordShapes<Bonus>(kBonus)),
        row("PublicApi_getLegalDocuments", Operation::publicGetLegalDocuments,
            sender<LegalDocument>([] { return PublicApi().getLegalDocuments(); }), "/public/legal", "", 0,
            legalShapes()),
        row("PublicApi_getPublicBonuses", Operation::publicGetPublicBonuses,
            sender<std::vector<Bonus>>([] { return PublicApi().getPublicBonuses(); }), "/public/bonus", "", 0,
            listShapes<Bonus>("", kBonus)),
        row("PublicApi_getRules", Operation::publicGetRules, sender<Json>([] { return PublicApi().getRules(); }),
            "/public/rule", "", 0, ruleShapes()),
        row("ProductApi_getProducts", Operation::productGetProducts,
            sender<ProductsPage>([] { return ProductApi().getProducts(); }), "/public/product", "{}", 0,
            productShapes()),
        row("ServerApi_getServers", Operation::serverGetServers,
            sender<std::vector<Server>>([] { return ServerApi().getServers(); }), "/public/server", "", 0,
            listShapes<Server>("servers", kServer)),
        row("NoticeApi_getNotices", Operation::noticeGetNotices, sender<Json>([] { return NoticeApi().getNotices(); }),
            "/notices", "", 0, mapShapes({{"notices", Json::array()}, {"unread_count", 0}})),
        row("NoticeApi_getUnreadCount", Operation::noticeGetUnreadCount,
            sender<Json>([] { return NoticeApi().getUnreadCount(); }), "/notices/unread-count", "", 0,
            mapShapes({{"unread_count", 2}})),
        row("NoticeApi_markAllRead", Operation::noticeMarkAllRead,
            sender<Json>([] { return NoticeApi().markAllRead(); }), "/notices/read-all", "{}", 0,
            mapShapes({{"updated", 2}})),
        row("NoticeApi_markRead", Operation::noticeMarkRead, sender<Json>([] { return NoticeApi().markRead("n-301"); }),
            "/notices/n-301/read", "{}", 0, mapShapes({{"id", "n-301"}, {"is_read", true}})),
        row("NoticeApi_markRead_anIdWithSlashSpaceAndQuestionMark", Operation::noticeMarkRead,
            sender<Json>([] { return NoticeApi().markRead("n/301 ?x"); }), "/notices/n%2F301%20%3Fx/read", "{}", 404),
        row("NoticeApi_publish", Operation::noticePublish,
            sender<Json>([] { return NoticeApi().publish("Maintenance", "Tokyo servers restart at 02:00 UTC."); }),
            "/admin/notices", R"({"title":"Maintenance","content":"Tokyo servers restart at 02:00 UTC."})", 0,
            mapShapes({{"id", "n-1"}}), 1002),
        row("TicketApi_getTickets", Operation::ticketGetTickets,
            sender<std::vector<SupportTicket>>([] { return TicketApi().getTickets(); }), "/ticket", "", 0,
            listShapes<SupportTicket>("tickets", kTicket)),
        row("TicketApi_createTicket", Operation::ticketCreateTicket,
            sender<SupportTicket>([] { return TicketApi().createTicket("Cannot connect", "It stops at connecting."); }),
            "/ticket", R"({"subject":"Cannot connect","content":"It stops at connecting."})", 0,
            recordShapes<SupportTicket>(kTicket)),
        row("TicketApi_reply", Operation::ticketReply,
            sender<SupportTicket>([] { return TicketApi().reply("Still slow tonight.", 4001); }), "/ticket/4001",
            R"({"response":"Still slow tonight."})", 0, recordShapes<SupportTicket>(kTicket)),
        row("OrderApi_getOrders", Operation::orderGetOrders,
            sender<std::vector<Order>>([] { return OrderApi().getOrders(); }), "/order", "", 0,
            listShapes<Order>("orders", kOrder)),
        row("OrderApi_cancelOrder", Operation::orderCancelOrder,
            sender<std::monostate>([] { return OrderApi().cancelOrder("ord-3003"); }), "/order/ord-3003", "", 0,
            nothingShapes()),
        row("OrderApi_cancelOrder_anIdWithASlash", Operation::orderCancelOrder,
            sender<std::monostate>([] { return OrderApi().cancelOrder("ord-3003/../3001"); }),
            "/order/ord-3003%2F..%2F3001", "", 404),
        row("OrderApi_createOrder", Operation::orderCreateOrder,
            sender<Order>([] { return OrderApi().createOrder("p-monthly", 2); }), "/order",
            R"({"product_id":"p-monthly","amount":2})", 0, recordShapes<Order>(kOrder)),
        row("OrderApi_confirmOrder", Operation::orderConfirmOrder,
            sender<Order>([] { return OrderApi().confirmOrder("ord-3002"); }), "/confirm/order/ord-3002", "", 0,
            recordShapes<Order>(kOrder)),
        row("ReviewApi_getRating", Operation::reviewGetRating, sender<Rating>([] { return ReviewApi().getRating(); }),
            "/review", "", 0, recordShapes<Rating>(kRating)),
        row("ReviewApi_submitRating", Operation::reviewSubmitRating,
            sender<Rating>([] { return ReviewApi().submitRating(4); }), "/review", R"({"stars":4})", 0,
            recordShapes<Rating>(kRating)),
        row("DeviceApi_getDevices", Operation::deviceGetDevices,
            sender<DevicesPage>([] { return DeviceApi().getDevices(); }), "/device", "", 0, deviceShapes()),
        row("DeviceApi_removeDevice", Operation::deviceRemoveDevice,
            sender<std::monostate>([] { return DeviceApi().removeDevice("demo-serial-laptop"); }),
            "/device/demo-serial-laptop", "", 0, nothingShapes()),
        row("DeviceApi_removeDevice_aSerialWithAQuery", Operation::deviceRemoveDevice,
            sender<std::monostate>([] { return DeviceApi().removeDevice("demo-serial-laptop?all=1"); }),
            "/device/demo-serial-laptop%3Fall%3D1", "", 404),
        row("CommissionApi_getHistory", Operation::commissionGetHistory,
            sender<CommissionPage>([] { return CommissionApi().getHistory(); }), "/commission", "", 0,
            recordShapes<CommissionPage>(kCommissionPage)),
        row("CommissionApi_getStats", Operation::commissionGetStats,
            sender<CommissionSummary>([] { return CommissionApi().getStats(); }), "/commission", "", 0,
            recordShapes<CommissionSummary>(kCommissionSummary)),
        row("AffiliateApi_getAffiliate", Operation::affiliateGetAffiliate,
            sender<ReferralCode>([] { return AffiliateApi().getAffiliate(); }), "/affiliate", "", 0,
            recordShapes<ReferralCode>(kReferralCode)),
        row("AffiliateApi_getDownline", Operation::affiliateGetDownline,
            sender<Downline>([] { return AffiliateApi().getDownline(2); }), "/affiliate", R"({"depth":2})", 0,
            recordShapes<Downline>(kDownline)),
        row("AffiliateApi_getDownline_withoutADepth", Operation::affiliateGetDownline,
            sender<Downline>([] { return AffiliateApi().getDownline(); }), "/affiliate", "{}"),
        row("WalletApi_getTransactions", Operation::walletGetTransactions,
            sender<WalletTransactions>([] { return WalletApi().getTransactions(); }), "/wallet", "", 0,
            recordShapes<WalletTransactions>(kTransactions)),
        row("WalletApi_getInfo", Operation::walletGetInfo, sender<Wallet>([] { return WalletApi().getInfo(); }),
            "/wallet", "", 0, recordShapes<Wallet>(kWallet)),
        row("WalletApi_updateBankDetails", Operation::walletUpdateBankDetails, sender<Json>([] {
            // The arguments do not follow the order of the body: the account number comes first
            // here, while the body begins with the name. All six are texts, so just the body
            // comparison notices two that changed places.
            return WalletApi().updateBankDetails(
                "062-000 12345678", "1 George St", "Sydney", "Demo User", "2000", "AUD");
        }),
            "/wallet",
            R"({"name":"Demo User","account":"062-000 12345678","address":"1 George St","city":"Sydney","post":"2000","target_currency":"AUD"})",
            0, mapShapes({{"id", "t-1"}, {"status", "pending"}})),
        row("SubscriptionApi_subscribe", Operation::subscriptionSubscribe,
            sender<Json>([] { return SubscriptionApi().subscribe("Monthly"); }), "/subscribe",
            R"({"plan_name":"Monthly"})", 0, mapShapes({{"subscription_id", "sub_1"}, {"pk", "pk_test"}})),
        row("SubscriptionApi_getStatus", Operation::subscriptionGetStatus,
            sender<Json>([] { return SubscriptionApi().getStatus("pi_2001"); }), "/subscribe/status/pi_2001", "", 0,
            mapShapes({{"status", "succeeded"}})),
        row("SubscriptionApi_confirm", Operation::subscriptionConfirm,
            sender<Json>([] { return SubscriptionApi().confirm("card", "pi_2001", "sub_2001", "tok_visa"); }),
            "/subscribe/confirm",
            R"({"subscription_id":"sub_2001","payment_intent_id":"pi_2001","method":"card","token":"tok_visa"})", 0,
            mapShapes({{"status", "succeeded"}})),
        row("SubscriptionApi_confirm_withoutACardToken", Operation::subscriptionConfirm,
            sender<Json>([] { return SubscriptionApi().confirm("alipay", "pi_2001", "sub_2001"); }),
            "/subscribe/confirm", R"({"subscription_id":"sub_2001","payment_intent_id":"pi_2001","method":"alipay"})"),
        row("PaymentApi_createPayment", Operation::paymentCreatePayment,
            sender<Json>([] { return PaymentApi().createPayment("card", "ord-3003", "WELCOM10", "tok_visa"); }),
            "/payment", R"({"id":"ord-3003","method":"card","token":"tok_visa","promo_code":"WELCOM10"})", 0,
            mapShapes({{"id", 6002}, {"status", "pending"}, {"promo_discount", 10}})),
        row("PaymentApi_createPayment_withAnEmptyPromoCodeAndNoToken", Operation::paymentCreatePayment,
            sender<Json>([] { return PaymentApi().createPayment("alipay", "ord-3003", "", std::nullopt); }), "/payment",
            R"({"id":"ord-3003","method":"alipay"})"),
        row("PaymentApi_confirmPayment", Operation::paymentConfirmPayment,
            sender<Json>([] { return PaymentApi().confirmPayment(6001); }), "/confirm/payment/6001", "", 0,
            mapShapes({{"status", "succeeded"}})),
        row("PromoApi_checkCode", Operation::promoCheckCode,
            sender<Json>([] { return PromoApi().checkCode("WELCOM10"); }), "/promo", R"({"code":"WELCOM10"})", 0,
            mapShapes({{"code", "WELCOM10"}, {"discount", 10}})),
    };
}

// GoogleTest makes a new object for each row, so each one starts with its own backend, catalogue
// and token. The helpers read the operation table, which lets one test body serve all rows.
class RequestContract : public CatalogueFixture, public ::testing::WithParamInterface<ContractCase> {
protected:
    const OperationEntry& entry() const { return operationEntry(GetParam().operation); }
    // The path as the operation table has it, behind the API prefix. Answers are scripted and
    // requests counted under this pattern, while the row's own path is compared with what was
    // sent. The size is passed along, so the table's text needs no terminating zero.
    QString pattern() const
    {
        return QString::fromLatin1(fakes::FakeBackend::kApiPrefix)
            + QString::fromLatin1(entry().path.data(), qsizetype(entry().path.size()));
    }
    QByteArray method() const { return QByteArray(entry().method.data(), qsizetype(entry().method.size())); }
    // Variants check the request only; the first row of each operation
    // also checks the answers and the retries.
    bool isVariant() const { return GetParam().shapes.empty(); }
};

// The live run has to come first: it expects exactly one recorded request and the catalogue in its
// starting state. The later parts clear the recorded requests before they count, and the token
// taken away in the third part is put back for the last.
TEST_P(RequestContract, SendsTheRequestAndReadsEachAnswerShape)
{
    const ContractCase& row = GetParam();
    // signInAs() also replaces the fixture's token, so the header check below compares with the
    // token of the account in use.
    if (row.account != 1001)
        signInAs(row.account);

    // The request against the catalogue's own state.
    const auto live = run(row.send);
    ASSERT_TRUE(live.has_value());
    EXPECT_EQ(live->code, row.liveCode) << live->message;
    const auto requests = seen();
    // Stops the test here if the count is wrong, since the next lines index the list. A single
    // request also shows that an expected 401 or 404 was not answered by sending again.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, method());
    // Compares the path in its encoded form, so an id whose "%2F" had been turned back into a
    // slash would fail here.
    EXPECT_EQ(requests[0].rawPath, fakes::FakeBackend::kApiPrefix + row.path);
    // The comparison is by bytes, so the order of the keys counts, and so does an optional field
    // that should have been left out.
    EXPECT_EQ(requests[0].body, row.body);
    // The fixture is signed in for each row. The other branch therefore shows that a public
    // operation leaves the header out even though the client has a token to send.
    if (entry().requiresAuth) {
        EXPECT_EQ(requests[0].authorization, QByteArray("Bearer ") + QByteArray::fromStdString(token));
    } else {
        EXPECT_EQ(requests[0].authorization, std::nullopt) << "sent the token it holds";
    }
    if (isVariant())
        return;

    for (const Shape& shape : row.shapes) {
        SCOPED_TRACE(shape.label);
        // The script replaces the catalogue's answer for one matching request, so each shape sets
        // its own right before sending. answerCode is what the envelope says and code what the
        // caller gets: a list sent with 0 where a record is due comes out as 500.
        backend.scriptOnce(method(), pattern(), fakes::FakeAnswer::envelope(shape.answerCode, "scripted", shape.data));
        const auto answer = run(row.send);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->code, shape.code) << answer->message;
        // Both sides are optional, so an answer without data differs from one whose data is an
        // empty list or an empty text.
        EXPECT_EQ(answer->data, shape.expected);
        if (!shape.messageHas.empty()) {
            EXPECT_NE(answer->message.find(shape.messageHas), std::string::npos) << answer->message;
        }
    }

    // Without a token a signed-in operation sends nothing and asks for a
    // sign-in.
    if (entry().requiresAuth) {
        // Empties the record of the runs above, so that the check for no requests speaks of the
        // next run alone.
        backend.clearRequests();
        client().setToken(std::nullopt);
        // The hook may have been called earlier in this test, so the increase is checked and not
        // the total.
        const int hookCallsBefore = authHookCalls;
        const auto refused = run(row.send);
        // The refusal comes back as an ordinary answer with code 401 and not as a missing result,
        // so callers handle it like one from the backend.
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->code, 401);
        EXPECT_EQ(refused->message, "Authentication required");
        EXPECT_EQ(refused->data, std::nullopt);
        EXPECT_TRUE(seen().empty());
        EXPECT_EQ(authHookCalls, hookCallsBefore + 1);
        // Without the token the last part would end at the same 401 and would not reach the
        // hanging answer.
        client().setToken(token);
    }

    // An answer that never comes to the first attempt: it timed out after
    // the request was written, so only a safe operation goes out again.
    backend.clearRequests();
    // Shortens a 30 s attempt from 3 s to about 600 ms, because this part has to wait a whole
    // attempt out. The client was given this same timing object in SetUp.
    timing->attemptScale = 1.0 / 50;
    // Just the first attempt hangs. A second one meets the catalogue's normal answer, so the code
    // and the request count together tell whether the operation was sent again.
    backend.scriptOnce(method(), pattern(), fakes::FakeAnswer::hang());
    const auto timedOut = run(row.send);
    ASSERT_TRUE(timedOut.has_value());
    // Either rule alone is enough to forbid a second attempt. For createOrder a repeat could place
    // a second order, since the client cannot know whether the first was carried out, so it ends
    // with 408 after one request.
    if (entry().repeat == RepeatRule::harmfulIfRepeated || !entry().retry) {
        EXPECT_EQ(timedOut->code, 408);
        EXPECT_EQ(backend.requestCount(method(), pattern()), 1);
    } else {
        // The second attempt gets the catalogue's real answer, and the live run may already have
        // changed the state it depends on. The code is therefore checked just for not being a
        // timeout, not against liveCode.
        EXPECT_NE(timedOut->code, 408);
        EXPECT_EQ(backend.requestCount(method(), pattern()), 2);
    }
}

// The table is built while GoogleTest registers the tests, before a fixture exists, so a row
// cannot use fixture state outside its send function. The label becomes part of the test's name
// and must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Catalogue, RequestContract, ::testing::ValuesIn(contractCases()),
    [](const ::testing::TestParamInfo<ContractCase>& info) { return info.param.label; });

// The parameterised test runs the rows that exist and cannot notice a missing one. This test goes
// through the operation table instead, so an operation added there without a row that has shapes
// fails by name.
TEST(RequestCatalogue, EveryOperationHasAContractRow)
{
    std::set<Operation> covered;
    for (const ContractCase& row : contractCases())
        if (!row.shapes.empty())
            covered.insert(row.operation);
    for (const OperationEntry& entry : kOperations)
        EXPECT_TRUE(covered.contains(entry.operation)) << entry.name;
}

// RequestContract takes the repeat rule from the table it tests, so a wrong entry would pass
// there. This list states the rule a second time, by hand, and a new operation that must not run
// twice has to be added to both.
TEST(RequestCatalogue, HarmfulOperationsAreTheOnesThatMustNotRunTwice)
{
    const std::set<std::string_view> harmful = {
        "AuthApi.register",
        "AuthApi.requestVerificationCode",
        "AuthApi.requestAccountDeletion",
        // They spend a one-time code or a card token.
        "AuthApi.resetPassword",
        "AuthApi.confirmAccountDeletion",
        "SubscriptionApi.confirm",
        "BonusApi.claimBonus",
        "NoticeApi.publish",
        "TicketApi.createTicket",
        "TicketApi.reply",
        "OrderApi.createOrder",
        "WalletApi.updateBankDetails",
        "SubscriptionApi.subscribe",
        "PaymentApi.createPayment",
    };
    // Compares both ways: an operation marked harmful but not listed fails, and so does one that
    // is listed but not marked.
    for (const OperationEntry& entry : kOperations)
        EXPECT_EQ(entry.repeat == RepeatRule::harmfulIfRepeated, harmful.contains(entry.name)) << entry.name;
}

} // namespace
