// The profile tab, the account page with its deletion view, the devices
// screen and the rating dialog: their display rules as tables, and their
// states over the real provider and the fake catalogue.

#include "screen_test_support.h"

#include "account/account_display.h"
#include "account/account_screen.h"
#include "account/devices_screen.h"
#include "account/profile_screen.h"
#include "account/rating_dialog.h"
#include "core/services/url_launcher.h"
#include "support/list_view_checks.h"
#include "ui/views/text_masks.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

using namespace screen_testing;
using quorval::AccountScreen;
using quorval::DevicesScreen;
using quorval::ProfileScreen;
using quorval::RatingDialog;

// --- The display rules ---------------------------------------------------------

TEST(AccountDisplayTest, PlatformLabelComparesTheWholeText)
{
    // Case plays no part, but the whole text must match: "DESKTOP" gets the label passed in for
    // desktops, while "Windows 11 Pro" is more than "windows" and comes back as it was sent. An
    // empty name stays empty.
    const struct {
        const char* system;
        const char* label;
    } cases[] = {
        {"mobile", "Mobile"},
        {"DESKTOP", "Desktop"},
        {"ios", "iOS"},
        {"Android", "Android"},
        {"windows", "Windows"},
        {"MAC", "macOS"},
        {"macos", "macOS"},
        {"linux", "Linux"},
        {"Windows 11 Pro", "Windows 11 Pro"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quorval::devicePlatformLabel(
                      QString::fromUtf8(c.system), QStringLiteral("Mobile"), QStringLiteral("Desktop")),
            QString::fromUtf8(c.label))
            << c.system;
}

// Unlike the label, the icon is chosen by a word found anywhere in the name, so "Windows 11 Pro"
// gets the same glyph as other names with "windows" in them. "MAC" does not contain "macos" and
// falls to the default glyph, the one an empty name gets, although the label table turns it into
// "macOS".
TEST(AccountDisplayTest, PlatformIconTakesTheFirstContainedWord)
{
    const struct {
        const char* system;
        int codePoint;
        // Tells the caller which of two fonts' glyphs to draw; in these rows only Android needs
        // the brand one, so a code point checked without this flag would prove too little.
        bool brand;
    } cases[] = {
        {"iOS 17", 0xF3CF, false},
        {"Android 14", 0xF17B, true},
        {"macOS 14", 0xF109, false},
        {"Windows 11 Pro", 0xF390, false},
        {"linux", 0xF390, false},
        {"MAC", 0xF3CD, false},
        {"", 0xF3CD, false},
    };
    for (const auto& c : cases) {
        const auto glyph = quorval::devicePlatformIcon(QString::fromUtf8(c.system));
        EXPECT_EQ(glyph.codePoint, c.codePoint) << c.system;
        EXPECT_EQ(glyph.brand, c.brand) << c.system;
    }
}

TEST(AccountDisplayTest, MemberCardStatusAndDates)
{
    // The two inputs answer different questions. A membership that is present is judged by its own
    // status, and a status the card has no name for, such as "paused" or a missing one, counts as
    // expired. The refresh flag decides only when there is no membership at all: blank while the
    // answer is awaited, "Expired" once nothing is on its way.
    const struct {
        std::optional<Json> membership;
        bool refreshing;
        const char* status;
    } cases[] = {
        {Json {{"status", "active"}}, false, "Member"},
        {Json {{"status", "trial"}}, true, "Trial"},
        {Json {{"status", "paused"}}, false, "Expired"},
        {Json::object(), false, "Expired"},
        // Never had one: nothing ran out, so no badge.
        {Json {{"status", "inactive"}, {"expired_at", ""}}, false, ""},
        {Json {{"status", "Inactive"}}, false, ""},
        {Json {{"status", "inactive"}, {"expired_at", "2026-03-05T23:30:00Z"}}, false, "Expired"},
        {Json {{"status", "expired"}, {"expired_at", ""}}, false, "Expired"},
        {std::nullopt, false, "Expired"},
        {std::nullopt, true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quorval::memberCardStatus(c.membership, c.refreshing), QString::fromUtf8(c.status)) << c.status;

    // Only the day of the timestamp is kept: "2025-06-30T08:00:00Z" becomes "2025-06-30", and a
    // text that is already a bare day passes unchanged.
    EXPECT_EQ(
        quorval::memberCardRegistrationDate(QStringLiteral("2025-06-30T08:00:00Z")), QStringLiteral("2025-06-30"));
    EXPECT_EQ(quorval::memberCardRegistrationDate(QStringLiteral("2025-06-30")), QStringLiteral("2025-06-30"));
    // The member card always has a date to print, so an empty and a missing value both give the
    // fixed 2024-01-01. The account page has no such fallback and leaves the text empty, which is
    // why the two functions are checked side by side.
    EXPECT_EQ(quorval::memberCardRegistrationDate(QString()), QStringLiteral("2024-01-01"));
    EXPECT_EQ(quorval::memberCardRegistrationDate(std::nullopt), QStringLiteral("2024-01-01"));
    EXPECT_EQ(quorval::accountRegistrationDate(std::nullopt), QString());
    EXPECT_EQ(quorval::accountRegistrationDate(QStringLiteral("2025-06-30T08:00:00Z")), QStringLiteral("2025-06-30"));

    EXPECT_TRUE(quorval::isMembershipActive(Json {{"status", "active"}}));
    // A trial has its own badge on the member card, yet it does not count as an active membership
    // here. Code that needs "active or trial" must not rely on this function alone.
    EXPECT_FALSE(quorval::isMembershipActive(Json {{"status", "trial"}}));
    EXPECT_FALSE(quorval::isMembershipActive(Json::object()));
    EXPECT_FALSE(quorval::isMembershipActive(std::nullopt));
}

TEST(AccountDisplayTest, LanguageCardNamesTheLanguageOrTheSystem)
{
    // The code has to match a supported one in full. "en_GB" is not shortened to "en"; like
    // "system" and the empty code it gets the name passed in for the system language.
    const struct {
        const char* code;
        const char* name;
    } cases[] = {
        {"en", "English"},
        {"zh_SG", "简体中文(新加坡)"},
        {"ja", "日本語"},
        {"en_GB", "System"},
        {"system", "System"},
        {"", "System"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            quorval::languageCardName(QString::fromUtf8(c.code), QStringLiteral("System")), QString::fromUtf8(c.name))
            << c.code;
}

TEST(AccountDisplayTest, OnlyTheServiceCanCallADeletionCodeWrong)
{
    // The error text is all there is to go by. Texts that speak of a code or of verification count
    // as a rejection, whatever their case; "Invalid response format from server" shows that
    // "invalid" alone is not enough, since that failure is the client's own and says nothing about
    // what the user typed.
    const struct {
        const char* error;
        bool rejected;
    } cases[] = {
        {"Invalid verification code", true},
        {"CODE expired", true},
        {"Verification failed", true},
        {"Wrong password", false},
        {"", false},
        {"Invalid response format from server", false},
        {"Network error: connection refused", false},
        {"Request timeout", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quorval::isRejectedDeletionCode(QString::fromUtf8(c.error)), c.rejected) << c.error;
}

// --- The profile tab -------------------------------------------------------------

class ProfileScreenTest : public ScreenFixture {
protected:
    // Filled by the hooks below in place of the clipboard and the browser, so a test can check
    // both the text and how often it was handed over.
    QStringList copied;
    QStringList opened;
    // Read through a hook at the time of the call, so a test can change it after the screen has
    // been built.
    QString website = QStringLiteral("https://quorval.example/");

    // Starts from the fixture's common dependencies and replaces the hooks that the profile tab
    // needs. The lambdas hold a pointer to this fixture, so a screen built from them must not
    // outlive the test.
    quorval::AccountScreenDependencies profileDependencies()
    {
        auto deps = dependencies();
        deps.findSettings = [this] { return settings.get(); };
        deps.copyText = [this](const QString& text) { copied << text; };
        // The address is taken by value because this is a coroutine: its frame then owns the copy,
        // whatever becomes of the caller's argument. Nothing is opened; the address is recorded
        // and the real rule for web addresses gives the result.
        deps.openUrl = [this](QUrl url) -> QCoro::Task<bool> {
            opened << url.toString();
            co_return quorval::isOpenableWebAddress(url);
        };
        deps.websiteAddress = [this] { return website; };
        // The action button, its callback and the display time are dropped. The text is recorded
        // like a plain info message, so lastShown() and lastKind() see it too.
        deps.showInfoWithAction = [this](QQuickItem*, const QString& text, std::chrono::milliseconds, const QString&,
                                      std::function<void()>) {
            shown.push_back({AccountMessageKind::info, text});
        };
        return deps;
    }
};

TEST_F(ProfileScreenTest, EachKindOfVisitorSeesItsCard)
{
    {
        // Switched off before the dependencies are made and back on before the second screen,
        // which needs the provider. The inner block ends the first screen before the other one is
        // built.
        withProvider = false;
        ProfileScreen screen(profileDependencies());
        EXPECT_EQ(screen.visitor(), QStringLiteral("none"));
        withProvider = true;
    }
    ProfileScreen screen(profileDependencies());
    EXPECT_EQ(screen.visitor(), QStringLiteral("signedOut"));
    // The screen built while signed out is kept on purpose: it has to follow the provider from
    // "signedOut" to "member" without being made anew.
    ASSERT_TRUE(loginDemo());
    EXPECT_EQ(screen.visitor(), QStringLiteral("member"));
    EXPECT_EQ(screen.identifier(), QString::fromLatin1(FakeCatalogue::kDemoEmail));
    EXPECT_EQ(screen.maskedUserId(), quorval::maskIdentifier(screen.userId()));
    EXPECT_FALSE(screen.statusText().isEmpty());
    // The card displays the masked identifier, but copying has to hand over the full one, since a
    // masked one would be of no use to whoever it is pasted to.
    screen.copyUserId();
    EXPECT_EQ(copied, QStringList {screen.userId()});
}

// Right after a sign-in the account's membership is not known until its
// answer: the card shows no badge, not "Expired", until the refresh ends.
TEST_F(ProfileScreenTest, AMembershipNotKnownYetAfterASignInShowsNoExpiredBadge)
{
    ProfileScreen screen(profileDependencies());
    // The account's data, the membership among it, is slow to come.
    backend.script("GET", QStringLiteral("/v1/member"), fakes::FakeAnswer::hang());
    // The task starts running at once and is kept in a variable instead of being awaited, because
    // the checks below look at the state in the middle of the sign-in.
    auto signingIn
        = api->login(QString::fromLatin1(FakeCatalogue::kDemoEmail), QString::fromLatin1(FakeCatalogue::kDemoPassword));
    // Both conditions are needed. Being signed in shows that the session exists, and the counted
    // request shows that the membership has been asked for and not answered, which is the moment
    // under test.
    ASSERT_TRUE(testing_support::waitUntil([&] { return api->isLoggedIn() && requests("GET", "/v1/member") > 0; }));
    EXPECT_TRUE(api->isMembershipUnknown());
    EXPECT_EQ(screen.statusText(), QString());
    // The script goes first, then the connections. The other way round, a repeated request could
    // meet the hanging answer again and the membership would stay unknown until the wait below ran
    // out.
    backend.clearScripts();
    backend.dropConnections();
    EXPECT_TRUE(testing_support::runTask(std::move(signingIn), std::chrono::seconds(20)).has_value());
    // The refresh follows the sign-in's outcome and ends on its own.
    EXPECT_TRUE(testing_support::waitUntil([&] { return !api->isMembershipUnknown(); }, std::chrono::seconds(20)));
    EXPECT_EQ(screen.statusText(), QStringLiteral("Member"));
}

TEST_F(ProfileScreenTest, TheGuideFollowsTheRouteAndStopsAtTheSignInTap)
{
    ProfileScreen screen(profileDependencies());
    EXPECT_FALSE(screen.guideRunning());
    screen.setShowLoginGuide(true);
    EXPECT_TRUE(screen.guideRunning());
    // Tapping the sign-in entry does two things: it ends the guide and pushes the sign-in route.
    screen.openSignIn();
    EXPECT_FALSE(screen.guideRunning());
    EXPECT_EQ(navigations, QStringList {QStringLiteral("push /login")});
    // The value was already true, so this is no change and the stopped guide stays stopped. A
    // route that merely repeats its flag must not bring the guide back after the user has acted on
    // it.
    screen.setShowLoginGuide(true);
    EXPECT_FALSE(screen.guideRunning());
    // Only the step from false to true starts the guide again, so the flag has to be dropped
    // first.
    screen.setShowLoginGuide(false);
    screen.setShowLoginGuide(true);
    EXPECT_TRUE(screen.guideRunning());
}

TEST_F(ProfileScreenTest, FiveTapsUnlockTheServiceLogAndASixthShowsItAgain)
{
    ProfileScreen screen(profileDependencies());
    // Four taps are one short of the limit and must leave no trace, neither a message nor an
    // opened section.
    for (int i = 0; i < 4; ++i)
        screen.onVersionTap();
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(screen.aboutExpanded());
    screen.onVersionTap();
    EXPECT_EQ(lastShown(), en->developerModeActivated());
    EXPECT_TRUE(screen.aboutExpanded());
    // The fifth and the sixth tap show the same text. Without emptying the list, the last check
    // would pass on the message left by the fifth.
    shown.clear();
    screen.onVersionTap();
    EXPECT_EQ(lastShown(), en->developerModeActivated());
}

TEST_F(ProfileScreenTest, AMemberLogsOutThroughTheBackendAndLandsOnTheProfile)
{
    ASSERT_TRUE(loginDemo());
    ProfileScreen screen(profileDependencies());
    QSignalSpy dialog(&screen, &ProfileScreen::logoutDialogRequested);
    // The second tap comes while the first request for the dialog is still open and must not ask
    // for another, so the spy counts one signal for two taps.
    screen.tapLogout();
    screen.tapLogout();
    ASSERT_EQ(dialog.size(), 1);
    EXPECT_FALSE(dialog.front().front().toBool());
    awaitVoid(screen.runConfirmLogout(), std::chrono::seconds(20));
    EXPECT_FALSE(api->isLoggedIn());
    // Time here is the fixture's clock, which moves only when told to. The step of 100 ms lets
    // what the screen put off after the logout run before the message and the route are read.
    clock->advance(std::chrono::milliseconds(100));
    EXPECT_EQ(lastShown(), en->loggedOutSuccessfully());
    EXPECT_EQ(navigations.back(), QStringLiteral("go /profile"));
}

TEST_F(ProfileScreenTest, TheSupportRowWarnsASignedOutVisitor)
{
    ProfileScreen screen(profileDependencies());
    // Signed out, the row shows a warning and goes to the profile with the guide switched on in
    // the route. Signed in, it pushes the support page instead, so the profile stays beneath it.
    screen.openSupport();
    EXPECT_EQ(lastKind(), AccountMessageKind::warning);
    EXPECT_EQ(navigations, QStringList {QStringLiteral("go /profile?showLoginGuide=true")});
    ASSERT_TRUE(loginDemo());
    screen.openSupport();
    EXPECT_EQ(navigations.back(), QStringLiteral("push /support"));
}

TEST_F(ProfileScreenTest, TheWebsiteOpensOnlyWhenConfigured)
{
    ProfileScreen screen(profileDependencies());
    awaitVoid(screen.runOpenWebsite());
    EXPECT_EQ(opened, QStringList {website});
    // The same screen is used, so this also shows that the address is read on each call. The count
    // stays at 1 because the screen turns this address down before it reaches the opening hook,
    // which would have recorded it.
    website = QStringLiteral("https://quorval.example.invalid/");
    awaitVoid(screen.runOpenWebsite());
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(lastShown(), ProfileScreen::notConfiguredMessage);
}

TEST_F(ProfileScreenTest, ASignedOutRefreshChecksAndFetchesOnly)
{
    ProfileScreen screen(profileDependencies());
    // Forgets what was requested up to here, so the zero counts below speak of this refresh alone.
    backend.clearRequests();
    awaitVoid(screen.runRefresh(), std::chrono::seconds(20));
    EXPECT_EQ(requests("GET", "/v1/device"), 0);
    EXPECT_EQ(requests("GET", "/v1/member"), 0);
}

TEST_F(ProfileScreenTest, ThemeAndLanguageGoThroughTheSettings)
{
    ProfileScreen screen(profileDependencies());
    // Compared with the starting value and not with a fixed one, so the test holds whichever theme
    // the settings begin with.
    const bool dark = screen.darkMode();
    screen.onThemeTap();
    EXPECT_NE(screen.darkMode(), dark);
    // The sheet is closed by a signal from the screen, so the spy must be in place before the
    // language is chosen; exactly one request to close is expected.
    QSignalSpy closed(&screen, &ProfileScreen::languageSheetCloseRequested);
    awaitVoid(screen.runSelectLanguage(QStringLiteral("zh_SG")));
    EXPECT_EQ(screen.languageName(), QString::fromUtf8("简体中文(新加坡)"));
    EXPECT_EQ(closed.size(), 1);
}

// --- The devices screen ------------------------------------------------------------

TEST_F(ScreenFixture, DevicesListCountRemoveAndRefusal)
{
    ASSERT_TRUE(loginDemo());
    DevicesScreen screen(dependencies());
    awaitVoid(screen.runRefresh(), std::chrono::seconds(20));
    const QVariantList devices = screen.devices()->rows();
    // The test removes one device and then tries the current one, so it needs at least two.
    ASSERT_GE(devices.size(), 2);
    // The used and allowed numbers are joined by a spaced slash: three devices under a limit of
    // five would read "3 / 5". Both are taken from the running state, so the catalogue's device
    // list may grow without a change here.
    EXPECT_EQ(screen.countText(),
        QString::number(devices.size()) + QStringLiteral(" / ") + QString::number(api->deviceLimit()));

    // A device without a serial cannot be named in a request, so the screen answers with its own
    // message.
    screen.removeDevice({{QStringLiteral("serial"), QString()}});
    EXPECT_EQ(lastShown(), DevicesScreen::missingSerialMessage);

    QString other;
    QString current;
    // Picks the current device and the first of the others by the flag in the rows, not by
    // position, since the order of the list is not what is tested here.
    for (const QVariant& entry : devices) {
        const QVariantMap device = entry.toMap();
        if (device.value(QStringLiteral("is_current")).toBool())
            current = device.value(QStringLiteral("serial")).toString();
        else if (other.isEmpty())
            other = device.value(QStringLiteral("serial")).toString();
    }
    ASSERT_FALSE(other.isEmpty());
    // The device signed in with is the list's current one.
    ASSERT_FALSE(current.isEmpty());
    awaitVoid(screen.runRemove(other), std::chrono::seconds(20));
    EXPECT_EQ(lastShown(), en->deviceRemovedSuccessfully());
    EXPECT_EQ(screen.devices()->count(), devices.size() - 1);

    // The path is the route's pattern, so removals of whatever serial are counted together. The
    // number is taken after the successful removal, and the refusal must leave it as it is.
    const int removals = backend.requestCount("DELETE", QStringLiteral("/v1/device/{serial}"));
    awaitVoid(screen.runRemove(current), std::chrono::seconds(20));
    EXPECT_EQ(lastKind(), AccountMessageKind::error);
    EXPECT_TRUE(screen.hasError());
    // Refused here, without a request, and still listed.
    EXPECT_EQ(backend.requestCount("DELETE", QStringLiteral("/v1/device/{serial}")), removals);
    EXPECT_EQ(screen.devices()->count(), devices.size() - 1);
}

// Each change of the account's devices reaches the list as the one row it
// touches; a refresh that changes nothing, or a change elsewhere in the
// provider, tells the list's views nothing.
TEST_F(ScreenFixture, TheDevicesListTellsItsViewsOnlyTheDeviceThatChanged)
{
    ASSERT_TRUE(loginDemo());
    DevicesScreen screen(dependencies());
    // Checks the model's contract on every signal it sends and aborts on a breach, for instance
    // rows that change without being announced.
    QAbstractItemModelTester tester(screen.devices(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    screen.start();
    awaitVoid(screen.runRefresh(), std::chrono::seconds(20));
    // A load still under way could announce changes later and have them counted against the first
    // case.
    ASSERT_TRUE(testing_support::waitUntil([this] { return !api->isLoading(); }));
    ASSERT_GE(screen.devices()->count(), 3);
    // This is the service's side of the list, not the screen's. A change made here reaches the
    // screen only with the next refresh, which is why the renamed and the added device ask for
    // one.
    auto& devices = catalogue.accountByEmail(FakeCatalogue::kDemoEmail)->devices;
    // Finds a row by its serial, because names change in this test and rows move when a device is
    // added or removed. Gives -1 when the serial is not listed.
    const auto rowOf = [&](const char* serial) {
        const QVariantList rows = screen.devices()->rows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].toMap().value(QStringLiteral("serial")).toString() == QLatin1String(serial))
                return i;
        return -1;
    };

    // The cases run in order on one screen and build on each other: the tablet added in the fourth
    // is still listed when the laptop is removed in the fifth. Moving a case can therefore change
    // the rows of those after it.
    const struct {
        const char* name;
        std::function<void()> change;
        // The device the views hear of, and how: "insert", "change", "remove".
        const char* serial;
        const char* told;
        // False where the change reaches the provider by itself: the bare signal, and the removal,
        // which goes through the screen. A refresh there would blur which step caused an
        // announcement.
        bool refresh;
    } cases[] = {
        {"a refresh that changes nothing", [] {}, nullptr, nullptr, true},
        {"another change of the provider", [&] { Q_EMIT api->changed(); }, nullptr, nullptr, false},
        {"a device renamed", [&] { devices.front().name = "Office PC upstairs"; }, "demo-serial-office", "change",
            true},
        {"a device added",
            [&] {
                devices.push_back({990, "Tablet", "demo-serial-tablet", "mobile", "192.0.2.14",
                    QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc()});
            },
            "demo-serial-tablet", "insert", true},
        {"a device removed here",
            [&] { awaitVoid(screen.runRemove(QStringLiteral("demo-serial-laptop")), std::chrono::seconds(20)); },
            "demo-serial-laptop", "remove", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A removed device can no longer be found afterwards, so its row is noted before the
        // change. An added one has no row yet and gives -1 here, which is why inserts look the row
        // up again later.
        const int before = c.serial ? rowOf(c.serial) : -1;
        // Made anew for each case, just before the change, so it holds only what this one change
        // announced.
        testing_support::ModelAnnouncements told(screen.devices());
        c.change();
        if (c.refresh)
            awaitVoid(screen.runRefresh(), std::chrono::seconds(20));
        ASSERT_TRUE(testing_support::waitUntil([this] { return !api->isLoading(); }));
        std::vector<std::string> expected;
        if (c.serial) {
            const int row = std::string(c.told) == "insert" ? rowOf(c.serial) : before;
            ASSERT_GE(row, 0);
            // The recorder writes the kind and the first and last row, so a change to row 2 reads
            // "change 2-2". Equal ends mean a single row; a full reset or a wider range would not
            // match. Cases without a serial expect an empty list.
            expected.push_back(std::string(c.told) + " " + std::to_string(row) + "-" + std::to_string(row));
        }
        EXPECT_EQ(told.seen, expected);
        EXPECT_EQ(screen.devices()->count(), static_cast<int>(api->devices().size()));
        // The rows kept from earlier builds are those a new screen makes.
        DevicesScreen fresh(dependencies());
        // The new screen is not refreshed; the signal has it build its rows from what the provider
        // holds now. Rows updated piece by piece must equal rows built in one go, or an update has
        // left something stale.
        Q_EMIT fresh.shownChanged();
        EXPECT_EQ(screen.devices()->rows(), fresh.devices()->rows());
    }
}

// A listed device other than the one signed in with; empty when none.
QVariantMap deviceOtherThanThis(const DevicesScreen& screen)
{
    // Takes the first match in list order. Callers check for an empty map before using it, since a
    // map without a serial would only lead to the missing-serial message.
    for (const QVariant& entry : screen.devices()->rows())
        if (!entry.toMap().value(QStringLiteral("is_current")).toBool())
            return entry.toMap();
    return {};
}

// A removal held past the limit: the screen says the outcome is not known
// yet, stays busy, sends nothing on a second press and tells the late answer.
TEST_F(ScreenFixture, ARemovalPastTheLimitWaitsForItsOwnAnswer)
{
    const struct {
        const char* name;
        // Without a value nothing is scripted, and the fake catalogue carries out the removal
        // itself once the request is let go.
        std::optional<provider_testing::FakeAnswer> answer;
        QString said;
    } cases[] = {
        {"refused late", provider_testing::FakeAnswer::envelope(500, "Database down"), QStringLiteral("Database down")},
        {"removed late", std::nullopt, en->deviceRemovedSuccessfully()},
    };
    const QString path = QStringLiteral("/v1/device/{serial}");
    ASSERT_TRUE(loginDemo());
    // The limit runs out at 600 ms; the held request waits on.
    timing->scale[quorval::ApiWait::attemptLimit] = 1.0;
    // A factor of 0.02 that gives 600 ms means 30 s unscaled. The limit of a single attempt stays
    // at full length, so the held request is not cut off first and can still bring its own answer.
    timing->scale[quorval::ApiWait::guardLimit] = 0.02;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DevicesScreen screen(dependencies());
        awaitVoid(screen.runRefresh(), std::chrono::seconds(20));
        const QVariantMap other = deviceOtherThanThis(screen);
        ASSERT_FALSE(other.isEmpty());
        // Messages and requests of the sign-in, the refresh and the previous case are dropped, so
        // the counts of 1 below belong to this removal.
        shown.clear();
        backend.clearRequests();
        if (c.answer)
            backend.scriptOnce("DELETE", path, *c.answer);
        backend.hold("DELETE", path);
        screen.removeDevice(other);
        ASSERT_TRUE(testing_support::waitUntil(
            [&] { return lastShown() == en->requestOutcomeUnknown(); }, std::chrono::seconds(5)));
        EXPECT_TRUE(screen.loading());
        // Pressed again while the outcome is open. The short spin that follows gives a wrongly
        // sent second request time to reach the backend; without it the count could be read too
        // early and pass by chance.
        screen.removeDevice(other);
        testing_support::spin(std::chrono::milliseconds(100));
        EXPECT_EQ(backend.requestCount("DELETE", path), 1);
        backend.release();
        // The late answer shows itself by replacing the message about the unknown outcome, so the
        // wait is for a different text, which is then compared with the case's own.
        ASSERT_TRUE(testing_support::waitUntil(
            [&] { return lastShown() != en->requestOutcomeUnknown(); }, std::chrono::seconds(10)));
        EXPECT_EQ(lastShown(), c.said);
        EXPECT_TRUE(testing_support::waitUntil([&] { return !screen.loading(); }, std::chrono::seconds(5)));
        // Counted once more after the answer: not even the late refusal with status 500 may lead
        // to the removal being sent again.
        EXPECT_EQ(backend.requestCount("DELETE", path), 1);
        drainRequests();
    }
}

// The session ends while a removal is on its way and the screen stays
// shown: its outcome is told to nobody and the spinner goes.
TEST_F(ScreenFixture, ARemovalOfASessionThatEndedOnTheWayTellsNothing)
{
    const struct {
        const char* name;
        bool localOnly;
    } cases[] = {{"signed out", false}, {"signed out here only", true}};
    const QString path = QStringLiteral("/v1/device/{serial}");
    timing->scale[quorval::ApiWait::attemptLimit] = 1.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Signs in within the loop because each case ends with the session gone.
        ASSERT_TRUE(loginDemo());
        DevicesScreen screen(dependencies());
        awaitVoid(screen.runRefresh(), std::chrono::seconds(20));
        const QVariantMap other = deviceOtherThanThis(screen);
        ASSERT_FALSE(other.isEmpty());
        shown.clear();
        backend.hold("DELETE", path);
        screen.removeDevice(other);
        // The request must have reached the backend before the logout. Otherwise the session could
        // end before the removal was sent, and the test would show nothing about an answer on its
        // way.
        ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 1; }));
        await(api->logout(c.localOnly), std::chrono::seconds(10));
        backend.release();
        EXPECT_TRUE(testing_support::waitUntil([&] { return !screen.loading(); }, std::chrono::seconds(10)));
        // A missing message can only be shown by waiting: 300 ms are left for a wrong one to turn
        // up after the spinner has gone.
        testing_support::spin(std::chrono::milliseconds(300));
        EXPECT_TRUE(shown.empty()) << lastShown().toStdString();
        drainRequests();
    }
}

// --- The account page -----------------------------------------------------------------

TEST_F(ScreenFixture, AnEmailAccountIsDeletedWithTheMailedCode)
{
    ASSERT_TRUE(loginDemo());
    AccountScreen screen(dependencies());
    // Stands for the code boxes of the deletion view. The page reads the typed code from it on
    // confirming, so the test types into it and not into the page.
    quorval::VerificationCodeState code;
    screen.setCodeInput(&code);
    screen.onDeletePressed();
    EXPECT_TRUE(screen.deletionVisible());
    // No password has been entered yet, so the step ends with a request for one.
    awaitVoid(screen.continueDeletion());
    EXPECT_EQ(lastShown(), en->enterYourPassword());

    screen.setPassword(QString::fromLatin1(FakeCatalogue::kDemoPassword));
    awaitVoid(screen.continueDeletion(), std::chrono::seconds(20));
    ASSERT_TRUE(screen.codeStepVisible());
    // The first mailed code starts no countdown, so the user may ask for another at once; only a
    // resend starts the wait.
    EXPECT_EQ(screen.resendCountdown(), 0);

    // Three of six digits: the page finds the code incomplete and says so at the input, not with a
    // message.
    code.boxInput(0, QStringLiteral("123"), 3);
    awaitVoid(screen.confirmDeletion());
    EXPECT_EQ(screen.codeError(), en->enterCompleteCode());

    code.clear();
    code.boxInput(0, QStringLiteral("999999"), 6);
    awaitVoid(screen.confirmDeletion(), std::chrono::seconds(20));
    EXPECT_EQ(lastKind(), AccountMessageKind::error);

    // Leaving the code step takes two calls: the first begins the exit, the second ends it and
    // stands in for the view reporting that its transition is over. The password is kept, so the
    // user can ask for a new code without typing it again.
    screen.onDeletionBack();
    screen.finishCodeStepExit();
    EXPECT_FALSE(screen.codeStepVisible());
    EXPECT_EQ(screen.password(), QString::fromLatin1(FakeCatalogue::kDemoPassword));
    awaitVoid(screen.continueDeletion(), std::chrono::seconds(20));
    code.clear();
    code.boxInput(0, QString::fromLatin1(FakeCatalogue::kVerificationCode), 6);
    awaitVoid(screen.confirmDeletion(), std::chrono::seconds(20));
    EXPECT_EQ(lastShown(), en->accountDeletedSuccessfully());
    EXPECT_FALSE(api->isLoggedIn());
    clock->advance(std::chrono::milliseconds(500));
    EXPECT_EQ(navigations.back(), QStringLiteral("go /profile"));
}

// A failure the client made itself (no answer, an unreadable one, a
// time-out) says nothing about the code: no inline error, only the
// message.
TEST_F(ScreenFixture, AFailureTheClientMadeNamesNoWrongCode)
{
    ASSERT_TRUE(loginDemo());
    AccountScreen screen(dependencies());
    quorval::VerificationCodeState code;
    screen.setCodeInput(&code);
    screen.onDeletePressed();
    screen.setPassword(QString::fromLatin1(FakeCatalogue::kDemoPassword));
    awaitVoid(screen.continueDeletion(), std::chrono::seconds(20));
    ASSERT_TRUE(screen.codeStepVisible());
    const struct {
        const char* name;
        FakeAnswer answer;
    } cases[] = {
        {"connection closed", FakeAnswer::closeConnection()},
        {"not JSON", FakeAnswer::raw(200, "<html>busy</html>", "text/html")},
        {"no answer", FakeAnswer::hang()},
    };
    for (const auto& c : cases) {
        // All three cases share one screen on its code step. That works only because a failure of
        // this kind leaves the step open and the session alive.
        SCOPED_TRACE(c.name);
        // Every attempt of the request meets the same failure.
        backend.script("POST", QStringLiteral("/v1/auth/delete"), c.answer);
        code.clear();
        code.boxInput(0, QString::fromLatin1(FakeCatalogue::kVerificationCode), 6);
        shown.clear();
        backend.clearRequests();
        // The limit is wide because the hanging answer ends only by the client's own time-out.
        awaitVoid(screen.confirmDeletion(), std::chrono::seconds(60));
        backend.clearScripts();
        EXPECT_EQ(screen.codeError(), QString());
        EXPECT_EQ(lastKind(), AccountMessageKind::error);
        // The confirmation spends its code: it is not sent again, and the
        // session check found the account still there.
        EXPECT_EQ(lastShown(), en->requestOutcomeUnknown());
        EXPECT_EQ(backend.requestCount("POST", QStringLiteral("/v1/auth/delete")), 1);
        EXPECT_TRUE(api->isLoggedIn());
    }
}

TEST_F(ScreenFixture, AUserNameAccountIsDeletedInOneStep)
{
    ASSERT_TRUE(login(
        QString::fromLatin1(FakeCatalogue::kUsernameAccount), QString::fromLatin1(FakeCatalogue::kUsernamePassword)));
    AccountScreen screen(dependencies());
    EXPECT_TRUE(screen.usernameAccount());
    screen.onDeletePressed();
    // With a user name there is no address to mail a code to, so the password alone decides. A
    // wrong one leaves the page on the same step, and the right one then deletes the account in
    // the same call that would otherwise send a code.
    screen.setPassword(QStringLiteral("wrong-pass-1"));
    awaitVoid(screen.continueDeletion(), std::chrono::seconds(20));
    EXPECT_EQ(lastKind(), AccountMessageKind::error);
    EXPECT_FALSE(screen.codeStepVisible());
    screen.setPassword(QString::fromLatin1(FakeCatalogue::kUsernamePassword));
    awaitVoid(screen.continueDeletion(), std::chrono::seconds(20));
    EXPECT_EQ(lastShown(), en->accountDeletedSuccessfully());
    EXPECT_FALSE(api->isLoggedIn());
}

TEST_F(ScreenFixture, CancelEmptiesThePasswordAndTheResendCountsDown)
{
    ASSERT_TRUE(loginDemo());
    AccountScreen screen(dependencies());
    screen.onDeletePressed();
    screen.setPassword(QString::fromLatin1(FakeCatalogue::kDemoPassword));
    awaitVoid(screen.continueDeletion(), std::chrono::seconds(20));
    awaitVoid(screen.runResend(), std::chrono::seconds(20));
    EXPECT_EQ(screen.resendCountdown(), 60);
    EXPECT_EQ(lastShown(), en->codeResent());
    // Traced in seconds: 60 at the start, 59 gone leaves 1, and the last one brings it to 0.
    // Checking at 1 shows that the countdown does not end early.
    clock->advance(std::chrono::seconds(59));
    EXPECT_EQ(screen.resendCountdown(), 1);
    clock->advance(std::chrono::seconds(1));
    EXPECT_EQ(screen.resendCountdown(), 0);
    screen.onDeletionBack();
    screen.finishCodeStepExit();
    // Going back kept the password for another try; cancelling gives up the deletion, so the view
    // closes and the password must not stay in memory for the next opening.
    screen.cancelDeletion();
    EXPECT_FALSE(screen.deletionVisible());
    EXPECT_EQ(screen.password(), QString());
}

TEST_F(ScreenFixture, AResendAnsweredAfterCancelStartsNoCountdown)
{
    ASSERT_TRUE(loginDemo());
    AccountScreen screen(dependencies());
    screen.onDeletePressed();
    screen.setPassword(QString::fromLatin1(FakeCatalogue::kDemoPassword));
    awaitVoid(screen.continueDeletion(), std::chrono::seconds(20));
    ASSERT_TRUE(screen.codeStepVisible());
    // The first code and a resend use the same route. The hold is set only now, so that the first
    // request could pass and only the resend is caught.
    backend.hold("POST", QStringLiteral("/v1/auth/delete"));
    auto resending = screen.runResend();
    ASSERT_TRUE(testing_support::waitUntil([this] { return backend.heldCount() == 1; }, std::chrono::seconds(20)));
    screen.onDeletionBack();
    screen.finishCodeStepExit();
    screen.cancelDeletion();
    // Emptied after the cancel and before the release, so anything found at the end can only come
    // from the late answer.
    shown.clear();
    backend.release();
    ASSERT_TRUE(testing_support::waitUntil([&] { return resending.isReady(); }, std::chrono::seconds(20)));
    EXPECT_EQ(screen.resendCountdown(), 0);
    EXPECT_TRUE(shown.empty()) << lastShown().toStdString();
}

// The user cancels while the deletion code is being sent, and its answer
// comes after that: on the details, or once the view is open again. It
// shows nothing, and the view stays on its password step.
TEST_F(ScreenFixture, ADeletionCodeAnswerAfterCancelChangesNothing)
{
    ASSERT_TRUE(loginDemo());
    // Entering again matters as a case of its own: the view is open when the answer comes, so a
    // check that it is open would wrongly accept it. The answer has to be tied to the attempt that
    // asked for it.
    for (const bool reentered : {false, true}) {
        SCOPED_TRACE(reentered ? "after entering again" : "on the details");
        shown.clear();
        AccountScreen screen(dependencies());
        screen.onDeletePressed();
        screen.setPassword(QString::fromLatin1(FakeCatalogue::kDemoPassword));
        backend.hold("POST", QStringLiteral("/v1/auth/delete"));
        auto sending = screen.continueDeletion();
        ASSERT_TRUE(testing_support::waitUntil([this] { return backend.heldCount() == 1; }, std::chrono::seconds(20)));

        screen.cancelDeletion();
        if (reentered)
            screen.onDeletePressed();
        backend.release();
        ASSERT_TRUE(testing_support::waitUntil([&] { return sending.isReady(); }, std::chrono::seconds(20)));

        EXPECT_FALSE(screen.codeStepVisible());
        EXPECT_TRUE(shown.empty()) << lastShown().toStdString();
        // Opens the view in the first case and presses again in the second. A code step reached
        // unseen by the late answer would show up here.
        screen.onDeletePressed();
        EXPECT_FALSE(screen.codeStepVisible());
    }
}

// --- The rating dialog ------------------------------------------------------------------

TEST_F(ScreenFixture, RatingLoadsThenSubmitsAndClosesOrKeepsTheStars)
{
    ASSERT_TRUE(loginDemo());
    RatingDialog dialog(dependencies());
    // The dialog counts as loading from its construction, before the load has been started, so it
    // never appears ready with a rating not yet fetched.
    EXPECT_TRUE(dialog.loading());
    awaitVoid(dialog.runLoad(), std::chrono::seconds(20));
    EXPECT_FALSE(dialog.loading());

    QSignalSpy closed(&dialog, &RatingDialog::closeRequested);
    // Only one answer is scripted. Had the dialog repeated the request by itself, the second
    // attempt would have met the catalogue's normal answer and closed it, so the open dialog also
    // shows that a failed submit is not repeated.
    backend.scriptOnce("POST", QStringLiteral("/v1/review"), FakeAnswer::envelope(500, "Review store down"));
    awaitVoid(dialog.runSubmit(4), std::chrono::seconds(20));
    EXPECT_EQ(dialog.stars(), 4);
    EXPECT_FALSE(dialog.submitting());
    // The user gets the general text and not the service's "Review store down".
    EXPECT_EQ(lastShown(), en->failedToSubmitRating());
    EXPECT_EQ(closed.size(), 0);

    // The same dialog is used again: the failure has to leave it open, not submitting and with its
    // stars set, or this second try could not go through.
    awaitVoid(dialog.runSubmit(5), std::chrono::seconds(20));
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(lastShown(), en->thanksForRating());
}

} // namespace
