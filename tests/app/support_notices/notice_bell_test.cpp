// The notice bell's state against the fake catalogue: the badge, the three
// refreshes under the shared throttle (also after the wall clock is set
// back), the checks a build schedules, and the new-notice check with its
// per-user list of announced ids (also when the store cannot be opened and
// after a restart).

#include "notices_test_support.h"

#include "support/full_disk.h"

using namespace notices_testing;
using namespace std::chrono_literals;
using quorval::NoticeBell;
using quorval::NoticeBellShared;
using quorval::NoticePopupRequest;
using quorval::NoticePopupStore;

namespace {

// Runs real bells on the fake backend but records their popups. The throttle, the popup flag and
// the stored ids are shared between bells, so a test can build several and see what one leaves for
// the next.
class NoticeBellTest : public NoticesFixture {
protected:
    std::vector<NoticePopupRequest> popups;
    // What a recorded popup returns when it closes. It is an invalid QVariant, a popup closed
    // without a choice, unless the test sets it before the check.
    QVariant popupAnswer;

    // The provider stays the caller's; a null one stands for a bell without a provider.
    std::unique_ptr<NoticeBell> bellOn(ApiProvider* api)
    {
        NoticeBell::Dependencies dependencies;
        dependencies.api = [api] { return api; };
        // Returns without suspending, so a popup closes as soon as it opens and a check can be
        // awaited to its end without anyone answering.
        dependencies.openPopup = [this](QQuickItem*, NoticePopupRequest request) -> QCoro::Task<QVariant> {
            popups.push_back(std::move(request));
            co_return popupAnswer;
        };
        return std::make_unique<NoticeBell>(dependencies);
    }

    // Asks for the shared store on each call, so it also reads a store that was opened again
    // during the test. A missing store and a missing key both give an empty list.
    QStringList stored(const QString& key)
    {
        auto shared = quorval::KeyValueStore::shared();
        return shared.store ? shared.store->getStringList(key).toOptional().value_or(QStringList {}) : QStringList {};
    }

    // Saves through the same class the bell uses and waits for the write, so a check started
    // afterwards finds the ids.
    void store(const QString& key, const QStringList& ids)
    {
        auto save = NoticePopupStore::saveSeenIds(key, ids);
        awaitVoid(std::move(save));
    }

    // The demo account with all three catalogue notices unread.
    std::unique_ptr<ApiProvider> withThreeUnread()
    {
        // The demo account normally has two unread notices. Its read marks must go before the list
        // is loaded, or the provider would count 2 and not 3.
        catalogue.accountByEmail(fakes::FakeCatalogue::kDemoEmail)->readNotices.clear();
        auto api = signedInProvider();
        EXPECT_TRUE(await(api->loadNotices()));
        EXPECT_EQ(api->unreadNoticeCount(), 3);
        return api;
    }
};

} // namespace

// Zero and negative counts show nothing. From 100 on the badge stays at "99+", while the
// accessibility value still gives the exact number, such as 12345.
TEST(NoticeBellBadge, CountsAsTheBadgeAndTheAccessibilityValueShowThem)
{
    struct Case {
        qint64 count;
        const char* badge;
        const char* value;
    };
    const Case cases[] = {
        {-3, "", ""},
        {0, "", ""},
        {1, "1", "1"},
        {99, "99", "99"},
        {100, "99+", "100"},
        {12345, "99+", "12345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(NoticeBell::badgeTextFor(c.count), QString::fromLatin1(c.badge));
        EXPECT_EQ(NoticeBell::accessibleValueFor(c.count), QString::fromLatin1(c.value));
    }
}

// Each step moves the two clocks separately and then asks for a refresh; the returned flag and the
// requests that reach the backend must agree.
TEST_F(NoticeBellTest, TheThrottleLetsOneRefreshAMinuteMeasuredOnTheMonotonicClock)
{
    struct Step {
        std::chrono::milliseconds advance;
        std::chrono::milliseconds wallShift; // added to the wall clock
        bool started;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The minute includes its end: a call at 59,999 ms is refused, one at 60,000 ms passes. The
    // third case also shows that a refused call does not start the minute anew, or the call 1 ms
    // later would be refused too.
    const Case cases[] = {
        {"the first one passes", {{0ms, 0ms, true}}},
        {"a second within a minute waits", {{0ms, 0ms, true}, {59'999ms, 0ms, false}}},
        {"exactly a minute later passes", {{0ms, 0ms, true}, {59'999ms, 0ms, false}, {1ms, 0ms, true}}},
        {"a wall clock set back an hour holds nothing", {{0ms, 0ms, true}, {60'000ms, -3'600'000ms, true}}},
        {"a wall clock moved on an hour lets nothing early", {{0ms, 0ms, true}, {1'000ms, 3'600'000ms, false}}},
    };
    auto api = signedInProvider();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the last refresh, so the first step of each case passes whatever the case before
        // it did.
        NoticeBellShared::resetForTesting(clock);
        // Requests add up over the cases, so the expected number starts from those already made.
        int expected = requests("GET", kUnreadCount);
        for (const Step& step : c.steps) {
            clock->inner.advance(step.advance);
            clock->wallShift += step.wallShift;
            EXPECT_EQ(quorval::throttledUnreadNoticeRefresh(api.get()), step.started);
            expected += step.started ? 1 : 0;
        }
        // The refresh only starts the request, which arrives later. The wait lets the expected
        // ones come in, and the exact comparison then catches one too many.
        EXPECT_TRUE(requestsReach("GET", kUnreadCount, expected));
        EXPECT_EQ(requests("GET", kUnreadCount), expected);
    }
}

TEST_F(NoticeBellTest, WithoutAProviderOrSignedOutNothingIsRefreshedAndTheBellLeadsToSignIn)
{
    EXPECT_FALSE(quorval::throttledUnreadNoticeRefresh(nullptr));
    auto api = std::make_unique<ApiProvider>(service());
    EXPECT_FALSE(quorval::throttledUnreadNoticeRefresh(api.get()));
    // A refresh that never started must not use up the minute, or the first one after sign-in
    // could be held back by it.
    EXPECT_FALSE(NoticeBellShared::instance().lastUnreadRefresh.has_value());

    auto bell = bellOn(api.get());
    QStringList locations;
    // The bell only reports where to go; following the location is left to whoever listens.
    QObject::connect(bell.get(), &NoticeBell::navigate, [&](const QString& to) { locations << to; });
    bell->attach(nullptr);
    bell->tap();
    EXPECT_FALSE(bell->hasBadge());
    EXPECT_EQ(locations, QStringList {"/login"});
    EXPECT_FALSE(await(bell->checkNewNotices()));
    EXPECT_TRUE(popups.empty());
}

// Two bells placed together: each asks once after its first frame, then
// their resumes and timers share one request a minute.
TEST_F(NoticeBellTest, BellsPlacedTogetherShareTheThrottle)
{
    auto api = signedInProvider();
    auto first = bellOn(api.get());
    auto second = bellOn(api.get());
    first->attach(nullptr);
    second->attach(nullptr);
    // The request of a first frame is not held by the throttle, so two bells make two.
    ASSERT_TRUE(requestsReach("GET", kUnreadCount, 2));
    // Both bells read the same provider, so the second one's badge can be checked without another
    // wait.
    ASSERT_TRUE(testing_support::waitUntil([&] { return first->unreadCount() == 2; }));
    EXPECT_TRUE(first->hasBadge());
    EXPECT_EQ(second->badgeText(), "2");

    // No time has passed since the first frames asked, so neither resume sends anything: the first
    // frame's request counts for the minute too.
    first->onApplicationStateChanged(Qt::ApplicationActive);
    second->onApplicationStateChanged(Qt::ApplicationActive);
    first->onApplicationStateChanged(Qt::ApplicationInactive);
    // A full minute on, the first resume takes the turn and the second finds it taken, so the
    // total goes from 2 to 3.
    clock->inner.advance(60s);
    first->onApplicationStateChanged(Qt::ApplicationActive);
    second->onApplicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(requestsReach("GET", kUnreadCount, 3));
    // Both timers fire at 5 minutes: one request.
    clock->inner.advance(240s);
    EXPECT_TRUE(requestsReach("GET", kUnreadCount, 4));
    // A disposed bell's timer is gone; the other one's still asks.
    second->dispose();
    // Five more minutes bring the remaining timer round once. One request and not two takes the
    // total to 5.
    clock->inner.advance(300s);
    EXPECT_TRUE(requestsReach("GET", kUnreadCount, 5));
    // A direct load passes by the throttle and is run to its end. The exact total of 6 then shows
    // that requestsReach did not hide an extra request among the five before.
    testing_support::runTask(api->loadUnreadNoticeCount());
    EXPECT_EQ(requests("GET", kUnreadCount), 6);

    QStringList locations;
    QObject::connect(first.get(), &NoticeBell::navigate, [&](const QString& to) { locations << to; });
    first->tap();
    EXPECT_EQ(locations, QStringList {"/notices"});
}

// A check is due when the user is signed in, something is unread, and the count or the list is
// larger than at the build before. A longer list alone is not enough: 0 unread with 3 and then 4
// notices schedules nothing.
TEST_F(NoticeBellTest, ABuildSchedulesACheckOnlyWhenTheCountOrTheListGrows)
{
    struct Build {
        bool signedIn;
        qint64 unread;
        qsizetype notices;
        bool due;
    };
    struct Case {
        const char* name;
        std::vector<Build> builds;
    };
    const Case cases[] = {
        {"the first build with unread notices", {{true, 2, 3, true}}},
        {"the same counts again", {{true, 2, 3, true}, {true, 2, 3, false}}},
        {"a falling count", {{true, 3, 3, true}, {true, 2, 3, false}}},
        {"a growing count", {{true, 1, 3, true}, {true, 2, 3, true}}},
        {"a longer list", {{true, 2, 3, true}, {true, 2, 4, true}}},
        {"nothing unread", {{true, 0, 3, false}, {true, 0, 4, false}}},
        {"a negative count", {{true, -1, 3, false}}},
        {"signed out", {{false, 2, 3, false}}},
        {"unread after none", {{true, 0, 0, false}, {true, 1, 1, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bell remembers the counts of its last build, so each case needs a new one. The
        // counts are passed in directly, so no provider is needed.
        auto bell = bellOn(nullptr);
        int expected = 0;
        for (const Build& build : c.builds) {
            bell->scheduleNewNoticeCheck(nullptr, build.signedIn, build.unread, build.notices);
            expected += build.due ? 1 : 0;
            // The counter only grows, so it is compared after each build; that shows which build
            // scheduled the check.
            EXPECT_EQ(bell->scheduledCheckCount(), expected);
        }
    }
}

TEST_F(NoticeBellTest, TheNewestOfThreeUnseenIsAnnouncedOnceWithTheOthersCounted)
{
    auto api = withThreeUnread();
    auto bell = bellOn(api.get());
    EXPECT_TRUE(await(bell->checkNewNotices()));
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].newest.id, "n-301");
    // Three unseen notices less the one shown leave 2.
    EXPECT_EQ(popups[0].moreCount, 2);
    // An epoch here would mean that the notice's creation time was not read from the answer.
    EXPECT_NE(popups[0].newest.createdAt, quorval::DateTime::epoch());
    // The flag must be released when the popup closes, or no bell could announce anything
    // afterwards.
    EXPECT_FALSE(NoticeBellShared::instance().popupInProgress);

    const QString key = NoticePopupStore::keyFor(api.get());
    EXPECT_EQ(key, NoticePopupStore::baseKey + "." + api->userId());
    // The two notices that were only counted are saved as seen as well, so they do not get a popup
    // of their own at the next check.
    EXPECT_EQ(stored(key), (QStringList {"n-301", "n-302", "n-303"}));

    EXPECT_FALSE(await(bell->checkNewNotices()));
    EXPECT_EQ(popups.size(), 1u);
}

// Unread notices that were all announced may mean that the list held is out of date, so the check
// loads it again, but only once for the same unread count.
TEST_F(NoticeBellTest, SeenNoticesReloadTheListOncePerUnreadCount)
{
    auto api = signedInProvider();
    ASSERT_TRUE(await(api->loadNotices()));
    store(NoticePopupStore::keyFor(api.get()), {"n-301", "n-302"});
    auto bell = bellOn(api.get());
    const int loads = requests("GET", kNotices);

    EXPECT_FALSE(await(bell->checkNewNotices()));
    // The first check reloads for the count of 2. The second finds the same count and leaves the
    // backend alone.
    EXPECT_EQ(requests("GET", kNotices), loads + 1);
    EXPECT_FALSE(await(bell->checkNewNotices()));
    EXPECT_EQ(requests("GET", kNotices), loads + 1);

    // A failed reload is tried again at the next check.
    backend.scriptOnce(
        "GET", QStringLiteral("/v1/notices/unread-count"), fakes::FakeAnswer::success(Json {{"unread_count", 5}}));
    // A count of 5 differs from the 2 already reloaded for, so the next check may load again.
    ASSERT_TRUE(await(api->loadUnreadNoticeCount()));
    backend.scriptOnce("GET", kNotices, fakes::FakeAnswer::envelope(500, "Database unavailable"));
    EXPECT_FALSE(await(bell->checkNewNotices()));
    // The request was made but failed, so 5 is not noted as done. The next check repeats it, and
    // only after that success do the checks go quiet.
    EXPECT_EQ(requests("GET", kNotices), loads + 2);
    backend.scriptOnce(
        "GET", kNotices, fakes::FakeAnswer::success(Json {{"notices", Json::array()}, {"unread_count", 5}}));
    EXPECT_FALSE(await(bell->checkNewNotices()));
    EXPECT_EQ(requests("GET", kNotices), loads + 3);
    EXPECT_FALSE(await(bell->checkNewNotices()));
    EXPECT_EQ(requests("GET", kNotices), loads + 3);
    EXPECT_TRUE(popups.empty());
}

// The list is cut from the front, where the oldest ids are: 200 old ones and 2 new ones make 202,
// so old-1 and old-2 go and old-3 comes first.
TEST_F(NoticeBellTest, TheStoredListKeepsTheNewest200)
{
    auto api = signedInProvider();
    ASSERT_TRUE(await(api->loadNotices()));
    QStringList old;
    for (int i = 1; i <= 200; ++i)
        old << QStringLiteral("old-%1").arg(i);
    const QString key = NoticePopupStore::keyFor(api.get());
    store(key, old);
    ASSERT_EQ(stored(key).size(), 200);

    auto bell = bellOn(api.get());
    EXPECT_TRUE(await(bell->checkNewNotices()));
    const QStringList after = stored(key);
    ASSERT_EQ(after.size(), 200);
    EXPECT_EQ(after.front(), "old-3");
    EXPECT_EQ(after.mid(198), (QStringList {"n-301", "n-302"}));
    // One id over the limit drops exactly one: of 201, old-1 goes.
    EXPECT_EQ(NoticePopupStore::newest(old + QStringList {"x"}).front(), "old-2");
}

// The key ends in the uuid, else in the id as text, be it a number or a string. With neither, or
// with an empty uuid, it is the base key without a dot.
TEST_F(NoticeBellTest, EachUserHasAListOfTheirOwn)
{
    struct Case {
        const char* name;
        Json user;
        QString key;
    };
    const QString base = NoticePopupStore::baseKey;
    const Case cases[] = {
        {"uuid first", Json {{"id", 7}, {"uuid", "u-7"}}, base + ".u-7"},
        {"a numeric id", Json {{"id", 7}}, base + ".7"},
        {"a text id", Json {{"id", "acc-7"}}, base + ".acc-7"},
        {"neither", Json {{"email", "someone@quorval.test"}}, base},
        {"an empty uuid", Json {{"uuid", ""}}, base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signInAs(c.user);
        ApiProvider api(service());
        EXPECT_EQ(NoticePopupStore::keyFor(&api), c.key);
    }
    EXPECT_EQ(NoticePopupStore::keyFor(nullptr), base);

    // What the demo user was shown does not hold for another user.
    auto demo = withThreeUnread();
    auto bell = bellOn(demo.get());
    EXPECT_TRUE(await(bell->checkNewNotices()));
    demo.reset();
    bell.reset();
    catalogue.accountByEmail(fakes::FakeCatalogue::kAdminEmail)->readNotices.clear();
    auto other = signedInProvider(fakes::FakeCatalogue::kAdminEmail);
    // The check works on the list the provider holds, so it is loaded first.
    ASSERT_TRUE(await(other->loadNotices()));
    auto otherBell = bellOn(other.get());
    EXPECT_TRUE(await(otherBell->checkNewNotices()));
    // One popup for each user: the ids saved under the demo user's key did not silence the
    // other's.
    EXPECT_EQ(popups.size(), 2u);
}

TEST_F(NoticeBellTest, AStoreThatCannotBeOpenedIsReplacedByMemory)
{
    // Only the popup store's own lookup fails. The stored() helper still reads the real shared
    // store, which is how the test can show that nothing was written there.
    NoticePopupStore::setStoreLookupForTesting([] { return nullptr; });
    auto api = signedInProvider();
    ASSERT_TRUE(await(api->loadNotices()));
    auto bell = bellOn(api.get());
    EXPECT_TRUE(await(bell->checkNewNotices()));
    const QString key = NoticePopupStore::keyFor(api.get());
    EXPECT_EQ(NoticePopupStore::memoryFor(key), (QStringList {"n-301", "n-302"}));
    EXPECT_TRUE(stored(key).isEmpty());
    // The second check has to find the ids in memory, or the same notice would be announced again.
    EXPECT_FALSE(await(bell->checkNewNotices()));
    EXPECT_EQ(popups.size(), 1u);
}

// A disk that takes no write: the ids announced are kept in memory for the
// rest of the run, so the bell of each tab the user switches to stays quiet.
TEST_F(NoticeBellTest, OnAFullDiskANoticeIsAnnouncedOnceAcrossTabSwitches)
{
    testing_support::FullDisk disk;
    // Opened again, now through the full disk.
    quorval::KeyValueStore::resetSharedForTesting();
    // The store itself opens here, unlike in the test before; only its writes fail. That is why
    // the refusal is switched on after the opening.
    ASSERT_NE(quorval::KeyValueStore::shared().store, nullptr);
    disk.refuseEveryWrite();
    auto api = signedInProvider();
    ASSERT_TRUE(await(api->loadNotices()));
    for (const char* tab : {"dashboard", "shop", "profile", "dashboard"}) {
        SCOPED_TRACE(tab);
        // A new bell for each tab carries nothing over from the last, so what keeps it quiet must
        // lie outside the bell.
        auto bell = bellOn(api.get());
        await(bell->checkNewNotices());
    }
    // Shows that the saves really met the full disk. Without it the test would also pass on a
    // store that simply worked.
    EXPECT_GT(disk.refusedWrites(), 0);
    EXPECT_EQ(popups.size(), 1u);
}

TEST_F(NoticeBellTest, ACheckWaitsForNoOtherAndEndsWithoutUnreadNotices)
{
    auto api = signedInProvider();
    ASSERT_TRUE(await(api->loadNotices()));
    auto bell = bellOn(api.get());
    // Stands for another bell's popup being open. The check gives up with false and does not wait
    // for the flag, so no second popup is queued.
    NoticeBellShared::instance().popupInProgress = true;
    EXPECT_FALSE(await(bell->checkNewNotices()));
    // Released again, or the checks below would end because of the flag and not for the reason
    // they test.
    NoticeBellShared::instance().popupInProgress = false;

    ASSERT_TRUE(await(api->markAllNoticesRead()));
    EXPECT_FALSE(await(bell->checkNewNotices()));
    bell->dispose();
    EXPECT_FALSE(await(bell->checkNewNotices()));
    EXPECT_TRUE(popups.empty());
}

TEST_F(NoticeBellTest, ViewAllLeadsToTheNotices)
{
    auto api = signedInProvider();
    ASSERT_TRUE(await(api->loadNotices()));
    auto bell = bellOn(api.get());
    QStringList locations;
    QObject::connect(bell.get(), &NoticeBell::navigate, [&](const QString& to) { locations << to; });
    // Set before the check, since the recorded popup hands it back at once. The bell compares the
    // result after the popup closes and only then navigates.
    popupAnswer = NoticeBell::viewAllResult;
    EXPECT_TRUE(await(bell->checkNewNotices()));
    EXPECT_EQ(locations, QStringList {"/notices"});
}

// A new process: the badge asks the backend again, and the popup keeps
// quiet about what it announced before.
TEST_F(NoticeBellTest, AfterARestartTheBadgeIsTheBackendsAndNothingIsAnnouncedAgain)
{
    {
        auto api = signedInProvider();
        ASSERT_TRUE(await(api->loadNotices()));
        auto bell = bellOn(api.get());
        EXPECT_TRUE(await(bell->checkNewNotices()));
    }
    // The store is opened anew, so the ids that keep the popup quiet must have been saved and not
    // merely held by the old store object.
    quorval::KeyValueStore::resetSharedForTesting();
    NoticeBellShared::resetForTesting(clock);

    auto api = signedInProvider();
    auto bell = bellOn(api.get());
    // The count is not kept over a restart: it is 0 until the request of the first frame is
    // answered.
    EXPECT_EQ(bell->unreadCount(), 0);
    bell->attach(nullptr);
    ASSERT_TRUE(testing_support::waitUntil([&] { return bell->unreadCount() == 2; }));
    EXPECT_EQ(bell->badgeText(), "2");
    EXPECT_FALSE(await(bell->checkNewNotices()));
    EXPECT_EQ(popups.size(), 1u);
}

TEST(NoticeTimeText, TheTimeOfDayFollowsTheSystemsClockFormInTheActiveLanguage)
{
    struct Case {
        const char* locale;
        bool uses24Hour;
        QTime time;
        const char* text;
    };
    // The system's 24-hour setting wins over the locale, so "en" gives 15:07. Without it the
    // locale decides: "en" gives 3:07 PM and "de" stays at 15:07.
    const Case cases[] = {
        {"en", true, QTime(15, 7), "15:07"},
        {"en", false, QTime(15, 7), "3:07\u202FPM"},
        {"de", false, QTime(15, 7), "15:07"},
        {"en", true, QTime(0, 5), "00:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + (c.uses24Hour ? " 24h" : " own"));
        const QString text
            = quorval::NoticeTime::formatNoticeTime(c.time, quorval::NoticeTime::localeFor(c.locale), c.uses24Hour);
        // The narrow no-break space before the day period is the data's
        // choice; either space reads the same.
        QString normalised = text;
        // Both sides are changed the same way, so the comparison holds whichever space the locale
        // data uses.
        normalised.replace(QChar(0x202F), QChar(' '));
        QString expected = QString::fromUtf8(c.text);
        expected.replace(QChar(0x202F), QChar(' '));
        EXPECT_EQ(normalised, expected);
    }
    // This override holds for the whole process and not just for this test, so the last line sets
    // it back to none.
    quorval::NoticeTime::setSystemUses24HourForTesting(true);
    quorval::DateTime local;
    // Marked as local time already, so 08:30 is printed as it stands, whatever time zone the
    // machine is in.
    local.utc = false;
    local.time
        = std::chrono::sys_days(std::chrono::year(2026) / 3 / 9) + std::chrono::hours(8) + std::chrono::minutes(30);
    const QString line = quorval::NoticeTime::timestampLine(local, quorval::NoticeTime::localeFor("en"));
    // Only the year and the ending are compared, because the order and words of the date come from
    // the locale data.
    EXPECT_TRUE(line.contains("2026")) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral(" \u00B7 08:30"))) << line.toStdString();
    EXPECT_EQ(quorval::NoticeTime::localeFor("zh").script(), QLocale::TraditionalChineseScript);
    quorval::NoticeTime::setSystemUses24HourForTesting(std::nullopt);
}

// The reload of a check runs into a sign-out and another account's sign-in:
// the next account's list is not announced by the first account's check,
// and nothing is saved under the first account's key.
TEST_F(NoticeBellTest, AReloadThatEndsInAnotherSessionSavesNothingUnderTheFirstAccountsKey)
{
    auto api = withThreeUnread();
    const QString firstKey = NoticePopupStore::keyFor(api.get());
    const QStringList seenByTheFirst {"n-301", "n-302", "n-303"};
    // With all three unread notices already seen, the check has nothing to announce and goes on to
    // the reload this test needs.
    store(firstKey, seenByTheFirst);
    auto bell = bellOn(api.get());
    const int loads = requests("GET", kNotices);
    Json all = Json::array();
    for (const Json& notice : catalogue.notices)
        all.push_back(notice);
    // The first account's reload is answered late; the next account's list
    // holds a notice the first one never saw.
    backend.scriptOnce("GET", kNotices,
        fakes::FakeAnswer::success(Json {{"notices", all}, {"unread_count", 3}})
            .after(std::chrono::milliseconds(1000)));
    const Json fresh {{"id", "n-900"}, {"title", "Only for the next account"}, {"content", "Shown to it alone."},
        {"status", "published"}, {"created_at", "2026-02-28T09:00:00Z"}, {"updated_at", "2026-02-28T09:00:00Z"}};
    backend.scriptOnce(
        "GET", kNotices, fakes::FakeAnswer::success(Json {{"notices", Json::array({fresh})}, {"unread_count", 1}}));

    // Started but not awaited, so the session can change while its reload is on the way.
    auto check = bell->checkNewNotices();
    // Scripted answers are used up in order. The check's request must have arrived before the next
    // account loads, or that load would take the late answer meant for the check.
    ASSERT_TRUE(requestsReach("GET", kNotices, loads + 1));
    await(service().logout(true));
    signInAccount("noor@quorval.test");
    ASSERT_TRUE(await(api->loadNotices()));
    // The same provider now holds only n-900, a notice missing from the first account's saved ids.
    // A check that went on from here would announce it.
    ASSERT_EQ(api->notices().size(), 1u);

    EXPECT_FALSE(await(std::move(check)));
    EXPECT_TRUE(popups.empty());
    // Had the check gone on under the key it began with, n-900 would now stand in the first
    // account's list.
    EXPECT_EQ(stored(firstKey), seenByTheFirst);
}
