// ApiProvider's own state: the node names and zones, the usage and the
// cached membership, the getters, the reset on sign-out and the guarded
// calls.

#include "provider_test_support.h"

#include "api/guarded_call.h"
#include "core/app_exception.h"

#include <QCoro/QCoroTimer>

using namespace provider_testing;

namespace {

// These tests put an ApiProvider into a known state and read its getters back. The state comes
// from three places: the service's user through signInAs, the settings store through
// attachSettings, and direct calls such as applyUsage. Stored zones and memberships are written
// before attachSettings, because attaching is the step that takes them over. ProviderNotes counts
// change notifications from its construction on, so where it is created decides which steps an
// expected count covers. The last tests run quorval::runGuarded and watch its loading flag, error
// text and time limit.
class ApiProviderStateTest : public ProviderFixture { };

// The figures stay at 95 of 100 billion bytes whatever overQuota says. A true flag therefore shows
// that the provider takes the server's verdict and does not compare the two byte counts itself.
Json usage(bool overQuota, Json allowed)
{
    return Json {{"month_bytes", 95'000'000'000LL}, {"cap_bytes", 100'000'000'000LL}, {"show_warning", true},
        {"over_quota", overQuota}, {"allowed_countries", std::move(allowed)}, {"resets_at", "2026-04-01T00:00:00Z"}};
}

} // namespace

TEST_F(ApiProviderStateTest, NodeNamesBeforeAndAfterTheSettingsStore)
{
    struct Case {
        std::optional<QString> storedZone;
        QString name;
        bool automatic;
    };
    // The first case shows that a store without a zone still has an effect: the name goes from
    // "All" to "Auto" although the mode was automatic already. That is why both cases expect one
    // notification.
    for (const Case& c : {Case {std::nullopt, "Auto", true}, Case {QStringLiteral("JP"), "JP", false}}) {
        SCOPED_TRACE(c.name.toStdString());
        auto settings = loadedSettings();
        run(settings->setSelectedZone(c.storedZone));
        ApiProvider api(service());
        EXPECT_EQ(api.selectedNodeName(), QStringLiteral("All"));
        EXPECT_TRUE(api.isAutoNode());
        ProviderNotes notes(api);
        api.attachSettings(*settings);
        EXPECT_EQ(api.selectedNodeName(), c.name);
        EXPECT_EQ(api.isAutoNode(), c.automatic);
        EXPECT_EQ(notes.count, 1);
    }
}

TEST_F(ApiProviderStateTest, ZoneBlockingFollowsTheQuotaAndTheAllowedList)
{
    struct Case {
        bool overQuota;
        Json allowed;
        QString code;
        bool blocked;
    };
    // A zone is blocked only when three things hold together: the usage is over quota, the allowed
    // list has entries, and the code is non-empty and not in that list. An empty list means no
    // restriction, so JP passes in the fifth case.
    const Case cases[] = {
        {true, Json::array({"US"}), "JP", true},
        {true, Json::array({"US"}), "US", false},
        {true, Json::array({"US"}), "", false},
        {true, Json::array({"US"}), "us", true}, // exact comparison
        {true, Json::array(), "JP", false},
        {false, Json::array({"US"}), "JP", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString() + " " + c.allowed.dump() + (c.overQuota ? " over" : ""));
        // A new provider for each case keeps the usage of the previous one from deciding the
        // answer.
        ApiProvider api(service());
        api.applyUsage(usage(c.overQuota, c.allowed));
        EXPECT_EQ(api.isZoneBlocked(c.code), c.blocked);
    }
}

TEST_F(ApiProviderStateTest, SelectingANodeStoresItsZoneOrFallsBackToAutomatic)
{
    struct Case {
        QString name;
        bool overQuota;
        QString shown;
        bool automatic;
        std::optional<QString> stored;
    };
    // The "_Auto" ending is dropped before the zone is used. In the last case "US_Auto" becomes
    // "US", which is on the allowed list; compared unshortened it would count as blocked and fall
    // back to automatic.
    const Case cases[] = {
        {"JP_Auto", false, "JP", false, QStringLiteral("JP")},
        {"DE", false, "DE", false, QStringLiteral("DE")},
        {"Smart", false, "Auto", true, std::nullopt},
        // Blocked while over quota with only US allowed.
        {"JP", true, "Auto", true, std::nullopt},
        {"US_Auto", true, "US", false, QStringLiteral("US")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        auto settings = loadedSettings();
        // A zone is stored beforehand so that an empty result proves the selection erased it.
        // Starting from an empty store, a selection that wrote nothing would pass as well.
        run(settings->setSelectedZone(QStringLiteral("SG")));
        ApiProvider api(service());
        api.attachSettings(*settings);
        // The usage has to be in place before selectNode, since the block is judged at the moment
        // of selection.
        api.applyUsage(usage(c.overQuota, Json::array({"US"})));
        // Counting starts here so that attaching the store and applying the usage stay out of the
        // expected two.
        ProviderNotes notes(api);
        api.selectNode(c.name);
        EXPECT_EQ(api.selectedNodeName(), c.shown);
        EXPECT_EQ(api.isAutoNode(), c.automatic);
        EXPECT_EQ(settings->selectedZone(), c.stored);
        // One through the settings store's change, one of its own.
        EXPECT_EQ(notes.count, 2);
    }
}

// The name and the mode are separate state. After this setter the provider shows "JP" while still
// in automatic mode; selectNode is the call that moves both and stores the zone.
TEST_F(ApiProviderStateTest, TheNodeNameSetterLeavesTheModeAlone)
{
    ApiProvider api(service());
    ProviderNotes notes(api);
    api.setSelectedNodeName(QStringLiteral("JP"));
    EXPECT_EQ(api.selectedNodeName(), QStringLiteral("JP"));
    EXPECT_TRUE(api.isAutoNode());
    EXPECT_EQ(notes.count, 1);
}

TEST_F(ApiProviderStateTest, TheCachedMembershipAppliesWithItsExpiry)
{
    // The two flags differ for the unreadable date. It yields no cached expiry, yet it does not
    // count as expired either, so the user stays a member. Only a readable date in the past takes
    // the membership flag away.
    struct Case {
        const char* expiry;
        bool running;
        bool member;
    };
    // The clock of the records stands at 2026-03-01T12:00:00Z.
    const Case cases[] = {
        {"2026-02-01T00:00:00Z", false, false},
        // Without a zone the expiry is read as UTC.
        {"2030-01-01T00:00:00", true, true},
        {"not a date", false, true},
    };
    // The fixed clock keeps the past and future dates of the cases on their sides of now, whatever
    // the real date is. It must outlive the loop because attaching compares against it.
    const quorval::DateClockOverride clock([] { return quorval::parseIsoDateTime("2026-03-01T12:00:00Z")->time; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expiry);
        auto settings = loadedSettings();
        // The usage travels inside the membership record. No applyUsage call follows, so the
        // quota, cap and countries checked below can only come from attaching the store.
        run(settings->cacheMembership(Json {{"id", "m-1"}, {"status", "active"}, {"expired_at", c.expiry},
            {"usage", usage(true, Json::array({"US", "JP"}))}}));
        // The user starts as a member, so a false flag afterwards was written by the attach step.
        signInAs(Json {{"email", "reader@quorval.test"}, {"is_membership", true}});
        ApiProvider api(service());
        api.attachSettings(*settings);
        // The record is kept even when its expiry has passed: the February case still has a
        // membership and its usage, and loses only the running expiry and the user's flag.
        ASSERT_TRUE(api.membership());
        EXPECT_EQ(api.membership()->value("id", ""), "m-1");
        EXPECT_TRUE(api.isOverQuota());
        EXPECT_EQ(api.capBytes(), 100'000'000'000LL);
        EXPECT_EQ(api.allowedCountries(), (std::vector<QString> {"US", "JP"}));
        EXPECT_EQ(api.cachedMembershipExpiry().has_value(), c.running);
        if (c.running) {
            EXPECT_EQ(api.cachedMembershipExpiry()->time, quorval::parseIsoDateTime("2030-01-01T00:00:00Z")->time);
        }
        // An unreadable expiry leaves the user map as it was.
        EXPECT_EQ(api.user()->value("is_membership", false), c.member);
        EXPECT_EQ(api.isMembership(), c.member);
    }
}

TEST_F(ApiProviderStateTest, TheUserIsTheServicesMapAndBalanceFollowsIt)
{
    signInAs(Json {{"email", "reader@quorval.test"}, {"balance", 1250}});
    ApiProvider api(service());
    ASSERT_TRUE(api.user());
    // Comparing addresses shows that the provider hands out the service's own map and no copy, so
    // a change made in the service is visible here at once.
    EXPECT_EQ(&*api.user(), &*service().currentUser());
    EXPECT_EQ(api.balance(), 1250);
    ProviderNotes notes(api);
    // A balance of the wrong kind keeps the one shown; a missing one is 0.
    signInAs(Json {{"email", "reader@quorval.test"}, {"balance", "lots"}});
    // The text "lots" leaves 1250 standing, but the sign-in still notifies. The final count of two
    // is one for each of the two later sign-ins, not one for each changed balance.
    EXPECT_EQ(api.balance(), 1250);
    signInAs(Json {{"email", "reader@quorval.test"}});
    EXPECT_EQ(api.balance(), 0);
    EXPECT_EQ(notes.count, 2);
}

TEST_F(ApiProviderStateTest, UserGetters)
{
    struct Case {
        Json user;
        QString displayName;
        std::optional<QString> email;
        QString userId;
        bool usernameAccount;
    };
    // The name is taken from "name", then "username", then the part of the email before the @,
    // then "User". A present but empty "name" still wins, hence the empty result in the first
    // case. A username hides the email, and "uuid" goes before "id", whose number 7 becomes the
    // text "7".
    const Case cases[] = {
        {Json {{"name", ""}, {"username", "mika"}, {"email", "m@quorval.test"}, {"uuid", "u-1"}, {"id", 7}}, "",
            std::nullopt, "u-1", true},
        {Json {{"username", "mika"}, {"id", 7}}, "mika", std::nullopt, "7", true},
        {Json {{"email", "reader.one@quorval.test"}}, "reader.one", QStringLiteral("reader.one@quorval.test"), "",
            false},
        {Json {{"email", "no-at-sign"}}, "no-at-sign", QStringLiteral("no-at-sign"), "", false},
        {Json::object(), "User", std::nullopt, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.dump());
        signInAs(c.user);
        ApiProvider api(service());
        EXPECT_EQ(api.displayName(), c.displayName);
        EXPECT_EQ(api.email(), c.email);
        EXPECT_EQ(api.userId(), c.userId);
        EXPECT_EQ(api.isUsernameAccount(), c.usernameAccount);
    }
}

TEST_F(ApiProviderStateTest, ReferralCodeShowsDotsOnlyWhileLoadingWithoutACode)
{
    signInAs(Json {{"email", "reader@quorval.test"}});
    ApiProvider api(service());
    EXPECT_EQ(api.referralCode(), QString());
    api.setLoading(true);
    EXPECT_EQ(api.referralCode(), QStringLiteral("..."));
    // Loading is still on when the code arrives, so this checks that a known code takes precedence
    // over the dots.
    signInAs(Json {{"email", "reader@quorval.test"}, {"referral_code", "QV42"}});
    EXPECT_EQ(api.referralCode(), QStringLiteral("QV42"));
}

TEST_F(ApiProviderStateTest, MembershipExpiryReadsTheUserThenTheCache)
{
    const quorval::DateClockOverride clock([] { return quorval::parseIsoDateTime("2026-03-01T12:00:00Z")->time; });
    struct Case {
        Json expiry;
        bool expired;
    };
    // The expiry must lie strictly before now to count as past. Text that cannot be read, an empty
    // string and null are treated as expired, the opposite of the cached membership's handling of
    // an unreadable date.
    const Case cases[] = {
        {"2026-03-01T12:00:00Z", false}, // equal to now is not past
        {"2026-03-01T11:59:59Z", true},
        {"2026-03-01T12:00:01", false}, // zone-less is UTC
        {"soon", true},
        {"", true},
        {nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expiry.dump());
        signInAs(Json {{"email", "reader@quorval.test"}, {"expired_at", c.expiry}});
        ApiProvider api(service());
        EXPECT_EQ(api.isMembershipExpired(), c.expired);
    }
    // No expiry in the user map: the cached one, in UTC.
    auto settings = loadedSettings();
    run(settings->cacheMembership(Json {{"status", "active"}, {"expired_at", "2030-01-01T00:00:00Z"}}));
    signInAs(Json {{"email", "reader@quorval.test"}});
    ApiProvider api(service());
    api.attachSettings(*settings);
    // Removing the key after attaching makes sure that the user map holds no expiry, whatever the
    // attach step wrote there, so the getter has to go to the cache.
    service().currentUserMap()->erase("expired_at");
    // The cached moment is written out anew and not returned as stored, which is where the added
    // ".000" comes from.
    EXPECT_EQ(api.membershipExpiresAt(), QStringLiteral("2030-01-01T00:00:00.000Z"));
    EXPECT_FALSE(api.isMembershipExpired());
}

TEST_F(ApiProviderStateTest, UsageFiguresAndTheirMap)
{
    ApiProvider api(service());
    // With no usage applied before, the previous flag is false, and that is what the call returns.
    EXPECT_TRUE(api.applyUsage(std::nullopt) == false);
    api.applyUsage(Json {{"month_bytes", 2'999'999'999LL}, {"cap_bytes", 5.5e9}, {"over_quota", true}});
    // Gigabytes are 10^9 bytes and the fraction is cut off, not rounded: 2,999,999,999 bytes give
    // 2 and 5.5e9 give 5.
    EXPECT_EQ(api.monthUsageGb(), 2);
    EXPECT_EQ(api.capGb(), 5);
    EXPECT_FALSE(api.showUsageWarning());
    EXPECT_EQ(api.usageResetsAt(), QString());
    // The map is rebuilt from the provider's fields, so keys missing from the input appear with
    // their defaults and the floating-point cap comes back as an integer.
    EXPECT_EQ(api.usageMap(),
        (Json {{"month_bytes", 2'999'999'999LL}, {"cap_bytes", 5'500'000'000LL}, {"show_warning", false},
            {"over_quota", true}, {"allowed_countries", Json::array()}, {"resets_at", ""}}));
    // The previous over-quota flag is the answer.
    EXPECT_TRUE(api.applyUsage(std::nullopt));
    // Applying no usage clears the earlier figures; it does not leave them in place.
    EXPECT_EQ(api.monthBytes(), 0);
    EXPECT_FALSE(api.isOverQuota());
}

TEST_F(ApiProviderStateTest, ResetStateClearsTheUsersDataAndKeepsTheRest)
{
    auto settings = loadedSettings();
    run(settings->setSelectedZone(QStringLiteral("JP")));
    run(settings->cacheMembership(
        Json {{"status", "active"}, {"expired_at", "2030-01-01T00:00:00Z"}, {"usage", usage(false, Json::array())}}));
    signInAs(Json {{"email", "reader@quorval.test"}, {"balance", 900}});
    ApiProvider api(service());
    api.attachSettings(*settings);
    // Proves that there is a membership to lose, without which the checks after the reset would
    // mean nothing.
    ASSERT_TRUE(api.membership());
    api.setOrderStatusFilter(QStringLiteral("pending"));
    api.setLoading(true);
    api.setLastError(QStringLiteral("earlier failure"));
    ProviderNotes notes(api);

    api.resetState();
    // The reset itself is silent. A caller that wants the screens to follow has to notify on its
    // own.
    EXPECT_EQ(notes.count, 0);
    EXPECT_FALSE(api.user());
    EXPECT_FALSE(api.membership());
    EXPECT_FALSE(api.cachedMembershipExpiry());
    EXPECT_EQ(api.capBytes(), 0);
    EXPECT_EQ(api.balance(), 0);
    EXPECT_EQ(api.orderStatusFilter(), QStringLiteral("all"));
    EXPECT_FALSE(api.lastErrorText());
    EXPECT_FALSE(api.isLoading());
    EXPECT_EQ(api.serverCountOffset(), 50);
    // Kept.
    EXPECT_EQ(api.selectedNodeName(), QStringLiteral("JP"));
    EXPECT_FALSE(api.isAutoNode());
    EXPECT_EQ(api.referralTier(), 1);
    EXPECT_EQ(api.deviceLimit(), 10);
}

// The store notifies while it clears, before its cached membership is
// gone; the signed-out provider must not take that membership back.
TEST_F(ApiProviderStateTest, SignOutLeavesNoMembershipBehind)
{
    auto settings = loadedSettings();
    run(settings->cacheMembership(Json {
        {"status", "active"}, {"expired_at", "2030-01-01T00:00:00Z"}, {"usage", usage(true, Json::array({"US"}))}}));
    signInAs(Json {{"email", "reader@quorval.test"}});
    ApiProvider api(service());
    api.attachSettings(*settings);
    ASSERT_TRUE(api.membership());
    ProviderNotes notes(api);
    // The default of -1 makes an answer without a code fail the check for 0.
    const Json answer = run(api.logout(true));
    EXPECT_EQ(answer.value("code", -1), 0);
    EXPECT_FALSE(settings->hasCachedMembership());
    EXPECT_FALSE(api.membership());
    EXPECT_FALSE(api.isOverQuota());
    EXPECT_FALSE(api.isLoggedIn());
    // Only a lower bound is asked for, because the store's notifications during clearing also
    // reach the provider.
    EXPECT_GE(notes.count, 1);
}

TEST_F(ApiProviderStateTest, OrderFilterAndDerivedFigures)
{
    ApiProvider api(service());
    const std::vector<Json> orders {Json {{"id", "o1"}, {"status", "pending"}},
        Json {{"id", "o2"}, {"status", "completed"}}, Json {{"id", "o3"}, {"status", "pending"}}};
    // The signal is raised directly, so the provider's list is filled without any request.
    Q_EMIT service().ordersChanged(orders);
    EXPECT_EQ(api.filteredOrders(), orders);
    api.setOrderStatusFilter(QStringLiteral("pending"));
    // Filtering keeps the original order: o1 and o3 remain, which puts o3 at index 1.
    const auto pending = api.filteredOrders();
    ASSERT_EQ(pending.size(), 2U);
    EXPECT_EQ(pending[1].value("id", ""), "o3");
    EXPECT_FALSE(api.firstCommissionRatePercent());
}

// --- Guarded calls ----------------------------------------------------------

TEST_F(ApiProviderStateTest, AGuardedCallThatThrowsClearsItsFlagAndGivesTheFriendlyText)
{
    struct Case {
        std::function<void()> failure;
        std::string text;
    };
    // The message of an AppException is shown unchanged, while the socket error is recognised by
    // its text and replaced.
    const Case cases[] = {
        {[] { throw quorval::AppException("Card declined"); }, "Card declined"},
        {[] { throw std::runtime_error("SocketException: refused"); },
            "Network connection error. Please check your internet connection."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<bool> flags;
        auto action = [&]() -> QCoro::Task<int> {
            // Suspending first makes the failure arrive after the guarded call has begun to wait,
            // not during the action's first step.
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            c.failure();
            co_return 1;
        };
        const auto result = await(quorval::runGuarded(
            action, quorval::ViewContext(), [&](bool value) { flags.push_back(value); }, false));
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.error, c.text);
        // The flag must fall on the failure path too, or a screen would go on showing that it is
        // loading.
        EXPECT_EQ(flags, (std::vector<bool> {true, false}));
    }
}

TEST_F(ApiProviderStateTest, ThirtySecondsGiveTheTimeoutTextAndDropTheLateResult)
{
    bool lateFinished = false;
    auto slow = [&]() -> QCoro::Task<int> {
        // Ten times the scaled limit.
        co_await QCoro::sleepFor(std::chrono::milliseconds(3000));
        lateFinished = true;
        co_return 42;
    };
    ApiProvider api(service());
    const auto result = await(quorval::runGuarded(slow, quorval::ViewContext(), api.loadingSetter(), false));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.error, std::string("Request timed out. Please try again."));
    EXPECT_FALSE(result.data);
    EXPECT_FALSE(api.isLoading());
    // The time limit ends the waiting and not the work. The coroutine runs on and writes to a
    // local of this test, so the test must stay until it has finished.
    EXPECT_TRUE(testing_support::waitUntil([&] { return lateFinished; }));
    const auto limits = timing->waitsOf(quorval::ApiWait::guardLimit);
    ASSERT_FALSE(limits.empty());
    // The recorded wait is the length asked for, before scaling, so the full limit can be checked
    // without waiting for it.
    EXPECT_EQ(limits.back(), std::chrono::milliseconds(30000));
}

TEST_F(ApiProviderStateTest, TheLoadingSetterClearsTheLastErrorWhenItRaisesTheFlag)
{
    ApiProvider api(service());
    ProviderNotes notes(api);
    // Setting an error does not notify: the counter already runs here, yet the total stays at the
    // two from the guarded call.
    api.setLastError(QStringLiteral("old"));
    // This action never suspends, and the flag is still raised and lowered around it.
    auto ok = []() -> QCoro::Task<int> { co_return 7; };
    const auto result = await(quorval::runGuarded(ok, quorval::ViewContext(), api.loadingSetter(), false));
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.data, 7);
    EXPECT_FALSE(api.lastErrorText());
    // One when the call starts, one when it ends.
    EXPECT_EQ(notes.count, 2);
}
