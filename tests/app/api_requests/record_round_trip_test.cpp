// Every record read from the fake backend's own answer and written back:
// nothing the backend sent is lost, the keys the record does not read
// follow its own keys in the order sent, and the written map reads back as
// the same record.

#include "request_contract_support.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace contract;
using namespace quorval;

namespace {

// fetch() uses the request fields and pick, then the test applies rewrite twice and compares the
// end of the result with kept. An empty kept means no key order is checked for that row, though a
// lost key still fails it.
struct RoundTrip {
    std::string label;
    std::string method;
    std::string path;
    std::optional<Json> body;
    // The record's map within the answer's data.
    std::function<Json(const Json&)> pick;
    // Read as the record, then written.
    std::function<Json(const Json&)> rewrite;
    // The keys the backend sends that the record does not read, in order.
    std::vector<std::string> kept;
    std::int64_t account = 1001;
};

// Gives each record type a function of the same signature, so that one loop can handle unrelated
// types. R needs a static fromJson and a toJson.
template <typename R> Json rewrite(const Json& map)
{
    return R::fromJson(map).toJson();
}

Json whole(const Json& data)
{
    return data;
}

// An empty key means that the data is itself the list, as for /bonus. at() throws on a missing key
// or an empty list, so a backend without a sample record fails the test instead of passing with
// nothing compared.
std::function<Json(const Json&)> firstOf(const std::string& key)
{
    return [key](const Json& data) { return key.empty() ? data.at(0) : data.at(key).at(0); };
}

// Json is ordered_json, which keeps insertion order, so these keys come out in the order in which
// the record wrote them.
std::vector<std::string> keysOf(const Json& map)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : map.items())
        keys.push_back(key);
    return keys;
}

class RecordRoundTrip : public CatalogueFixture {
protected:
    // Asks for plain Json, so the data comes back unread and can be compared with what the record
    // writes. No answer within 10 s, a non-zero code and missing data all end as none.
    std::optional<Json> fetch(const RoundTrip& row)
    {
        // Signs in afresh for each row, so the administrator's token from the first row does not
        // carry over to the order row, which expects account 1001.
        signInAs(row.account);
        // rfind with position 0 tests for a prefix: "/auth/login" gives 0 and goes without a
        // token, "/user" gives npos and needs one.
        auto task = client().request<Json>(
            row.path, {}, row.method, {.body = row.body, .requiresAuth = row.path.rfind("/auth/", 0) != 0});
        auto answer = testing_support::runTask(std::move(task), std::chrono::seconds(10));
        if (!answer || answer->code != 0 || !answer->data)
            return std::nullopt;
        return row.pick(*answer->data);
    }
};

TEST_F(RecordRoundTrip, AWrittenRecordKeepsEveryKeyTheBackendSent)
{
    const Json signIn = {{"email", fakes::FakeCatalogue::kDemoEmail}, {"password", fakes::FakeCatalogue::kDemoPassword},
        {"name", "Office PC"}, {"serial", "demo-serial-office"}, {"system", "Windows 11 Pro"}};
    const std::vector<std::string> stats = {"total_referrals", "active_referrals", "total_earned", "pending_rewards",
        "current_tier", "next_tier", "referrals_to_next_tier", "conversion_rate"};
    const std::vector<RoundTrip> rows = {
        {"the signed-in administrator", "POST", "/user", std::nullopt, whole, rewrite<User>,
            {"uuid", "name", "referral_code", "role", "balance", "is_membership", "expired_at", "registration_date"},
            1002},
        {"an order", "GET", "/order", std::nullopt, firstOf("orders"), rewrite<Order>, {"product_name", "price"}},
        {"the downline with its statistics", "POST", "/affiliate", Json::object(), whole, rewrite<Downline>, stats},
        {"the membership", "GET", "/member", std::nullopt, whole, rewrite<Membership>, {"created_at"}},
        {"a server", "GET", "/public/server", std::nullopt, firstOf("servers"), rewrite<Server>, {}},
        {"a product", "POST", "/public/product", std::nullopt, firstOf("products"), rewrite<Product>, {}},
        {"a device", "POST", "/device", std::nullopt, firstOf("devices"), rewrite<DeviceItem>, {}},
        {"a bonus", "GET", "/bonus", std::nullopt, firstOf(""), rewrite<Bonus>, {}},
        {"the legal documents", "GET", "/public/legal", std::nullopt, firstOf("legals"), rewrite<LegalDocument>, {}},
        {"the rating", "GET", "/review", std::nullopt, whole, rewrite<Rating>, {}},
        {"a ticket", "GET", "/ticket", std::nullopt, firstOf("tickets"), rewrite<SupportTicket>, {}},
        {"a commission page", "POST", "/commission", std::nullopt, whole, rewrite<CommissionPage>, {}},
        {"the commission summary", "GET", "/commission", std::nullopt, whole, rewrite<CommissionSummary>, {}},
        {"the referral code", "GET", "/affiliate", std::nullopt, whole, rewrite<ReferralCode>, {}},
        {"a sign-in", "POST", "/auth/login", signIn, whole, rewrite<AuthResult>, {}},
    };
    for (const RoundTrip& row : rows) {
        SCOPED_TRACE(row.label);
        const std::optional<Json> sent = fetch(row);
        ASSERT_TRUE(sent.has_value()) << "the backend did not answer";
        const Json written = row.rewrite(*sent);

        for (const auto& [key, value] : sent->items())
            EXPECT_TRUE(written.contains(key)) << "lost \"" << key << "\"";
        std::vector<std::string> tail = keysOf(written);
        // Keeps the last kept.size() keys: with ten written keys and two in kept, the first eight
        // go. The min stops the iterator from running before begin() when fewer keys were written,
        // and the comparison below then fails in the normal way.
        tail.erase(tail.begin(), tail.end() - std::ptrdiff_t(std::min(row.kept.size(), tail.size())));
        EXPECT_EQ(tail, row.kept);
        for (const std::string& key : row.kept)
            EXPECT_EQ(written.value(key, Json()), sent->value(key, Json())) << key;
        // A second pass must change nothing. ordered_json compares objects in key order, so a key
        // that moves on the second writing fails as well.
        EXPECT_EQ(row.rewrite(written), written) << "the written map reads back as the same record";
    }
}

// The records that ApiService hands on as maps, as the screens read them.
TEST_F(RecordRoundTrip, TheScreensFindTheBackendsKeysInTheWrittenMaps)
{
    signInAs(1002);
    auto user
        = testing_support::runTask(client().request<User>("/user", User::fromJson, "POST", {.requiresAuth = true}));
    ASSERT_TRUE(user && user->data);
    const Json admin = user->data->toJson();
    EXPECT_EQ(admin.value("role", ""), "admin");
    EXPECT_EQ(admin.value("uuid", ""), catalogue.account(1002)->uuid);

    signInAs(1001);
    auto downline = testing_support::runTask(client().request<Downline>(
        "/affiliate", Downline::fromJson, "POST", {.body = Json::object(), .requiresAuth = true}));
    ASSERT_TRUE(downline && downline->data);
    ReferralStats figures;
    // The figures are read from the written map and not from the record. total_referrals and
    // current_tier are among the keys that Downline itself does not read, so they reach this call
    // just because toJson() passes them on.
    applyReferralStats(figures, downline->data->toJson());
    EXPECT_EQ(figures.totalReferrals, 3);
    EXPECT_EQ(figures.currentTier, "2");
}

} // namespace
