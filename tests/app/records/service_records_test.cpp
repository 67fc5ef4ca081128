// Notices, tickets, legal documents, bonuses, wallet, commissions and
// referrals: their edge cases, the round trip of those written back, and
// the readers around the referral rule.

#include "api/records/app_exception.h"
#include "api/records/bonus.h"
#include "api/records/commission.h"
#include "api/records/legal_document.h"
#include "api/records/notice.h"
#include "api/records/referral.h"
#include "api/records/ticket.h"
#include "api/records/wallet.h"
#include "record_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace quorval {
namespace {

using namespace testing_records;

// Pins how support, legal, bonus, wallet, commission and referral data is read and, for the
// records that are written back, rewritten. A table checks that unread keys survive at the end of
// the map and that a second trip through fromJson and toJson changes nothing. The tests after it
// fix, record by record, which odd answers are tolerated, defaulted or refused. The last tests
// cover functions around the records: rule unwrapping, domain parsing, the shared price tables and
// the in-place update of referral statistics. The price tables outlive a test, so the test that
// uses them clears them first and last.
class ServiceRecords : public RecordTest { };

// Gives unrelated record types one signature for the table below. TicketResponse and
// ReferralMember go through it on their own as well as inside SupportTicket and Downline.
template <typename Record> std::function<Json(const Json&)> via()
{
    return [](const Json& map) { return Record::fromJson(map).toJson(); };
}

// Each map carries keys the record does not read: they come back after the
// record's own keys, as sent and in their order.
TEST_F(ServiceRecords, WrittenMapsReadBackUnchanged)
{
    // Names just the unread keys, in the order they were sent; unlike the account table it does
    // not fix the order of the record's own keys.
    struct Case {
        const char* map;
        std::function<Json(const Json&)> readAndWrite;
        std::vector<std::string> kept;
    };
    // Some values are chosen to strain the second trip: a reply time with nine fraction digits, a
    // legal id that is itself a map, levels listed as "2" before "1", and a null level in the
    // downline.
    const Case cases[] = {
        {R"({"id": 4, "user_id": 9, "subject": "s", "content": "c", "priority": "high", "status": "closed",
             "responses": [{"from": "admin", "time": "2025-01-02T03:04:05.123456789", "txt": "hi"}],
             "created_at": "2025-01-02T03:04:05"})",
            via<SupportTicket>(), {"priority"}},
        {R"({"from": "user", "time": "2025-01-02T03:04:05Z", "txt": "t", "attachments": []})", via<TicketResponse>(),
            {"attachments"}},
        {R"({"id": {"v": 2}, "hash": "h", "version": "3", "user_agreement": "u", "privacy_policy": "p",
             "created_at": "2025-01-02T03:04:05"})",
            via<LegalDocument>(), {"version"}},
        {R"({"name": "refer_bonus", "days": 7, "available": true, "reason": "r", "icon": "gift"})", via<Bonus>(),
            {"icon"}},
        {R"({"total": 2, "page": 1, "commissions": [{"id": 1, "aff_id": 2, "src_id": 3, "amount": 500,
             "distance": 1, "created_at": "2025-01-02T03:04:05"}]})",
            via<CommissionPage>(), {"page"}},
        {R"({"id": 1, "aff_id": 2, "src_id": 3, "order_id": "o-1", "amount": 500, "distance": 1,
             "created_at": "2025-01-02T03:04:05"})",
            via<Commission>(), {"order_id"}},
        {R"({"total_earned": 1, "this_month": 2, "currency": "AUD", "total_count": 3, "total_commission": 4,
             "by_distance": {"2": 7, "1": 8}})",
            via<CommissionSummary>(), {"currency"}},
        {R"({"id": 1, "code": "C", "link": "https://qv.quorval.test/C", "tier": 2, "total_count": 3,
             "total_commission": 4, "status": "active", "created_at": "2025-01-02T03:04:05"})",
            via<ReferralCode>(), {"link"}},
        {R"({"levels": 2, "total_referrals": 1, "downline": [[{"id": 5, "code": "c", "user_id": 6,
             "referrer_id": 7, "count": 1, "commission": 2, "created_at": "2025-01-02T03:04:05"}], null],
             "current_tier": "2"})",
            via<Downline>(), {"total_referrals", "current_tier"}},
        {R"({"id": 5, "code": "c", "user_id": 6, "email": "m@quorval.test", "count": 1, "commission": 2})",
            via<ReferralMember>(), {"email"}},
    };
    for (const auto& [map, readAndWrite, kept] : cases) {
        const Json source = Json::parse(map);
        const Json written = readAndWrite(source);
        std::vector<std::string> tail;
        for (const auto& item : written.items())
            tail.push_back(item.key());
        // Leaves the last kept.size() keys: with five keys written and one kept, the first four
        // are erased. The min() stops the iterator from going before begin() when fewer keys were
        // written than expected, so such a case fails in the comparison below. The cast makes the
        // offset signed, as iterator arithmetic expects.
        tail.erase(tail.begin(), tail.end() - std::ptrdiff_t(std::min(kept.size(), tail.size())));
        EXPECT_EQ(tail, kept) << written.dump();
        // value() gives null for a lost key instead of throwing, so the loop goes on and reports
        // the key by name.
        for (const std::string& key : kept)
            EXPECT_EQ(written.value(key, Json()), source.at(key)) << key;
        // The first written map is the reference, because reading may already have normalised
        // dates and filled in defaults.
        EXPECT_EQ(readAndWrite(written), written) << written.dump();
    }
}

TEST_F(ServiceRecords, OnlyAJsonTrueMarksANoticeRead)
{
    // The text "true" and the number 1 are not converted, and they do not raise an error either:
    // the notice simply stays unread.
    const std::pair<const char*, bool> cases[] = {
        {R"({"is_read": true})", true},
        {R"({"is_read": "true"})", false},
        {R"({"is_read": 1})", false},
        {R"({})", false},
    };
    for (const auto& [map, read] : cases)
        EXPECT_EQ(Notice::fromJson(Json::parse(map)).isRead, read) << map;
}

TEST_F(ServiceRecords, NoticeDatesAreLenient)
{
    // Missing, empty, unreadable and wrongly typed dates all end at the epoch, so one bad date
    // does not lose the notice. Users, by contrast, refuse an empty created_at.
    for (const char* map : {R"({})", R"({"created_at": ""})", R"({"created_at": "x"})", R"({"created_at": 5})"})
        EXPECT_EQ(Notice::fromJson(Json::parse(map)).createdAt, DateTime::epoch()) << map;
    const Notice notice = Notice::fromJson(Json::parse(
        R"({"id": 3, "title": "T", "created_at": "2025-01-02T03:04:05Z", "updated_at": "2025-01-02T03:04:05"})"));
    EXPECT_EQ(notice.id, "3");
    EXPECT_EQ(notice.status, "published");
    EXPECT_EQ(notice.createdAt, (DateTime {utcTime(2025, 1, 2, 3, 4, 5), true}));
    // Text without a zone is local wall-clock time, so its instant is the same reading in UTC
    // minus the zone's offset, and the false flag records that it is local.
    EXPECT_EQ(notice.updatedAt, (DateTime {utcTime(2025, 1, 2, 3, 4, 5) - LocalZone::offset, false}));

    // asRead() returns a changed copy. Clearing the flag on it again and comparing with the source
    // shows that the other compared fields were carried over.
    Notice read = notice.asRead();
    EXPECT_TRUE(read.isRead);
    read.isRead = false;
    EXPECT_EQ(read, notice);
}

TEST_F(ServiceRecords, TicketConversationInEveryShape)
{
    // A JSON list held as text, because a conversation may arrive as a string that has to be
    // parsed a second time.
    const std::string two = R"([{"from": "user", "txt": "a"}, {"from": "admin", "txt": "b"}])";
    struct Case {
        // Json(text) makes a string value and Json::parse(text) makes the list itself; the cases
        // use both to tell the two routes apart.
        Json responses;
        // Empty means the field stays unset, which is distinct from a conversation with 0 replies.
        std::optional<std::size_t> replies;
    };
    // The halved text still holds the first reply whole, yet nothing is salvaged from broken JSON.
    // A bad entry in a real list is skipped, leaving 1 reply, but the same list sent as text gives
    // 0. Null and blank text count as an empty conversation, while an empty text or a number
    // leaves the field unset.
    const Case cases[] = {
        {Json(two), 2},
        {Json(two.substr(0, two.size() / 2)), 0},
        {Json::parse(R"([{"txt": "a"}, 5])"), 1},
        {Json(R"([{"txt": "a"}, 5])"), 0},
        {Json(R"({"txt": "a"})"), 0},
        {Json("   "), 0},
        {Json::parse(R"([{"from": 5}])"), 0},
        {Json(nullptr), 0},
        {Json(""), std::nullopt},
        {Json(7), std::nullopt},
    };
    for (const auto& c : cases) {
        const SupportTicket ticket = SupportTicket::fromJson(Json {{"responses", c.responses}});
        // Must stop the test on a mismatch, since the next check dereferences the optional.
        ASSERT_EQ(ticket.responses.has_value(), c.replies.has_value()) << c.responses.dump();
        if (c.replies) {
            EXPECT_EQ(ticket.responses->size(), *c.replies) << c.responses.dump();
        }
        // size() is 0 for null and for an empty list alike, so this holds for an unset field and
        // for an empty conversation.
        EXPECT_EQ(ticket.toJson()["responses"].size(), c.replies.value_or(0));
    }
}

TEST_F(ServiceRecords, TicketDefaultsAndIdKind)
{
    const SupportTicket ticket = SupportTicket::fromJson(Json::object());
    EXPECT_EQ(ticket.status, "open");
    // The true flag marks UTC: a ticket without a date is stamped with the current time in UTC
    // form.
    EXPECT_EQ(ticket.createdAt, (DateTime {fixedNow(), true}));
    // Ticket ids must be numbers, where a notice turns its numeric id into text.
    EXPECT_THROW(SupportTicket::fromJson(Json {{"id", "4"}}), RecordTypeError);
    const TicketResponse reply = TicketResponse::fromJson(Json::object());
    EXPECT_EQ(reply.from, "user");
    EXPECT_EQ(reply.time, (DateTime {fixedNow(), true}));
    // The reply body uses the key "response", not the "txt" under which replies are read.
    EXPECT_EQ(TicketReplyRequest {"thanks"}.toJson().dump(), R"({"response":"thanks"})");
    EXPECT_EQ((NewTicketRequest {"s", "c"}).toJson().dump(), R"({"subject":"s","content":"c"})");
}

TEST_F(ServiceRecords, LegalDocumentKeepsARawIdAndWritesNullWithoutOne)
{
    // The id is passed through with its own kind: 12 comes back as a number, not as "12".
    EXPECT_EQ(LegalDocument::fromJson(Json {{"id", 12}}).toJson()["id"], 12);
    // Without an id the key is still written, as null, and not left out.
    EXPECT_TRUE(LegalDocument::fromJson(Json::object()).toJson()["id"].is_null());
    EXPECT_THROW(LegalDocument::fromJson(Json {{"hash", 1}}), RecordTypeError);
}

TEST_F(ServiceRecords, UnwrapLegalDocumentTakesLegalThenTheFirstOfLegals)
{
    // The single "legal" entry takes precedence even when a list is sent beside it.
    EXPECT_EQ(unwrapLegalDocument(Json::parse(R"({"legal": {"hash": "a"}, "legals": [{"hash": "b"}]})")).hash, "a");
    EXPECT_EQ(unwrapLegalDocument(Json::parse(R"({"legals": [{"hash": "b"}, {"hash": "c"}]})")).hash, "b");
    // A missing entry, an empty list and a null mean that there is no document. That is reported
    // with its own message, apart from the type errors for malformed answers further down.
    for (const char* data : {R"({})", R"({"legals": []})", R"({"legal": null})"}) {
        // Caught by hand instead of with EXPECT_THROW because the message is checked too.
        try {
            unwrapLegalDocument(Json::parse(data));
            ADD_FAILURE() << data;
        } catch (const AppException& e) {
            EXPECT_EQ(e.message(), "No legal document found") << data;
        }
    }
    for (const char* data : {R"([])", R"({"legal": "x"})", R"({"legals": "x"})", R"({"legals": [1]})"})
        EXPECT_THROW(unwrapLegalDocument(Json::parse(data)), RecordTypeError) << data;
}

TEST(LegalDocuments, FilterKeepsOnlyCompleteDocuments)
{
    // One entry for each way to be dropped: a policy of whitespace alone, a policy that is a
    // number, and an entry that is not a map. They are skipped without an error, so one bad stored
    // entry does not cost the complete one.
    const Json stored = Json::parse(R"([
        {"hash": "keep", "user_agreement": "terms", "privacy_policy": "policy"},
        {"hash": "blank", "user_agreement": "terms", "privacy_policy": " \n\t"},
        {"hash": "number", "user_agreement": "terms", "privacy_policy": 5},
        "a text"
    ])");
    const auto kept = filterLegalDocuments(stored);
    // Ends the test if nothing was kept, because front() on an empty vector is undefined.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.front()["hash"], "keep");
    // Stored data that is not a list gives an empty result, not a failure.
    EXPECT_TRUE(filterLegalDocuments(Json::object()).empty());
}

TEST_F(ServiceRecords, BonusWritesDaysAsARealAndOptionalFlagsOnlyWhenGiven)
{
    const Json written = Bonus::fromJson(Json::parse(R"({"name": "n", "days": 3})")).toJson();
    // The integer 3 is written as 3.0 because days are held as a real number; available and reason
    // were not sent, so they do not appear.
    EXPECT_EQ(written.dump(), R"({"name":"n","days":3.0})");
    EXPECT_THROW(Bonus::fromJson(Json {{"available", "yes"}}), RecordTypeError);
    EXPECT_EQ(BonusClaimRequest {"refer_bonus"}.toJson().dump(), R"({"name":"refer_bonus"})");
}

TEST_F(ServiceRecords, WalletFallsBackOnHeldAndTotalBalances)
{
    const Wallet plain
        = Wallet::fromJson(Json::parse(R"({"id": "w", "balance": 1000, "currency": "AUD", "status": "active"})"));
    // With no available_balance sent, the whole balance of 1000 counts as available and nothing as
    // clearing.
    EXPECT_EQ(plain.availableBalance, 1000);
    EXPECT_EQ(plain.clearingBalance, 0);
    EXPECT_EQ(plain.nextAvailableAt, std::nullopt);

    const Wallet held = Wallet::fromJson(Json::parse(
        R"({"id": "w", "balance": 1000, "held_balance": 300, "available_balance": 700, "currency": "AUD",
            "status": "active", "next_available_at": "2025-07-01T00:00:00Z"})"));
    // No clearing_balance was sent, so held_balance stands in for it. The available 700 is the
    // sent figure.
    EXPECT_EQ(held.clearingBalance, 300);
    EXPECT_EQ(held.availableBalance, 700);
    EXPECT_EQ(held.nextAvailableAt, (DateTime {utcTime(2025, 7, 1, 0, 0, 0), true}));
    // When both names are sent, clearing_balance wins: 5 is taken and the held 9 ignored.
    EXPECT_EQ(Wallet::fromJson(Json::parse(R"({"id": "w", "balance": 1, "clearing_balance": 5, "held_balance": 9,
        "currency": "AUD", "status": "a"})"))
                  .clearingBalance,
        5);
}

TEST_F(ServiceRecords, WalletRequiresItsKeys)
{
    // The smallest map that reads. Each pass removes one key from a fresh copy, so a refusal can
    // be put down to that key alone.
    const Json complete = Json::parse(R"({"id": "w", "balance": 1, "currency": "AUD", "status": "a"})");
    for (const char* key : {"id", "balance", "currency", "status"}) {
        Json missing = complete;
        missing.erase(key);
        EXPECT_THROW(Wallet::fromJson(missing), RecordTypeError) << key;
    }
    Json wrong = complete;
    // The date may be absent, but when present it must be a text; a number fails the wallet
    // instead of leaving the date unset.
    wrong["next_available_at"] = 5;
    EXPECT_THROW(Wallet::fromJson(wrong), RecordTypeError);
}

TEST_F(ServiceRecords, WalletTransactionsAreCopiedMaps)
{
    const auto read = WalletTransactions::fromJson(Json::parse(
        R"({"wallet_id": "w", "balance": 5, "currency": "USD", "transactions": [{"amount": -200, "x": [1]}]})"));
    ASSERT_EQ(read.transactions.size(), 1u);
    // Transactions are not turned into typed records: the negative amount and the nested list come
    // back as sent.
    EXPECT_EQ(read.transactions.front().dump(), R"({"amount":-200,"x":[1]})");
    // Although their contents are not interpreted, the entries themselves must be maps.
    EXPECT_THROW(WalletTransactions::fromJson(Json::parse(R"({"wallet_id": "w", "balance": 5, "currency": "USD",
        "transactions": [1]})")),
        RecordTypeError);
    EXPECT_THROW(WalletTransactions::fromJson(Json::parse(R"({"balance": 5, "currency": "USD"})")), RecordTypeError);
    // The last positional member goes out under "target_currency" and the postcode under "post".
    EXPECT_EQ((BankDetails {"Ann", "123", "1 Road", "Town", "2000", "AUD"}).toJson().dump(),
        R"({"name":"Ann","account":"123","address":"1 Road","city":"Town","post":"2000","target_currency":"AUD"})");
}

TEST_F(ServiceRecords, CommissionSummaryLevelsAreDecimalKeys)
{
    const CommissionSummary summary
        = CommissionSummary::fromJson(Json::parse(R"({"by_distance": {"1": 500, "2": null}})"));
    // Keys are parsed into numbers, and a null amount counts as 0 instead of dropping the level.
    EXPECT_EQ(summary.byDistance, (std::vector<std::pair<std::int64_t, std::int64_t>> {{1, 500}, {2, 0}}));
    EXPECT_EQ(summary.toJson()["by_distance"].dump(), R"({"1":500,"2":0})");
    // "1" and "01" both parse to level 1. The later entry replaces the earlier one, so the result
    // is a single pair with 6, not two pairs or a sum of 11.
    EXPECT_EQ(CommissionSummary::fromJson(Json::parse(R"({"by_distance": {"1": 5, "01": 6}})")).byDistance,
        (std::vector<std::pair<std::int64_t, std::int64_t>> {{1, 6}}));
    // Fixes that a key which is not a number fails, without fixing the exception type.
    EXPECT_ANY_THROW(CommissionSummary::fromJson(Json::parse(R"({"by_distance": {"first": 500}})")));
    EXPECT_THROW(CommissionSummary::fromJson(Json::parse(R"({"by_distance": {"1": "500"}})")), RecordTypeError);
    EXPECT_THROW(CommissionSummary::fromJson(Json::parse(R"({"by_distance": [500]})")), RecordTypeError);
}

TEST_F(ServiceRecords, CommissionPageNeedsMaps)
{
    EXPECT_THROW(CommissionPage::fromJson(Json::parse(R"({"commissions": [1]})")), RecordTypeError);
    // The list may be missing, which gives an empty page; the refusal above concerns entries of
    // the wrong kind.
    EXPECT_EQ(CommissionPage::fromJson(Json::object()), CommissionPage {});
}

TEST_F(ServiceRecords, ReferralCodeNamesTheFirstMissingKey)
{
    const Json complete = Json::parse(R"({"id": 1, "code": "C", "tier": 2, "total_count": 3,
        "total_commission": 4, "status": "active", "created_at": "2025-01-02T03:04:05"})");
    Json missing = complete;
    missing.erase("status");
    // A null counts as missing. With status erased as well, the error must name tier, which is
    // checked earlier.
    missing["tier"] = nullptr;
    try {
        ReferralCode::fromJson(missing);
        ADD_FAILURE() << "read without tier";
    } catch (const AppException& e) {
        // what() carries the "Exception: " prefix in front of the message.
        EXPECT_STREQ(e.what(), "Exception: API missing required field: tier");
    }
    // Presence is checked before kinds.
    Json both = complete;
    // Sets a wrong kind on one key and removes another, so the result shows which check runs
    // first.
    both["id"] = "one";
    both.erase("created_at");
    EXPECT_THROW(ReferralCode::fromJson(both), AppException);
    // Now that no key is missing, the kinds are looked at and the type error comes through.
    both["created_at"] = 5;
    EXPECT_THROW(ReferralCode::fromJson(both), RecordTypeError);
}

TEST_F(ServiceRecords, DownlineLevelsFromListsWithGaps)
{
    // A null level becomes an empty list and keeps its position, so an index in the outer list
    // still stands for the same level.
    const Downline downline = Downline::fromJson(Json::parse(R"({"levels": 2, "downline": [[{"id": 1}], null]})"));
    // The indexing below needs both levels to exist.
    ASSERT_EQ(downline.downline.size(), 2u);
    EXPECT_EQ(downline.downline[0].size(), 1u);
    EXPECT_TRUE(downline.downline[1].empty());
    EXPECT_EQ(downline.downline[0][0].status, "active");
    // A member without a referrer writes no key for it, neither null nor 0.
    EXPECT_FALSE(downline.toJson()["downline"][0][0].contains("referrer_id"));
    // The nesting is strict apart from null: a member must be a map, a level a list, and the
    // downline a list of levels.
    for (const char* bad : {R"({"downline": [[1]]})", R"({"downline": [{"id": 1}]})", R"({"downline": {}})"})
        EXPECT_THROW(Downline::fromJson(Json::parse(bad)), RecordTypeError) << bad;
    // An unset depth is left out of the body, so the request does not state a depth.
    EXPECT_EQ(DownlineRequest {}.toJson(), Json::object());
    EXPECT_EQ(DownlineRequest {3}.toJson().dump(), R"({"depth":3})");
}

TEST(ReferralRule, UnwrapTakesRuleThenTheFirstOfRules)
{
    EXPECT_EQ(unwrapReferralRule(Json::parse(R"({"rule": {"a": 1}})")).dump(), R"({"a":1})");
    EXPECT_EQ(unwrapReferralRule(Json::parse(R"({"rules": [{"b": 2}]})")).dump(), R"({"b":2})");
    // Neither key, or an empty list, means there is no rule to return.
    for (const char* data : {R"({})", R"({"rules": []})"})
        EXPECT_THROW(unwrapReferralRule(Json::parse(data)), AppException) << data;
    // The first entry of the list must be a map; 3 is refused rather than passed on.
    EXPECT_THROW(unwrapReferralRule(Json::parse(R"({"rules": [3]})")), RecordTypeError);
}

TEST(ReferralRule, ShortDomainsAreTrimmedTextsOrDomainEntries)
{
    // Two of the six entries survive: the padded text, once trimmed, and the map with a text under
    // "domain". A map without that key, an empty text, a number and a numeric domain are skipped
    // without an error.
    const Json value = Json::parse(R"([" go.example ", {"domain": "r.example"}, {"host": "x"}, "", 5, {"domain": 7}])");
    EXPECT_EQ(parseReferralDomains(value), (std::vector<std::string> {"go.example", "r.example"}));
    // A lone map is not taken as a list of one domain, even though its entry would be valid inside
    // a list.
    EXPECT_TRUE(parseReferralDomains(Json {{"domain", "x"}}).empty());
}

TEST(ReferralRule, TablesAreReplacedInOrderAndEmptiedWhenAbsent)
{
    // The tables are shared state, so anything left by an earlier test has to go before the first
    // check.
    clearReferralRuleTables();
    replaceReferralRuleTables(Json::parse(
        R"({"display_prices": {"Year": {"windows_onetime": 4999}}, "subscription_price_ids": {"Year": "price_1"}})"));
    EXPECT_EQ(displayPrices()["Year"]["windows_onetime"], 4999);
    EXPECT_EQ(subscriptionPriceIds()["Year"], "price_1");

    // Replacing is not merging: subscription_price_ids is absent here, so its earlier "price_1"
    // must disappear.
    replaceReferralRuleTables(Json::parse(R"({"display_prices": {"Month": {}}})"));
    EXPECT_TRUE(displayPrices().contains("Month"));
    EXPECT_TRUE(subscriptionPriceIds().empty());

    // The wrong kind in the second table is met after the first has been replaced. The display
    // prices were absent from this rule, so "Month" is already gone when the error is thrown, and
    // the call does not restore it.
    EXPECT_THROW(replaceReferralRuleTables(Json::parse(R"({"subscription_price_ids": []})")), RecordTypeError);
    EXPECT_TRUE(displayPrices().empty());
    clearReferralRuleTables();
}

TEST(ReferralStatsUpdate, TextCopyThenFiguresStoppingAtAWrongKind)
{
    ReferralStats stats;
    // Set beforehand to show that a key missing from the update leaves its field untouched.
    stats.nextTier = "Gold";
    // Mixes known figures with the unknown keys "note" and "x", which go into the text copy
    // without a typed field being needed.
    applyReferralStats(stats,
        Json::parse(
            R"({"total_referrals": 4, "current_tier": "Silver", "conversion_rate": 0, "note": null, "x": 1.5})"));
    // The text copy holds every key sent, in order: numbers become their decimal text and null
    // becomes an empty one.
    EXPECT_EQ(stats.texts.dump(),
        R"({"total_referrals":"4","current_tier":"Silver","conversion_rate":"0","note":"","x":"1.5"})");
    EXPECT_EQ(stats.totalReferrals, 4);
    EXPECT_EQ(stats.currentTier, "Silver");
    EXPECT_EQ(stats.nextTier, "Gold");
    EXPECT_EQ(stats.conversionRate, 0.0);

    // The figures are applied one after another. active_referrals is set, total_earned is a text
    // and throws, and pending_rewards is not reached.
    EXPECT_THROW(applyReferralStats(stats, Json::parse(R"({"active_referrals": 2, "total_earned": "9",
        "pending_rewards": 3})")),
        RecordTypeError);
    // The update is not rolled back, so a caller that catches the error is left with the figures
    // set before it.
    EXPECT_EQ(stats.activeReferrals, 2);
    EXPECT_EQ(stats.pendingRewards, 0);
    // Still 4 from the first call, since the failed update did not carry this key.
    EXPECT_EQ(stats.totalReferrals, 4);
}

} // namespace
} // namespace quorval
