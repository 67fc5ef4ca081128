// The settings store's operations: settings, caches with their rules, the
// legal documents, the support last-seen times and the sign-out clearing.

#include "settings_test_support.h"

#include "api/api_client.h"
#include "core/config_seal.h"
#include "core/key_value_store.h"
#include "core/session_storage.h"
#include "log_capture.h"
#include "support/full_disk.h"

#include <QFile>

#include <gtest/gtest.h>

#include <ctime>

using namespace shell_testing;
using quorval::AppLocale;
using quorval::ConfigSeal;
using quorval::SettingsProvider;
using quorval::StoreRead;
using quorval::StoreStatus;
using quorval::ThemeMode;

namespace {

// Gives each test a provider that has finished loading over the base fixture's store. Tests change
// settings through the provider and check both its in-memory getters and the store's keys. A
// restart is played by dropping the provider, calling base.reopen() and building a new one with
// loadedSettings().
class SettingsOperations : public SettingsFixture {
protected:
    // Owned by the test. A test that needs another provider on the same store resets this one
    // first, so that two providers do not work on it side by side.
    std::unique_ptr<SettingsProvider> settings;

    void SetUp() override
    {
        // The base fixture has to be ready first, because loadedSettings() builds the provider on
        // top of it.
        SettingsFixture::SetUp();
        settings = loadedSettings();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the provider goes while the store it works on still exists, and
        // only then is the base torn down.
        settings.reset();
        SettingsFixture::TearDown();
    }

    // The stored configuration as its seal opens it, with the key the
    // credential store keeps (else the one in the file).
    std::optional<QString> storedConfig()
    {
        // No stored text gives nullopt here, before a key is looked up, so a test can tell a
        // missing configuration from one that was kept.
        const StoreRead<QString> stored = store().getString(key("encoded_config"));
        if (!stored.hasValue())
            return std::nullopt;
        // The second argument of value() is only the fallback: the key in the file counts when the
        // credential store has no entry of that name. With neither, the key text is empty.
        const QString keyText = base.credentials().entries.value(
            ConfigSeal::kKeyName, store().getString(ConfigSeal::kKeyName).toOptional().value_or(QString()));
        // The key is kept as base64 text and has to be turned back into bytes before it can open
        // the seal.
        return ConfigSeal::openWith(QByteArray::fromBase64(keyText.toLatin1()), stored.value());
    }
};

// Sets the process's time zone for one test: an expiry read as local time
// would then be off by nine hours.
class TimeZoneScope {
public:
    // Both members are read in the initialiser list, before the body overwrites TZ. The flag is
    // needed because qgetenv() returns an empty array for an unset variable as well as for an
    // empty one, and the destructor has to tell these apart.
    explicit TimeZoneScope(const char* zone)
        : previous_(qgetenv("TZ"))
        , hadPrevious_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // The C library keeps its own copy of the zone, so changing the environment variable is
        // not enough until tzset() reads it again.
        tzset();
    }
    ~TimeZoneScope()
    {
        // Puts back the old value, or removes the variable if there was none, and then refreshes
        // the C library's copy so that later tests run in the zone they started with.
        if (hadPrevious_)
            qputenv("TZ", previous_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray previous_;
    bool hadPrevious_;
};

} // namespace

TEST_F(SettingsOperations, ToggleThemeGoesSystemDarkLightAndWritesThePreference)
{
    // The fresh store holds no theme, so the mode starts as system and the first toggle leads to
    // dark. The call is not awaited, yet the store shows the new value on the next line.
    settings->toggleTheme();
    EXPECT_EQ(settings->themeMode(), ThemeMode::dark);
    EXPECT_EQ(store().getString(key("theme_mode")).value(), "dark");
    EXPECT_TRUE(store().getBool(key("has_theme_preference")).value());
    settings->toggleTheme();
    EXPECT_EQ(settings->themeMode(), ThemeMode::light);
    EXPECT_EQ(store().getString(key("theme_mode")).value(), "light");
}

TEST_F(SettingsOperations, SettingTheCurrentThemeModeWritesNothingAndTellsNobody)
{
    // The mode is already system on a fresh store, so this call has nothing to change. It still
    // reports success, and has_theme_preference stays absent, so asking for the current mode does
    // not count as making a choice.
    Notifications notes(*settings);
    EXPECT_TRUE(run(settings->setThemeMode(ThemeMode::system)));
    EXPECT_EQ(notes.count, 0);
    EXPECT_FALSE(store().contains(key("theme_mode")));
    EXPECT_FALSE(store().contains(key("has_theme_preference")));
}

TEST_F(SettingsOperations, DarkModeFollowsThePlatformOnlyInSystemMode)
{
    // The argument is the platform's own dark setting. In system mode the answer equals it; under
    // light the answer is false even for true, and under dark it is true even for false.
    EXPECT_FALSE(settings->isDarkMode(false));
    EXPECT_TRUE(settings->isDarkMode(true));
    run(settings->setThemeMode(ThemeMode::light));
    EXPECT_FALSE(settings->isDarkMode(true));
    run(settings->setThemeMode(ThemeMode::dark));
    EXPECT_TRUE(settings->isDarkMode(false));
}

TEST_F(SettingsOperations, LanguageIsWrittenThenTakenThenNotified)
{
    int notes = 0;
    bool writtenBeforeNotice = false;
    // The handler looks into the store while the signal is being sent, which is how the order of
    // writing and notifying is seen. The flag starts as false, so a signal that never came would
    // fail the check as well.
    QObject::connect(settings.get(), &SettingsProvider::changed, [&] {
        ++notes;
        writtenBeforeNotice = store().contains(key("app_language"));
    });
    EXPECT_TRUE(run(settings->setLanguage(QString("zh_SG"))));
    EXPECT_EQ(settings->locale(), AppLocale("zh", "SG"));
    EXPECT_EQ(settings->languageCode(), "zh_SG");
    EXPECT_TRUE(writtenBeforeNotice);

    // Choosing no language removes the key instead of storing an empty value. The locale is then
    // unset, while languageCode() still answers, with the platform's code. The two calls notify
    // once each, which makes the count 2.
    EXPECT_TRUE(run(settings->setLanguage(std::nullopt)));
    EXPECT_FALSE(store().contains(key("app_language")));
    EXPECT_FALSE(settings->locale().has_value());
    EXPECT_EQ(settings->languageCode(), quorval::platformLocale().code());
    EXPECT_EQ(notes, 2);
}

// A setting the disk has no room for holds for the run, each refusal is
// told (the root view tells the user once), and what was stored before
// stays as it was.
TEST_F(SettingsOperations, ASettingTheFullDiskRefusesHoldsForTheRunAndIsTold)
{
    testing_support::FullDisk disk;
    base.reopen();
    // Waiting on result() makes sure "jp" and "fr" are committed before the disk starts to refuse.
    // They are the old values that the end of the test expects to find again.
    ASSERT_TRUE(store().setString(key("selected_zone"), "jp").result());
    ASSERT_TRUE(store().setString(key("app_language"), "fr").result());
    int told = 0;
    QObject::connect(settings.get(), &SettingsProvider::settingNotSaved, [&] { ++told; });
    disk.refuseEveryWrite();

    struct Case {
        const char* name;
        std::function<QCoro::Task<StoreStatus>()> change;
        std::function<bool()> applied;
    };
    // The cases run in order on one provider. "language" sets "de" first, so "system language" has
    // a value to take away and its check for an unset locale means something.
    const std::vector<Case> cases {
        {"theme", [&] { return settings->setThemeMode(ThemeMode::dark); },
            [&] { return settings->themeMode() == ThemeMode::dark; }},
        {"language", [&] { return settings->setLanguage(QStringLiteral("de")); },
            [&] { return settings->locale() == AppLocale("de") && settings->languageCode() == "de"; }},
        {"system language", [&] { return settings->setLanguage(std::nullopt); },
            [&] { return !settings->locale().has_value(); }},
        {"zone", [&] { return settings->setSelectedZone(QStringLiteral("us")); },
            [&] { return settings->selectedZone() == QStringLiteral("us"); }},
    };
    int refusals = 0;
    for (const Case& c : cases) {
        // Each change has to report a disk-full failure, show its new value in memory all the
        // same, and raise settingNotSaved exactly once. The expected count grows with each case
        // and is 4 after the loop.
        const StoreStatus written = run(c.change());
        EXPECT_FALSE(written) << c.name;
        EXPECT_TRUE(written.isDiskFull()) << c.name << ": " << written.error().toStdString();
        EXPECT_TRUE(c.applied()) << c.name;
        EXPECT_EQ(told, ++refusals) << c.name;
    }
    // This setter hands back no status, so the signal is the only sign of the refusal. It brings
    // the count from 4 to 5.
    runVoid(settings->setRouteModeGlobal(true));
    EXPECT_TRUE(settings->routeModeGlobal());
    EXPECT_EQ(told, ++refusals);

    disk.makeRoom();
    // Reopening drops what the store held in memory, so the checks below read what the disk really
    // kept: the two early values, and no key for the theme or the route mode.
    base.reopen();
    EXPECT_EQ(store().getString(key("selected_zone")).value(), "jp");
    EXPECT_EQ(store().getString(key("app_language")).value(), "fr");
    EXPECT_FALSE(store().contains(key("theme_mode")));
    EXPECT_FALSE(store().contains(key("route_mode_global")));
}

TEST_F(SettingsOperations, RouteModeSetsTheClientFlagAndSurvivesAFailedWrite)
{
    Notifications notes(*settings);
    // The flag is kept in three places that have to agree: the provider, the shared ApiClient and
    // the store. Setting the same value again does not notify, so the count stays at 1.
    runVoid(settings->setRouteModeGlobal(true));
    EXPECT_TRUE(settings->routeModeGlobal());
    EXPECT_TRUE(quorval::ApiClient::instance().globalRoute);
    EXPECT_TRUE(store().getBool(key("route_mode_global")).value());
    runVoid(settings->setRouteModeGlobal(true));
    EXPECT_EQ(notes.count, 1);

    // From here a write to this one key fails. The change to false still reaches the provider and
    // the client and still notifies, which makes the count 2; the failure itself shows only in the
    // log.
    base.refuseChangesTo(key("route_mode_global"));
    LogCapture log("quorval.settings");
    runVoid(settings->setRouteModeGlobal(false));
    EXPECT_FALSE(settings->routeModeGlobal());
    EXPECT_FALSE(quorval::ApiClient::instance().globalRoute);
    EXPECT_EQ(notes.count, 2);
    EXPECT_TRUE(log.contains("Failed to persist route mode: "));
    // The refused value holds for the run; the file keeps the last one.
    EXPECT_EQ(store().getBool(key("route_mode_global")).toOptional(), false);
    // Before the reopen the store answers false from memory. Afterwards it answers true, the last
    // value that was written to the file.
    base.reopen();
    EXPECT_EQ(store().getBool(key("route_mode_global")).toOptional(), true);
}

TEST_F(SettingsOperations, AChangeIsInMemoryAndNotifiedBeforeItIsWritten)
{
    // The starting values are the opposite of what is expected: nothing seen, and already stored.
    // If no signal came, both checks would fail instead of passing by accident.
    std::optional<QString> seenInMemory;
    bool storedAtNotice = true;
    // The configuration goes the other way round from the language: it is in memory and announced
    // first, and written second. A listener must therefore read it from the provider, since the
    // store does not have the key yet at that moment.
    QObject::connect(settings.get(), &SettingsProvider::changed, [&] {
        seenInMemory = settings->encodedConfig();
        storedAtNotice = store().contains(key("encoded_config"));
    });
    EXPECT_TRUE(run(settings->saveEncodedConfig("eyJhIjoxfQ==")));
    EXPECT_EQ(seenInMemory, "eyJhIjoxfQ==");
    EXPECT_FALSE(storedAtNotice);
    // The stored text is sealed and would not equal the plain one, so it is opened through
    // storedConfig() before it is compared.
    EXPECT_EQ(storedConfig(), "eyJhIjoxfQ==");
}

// One that no decode would take is not kept to stand in for a fresh one.
TEST_F(SettingsOperations, AConfigurationNestedTooDeeplyIsNotKept)
{
    run(settings->saveEncodedConfig("eyJhIjoxfQ=="));
    // The brackets are balanced, so the text is well formed and the base64 is valid; only the
    // 200,000 nested arrays make it unacceptable.
    const QString deep
        = QString::fromLatin1(("{\"a\":" + QByteArray(200'000, '[') + QByteArray(200'000, ']') + "}").toBase64());
    // The refusal comes before anything is replaced: the earlier configuration stays both in
    // memory and in the store.
    EXPECT_FALSE(run(settings->saveEncodedConfig(deep)));
    EXPECT_EQ(settings->encodedConfig(), "eyJhIjoxfQ==");
    EXPECT_EQ(storedConfig(), "eyJhIjoxfQ==");
}

TEST_F(SettingsOperations, TheConfigurationKeepsTheTimeItWasFirstSaved)
{
    // Copied because the test moves the fixture's clock, now, forward below and still needs the
    // first moment to compare with.
    const QDateTime first = now;
    run(settings->saveEncodedConfig("A"));
    now = now.addSecs(3600);
    // "A" is saved again one hour later and keeps its first time, so the saved time tells the age
    // of the content and not that of the last save. It is stored as milliseconds since the epoch.
    run(settings->saveEncodedConfig("A"));
    EXPECT_EQ(settings->encodedConfigSavedAt(), first);
    EXPECT_EQ(store().getInt(key("encoded_config_saved_at")).value(), first.toMSecsSinceEpoch());

    // Different content starts a new time: "B" gets the first moment plus 3600 seconds.
    run(settings->saveEncodedConfig("B"));
    EXPECT_EQ(settings->encodedConfigSavedAt(), now);

    run(settings->clearOnSignOut());
    EXPECT_FALSE(store().contains(key("encoded_config_saved_at")));
    now = now.addSecs(60);
    // Sign-out removed the configuration together with its time. The same "B" saved 60 seconds
    // later is therefore new and takes the current time, not the one it had before.
    run(settings->saveEncodedConfig("B"));
    EXPECT_EQ(settings->encodedConfigSavedAt(), now);
    EXPECT_EQ(store().getInt(key("encoded_config_saved_at")).value(), now.toMSecsSinceEpoch());
}

TEST_F(SettingsOperations, TheZoneNotifiesEveryTimeAndNoneRemovesIt)
{
    Notifications notes(*settings);
    run(settings->setSelectedZone(QString("jp")));
    // Choosing the same zone again still notifies, unlike the theme and the route mode, so the
    // count reaches 2 with only one stored value. Passing no zone removes the key instead of
    // storing an empty text.
    run(settings->setSelectedZone(QString("jp")));
    EXPECT_EQ(notes.count, 2);
    EXPECT_EQ(store().getString(key("selected_zone")).value(), "jp");
    run(settings->setSelectedZone(std::nullopt));
    EXPECT_FALSE(settings->selectedZone());
    EXPECT_FALSE(store().contains(key("selected_zone")));
}

TEST_F(SettingsOperations, AMembershipWithoutAnExpiryKeepsThePreviousOne)
{
    run(settings->cacheMembership(Json {{"id", 1}, {"expired_at", "2030-01-01T00:00:00Z"}}));
    EXPECT_EQ(settings->membershipExpiredAt(), "2030-01-01T00:00:00Z");
    // An expiry can be missing in three ways: the field is absent, it is an empty text, or it is
    // null. In each case the membership itself is replaced while the known expiry stays.
    for (const Json& next :
        {Json {{"id", 2}}, Json {{"id", 3}, {"expired_at", ""}}, Json {{"id", 4}, {"expired_at", nullptr}}}) {
        // The key is removed behind the provider's back. Finding it again after the call proves
        // that the kept expiry is written out from memory, and not merely left lying in the store.
        store().remove(key("membership_expired_at"));
        run(settings->cacheMembership(next));
        EXPECT_EQ(settings->cachedMembership(), next);
        EXPECT_EQ(settings->membershipExpiredAt(), "2030-01-01T00:00:00Z");
        // Written again, too.
        EXPECT_EQ(store().getString(key("membership_expired_at")).value(), "2030-01-01T00:00:00Z");
        EXPECT_EQ(Json::parse(store().getString(key("cached_membership")).value().toStdString()), next);
    }
    // An explicit clear is what ends the carrying over: the membership and its expiry both go.
    run(settings->clearMembershipCache());
    EXPECT_FALSE(settings->hasCachedMembership());
    EXPECT_FALSE(store().contains(key("cached_membership")));
    EXPECT_FALSE(store().contains(key("membership_expired_at")));
}

TEST_F(SettingsOperations, MembershipExpiry)
{
    // In the POSIX form the sign is reversed, so "JST-9" is nine hours ahead of UTC. With it,
    // 12:30 without a zone would be 03:30 UTC if read as local time and count as expired; read as
    // UTC it is half an hour ahead of now and still valid.
    TimeZoneScope tokyo("JST-9");
    struct Case {
        std::optional<QString> expiry;
        bool expired;
    };
    // Now is 2026-03-01 12:00 UTC.
    const std::vector<Case> cases = {
        {std::nullopt, true},
        {QString("2000-01-01T00:00:00Z"), true},
        {QString("not a date"), true},
        {QString("2030-01-01T00:00:00Z"), false},
        {QString("2026-03-01T12:00:00Z"), false},
        {QString("2026-03-01T11:59:59Z"), true},
        // Without a zone the backend's time is UTC, not Tokyo's.
        {QString("2026-03-01T12:30:00"), false},
        {QString("2026-03-01 12:30:00"), false},
        {QString("2026-03-01T11:30:00.250"), true},
        {QString("2026-03-01T21:30:00+09:00"), false},
        {QString("2026-03-01T20:30:00+09:00"), true},
    };
    for (const Case& c : cases) {
        // The case without an expiry has to clear the cache, because caching a membership that
        // lacks one would keep the expiry already known.
        if (c.expiry)
            run(settings->cacheMembership(Json {{"expired_at", c.expiry->toStdString()}}));
        else
            run(settings->clearMembershipCache());
        EXPECT_EQ(settings->isMembershipExpired(), c.expired) << c.expiry.value_or("none").toStdString();
    }
}

TEST_F(SettingsOperations, CachesKeepWhatTheyAreGivenAndWriteItAsJson)
{
    using Cache = QCoro::Task<StoreStatus> (SettingsProvider::*)(Json);
    using Field = const std::optional<Json>& (SettingsProvider::*)() const;
    // A setter and its getter are held as member pointers, so one loop can put each cache through
    // the same rules. A new cache of this shape needs only another row in the table.
    struct Case {
        const char* key;
        Cache cache;
        Field field;
        Json value;
    };
    // The empty list for the bonuses is deliberate input: it has to come back as a cached empty
    // list, which is different from nothing being cached.
    const std::vector<Case> cases = {
        {"server_list", &SettingsProvider::cacheServerList, &SettingsProvider::serverList,
            Json::parse(R"([{"z":"jp"}])")},
        {"cached_products", &SettingsProvider::cacheProducts, &SettingsProvider::cachedProducts,
            Json::parse(R"([{"p":1}])")},
        {"cached_bonuses", &SettingsProvider::cacheBonuses, &SettingsProvider::cachedBonuses, Json::parse(R"([])")},
        {"cached_referral_rules", &SettingsProvider::cacheReferralRules, &SettingsProvider::cachedReferralRules,
            Json::parse(R"({"b":2,"a":1})")},
        {"cached_downline_data", &SettingsProvider::cacheDownlineData, &SettingsProvider::cachedDownlineData,
            Json::parse(R"({"d":[]})")},
        {"cached_commission_stats", &SettingsProvider::cacheCommissionStats, &SettingsProvider::cachedCommissionStats,
            Json::parse(R"({"c":1.5})")},
        {"cached_commission_history", &SettingsProvider::cacheCommissionHistory,
            &SettingsProvider::cachedCommissionHistory, Json::parse(R"([{"h":1}])")},
        {"cached_referral_stats", &SettingsProvider::cacheReferralStats, &SettingsProvider::cachedReferralStats,
            Json::parse(R"({"s":"x"})")},
        {"cached_support_tickets", &SettingsProvider::cacheSupportTickets, &SettingsProvider::cachedSupportTickets,
            Json::parse(R"([{"t":1}])")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Notifications notes(*settings);
        // The stored text must match the value's own dump() exactly, and each call must notify
        // once. The counter is made anew for each case, so earlier calls do not add to it.
        EXPECT_TRUE(run(((*settings).*c.cache)(c.value)));
        EXPECT_EQ(((*settings).*c.field)(), c.value);
        EXPECT_EQ(notes.count, 1);
        EXPECT_EQ(store().getString(key(c.key)).value().toStdString(), c.value.dump());
    }
    // They survive a restart.
    settings.reset();
    // The provider is gone and the store reopened, so the second loop can only see what was
    // written and loaded again.
    base.reopen();
    settings = loadedSettings();
    for (const Case& c : cases)
        EXPECT_EQ(((*settings).*c.field)(), c.value) << c.key;
}

TEST_F(SettingsOperations, ATicketsLastSeenTimeNeverMovesBackwards)
{
    run(settings->saveEncodedConfig("x")); // unrelated noise in the store
    struct Step {
        QString id;
        QString at;
        std::optional<QString> stored; // what the map holds for the id after the step
        bool notifies;
    };
    // The steps build on each other. For "7" the earlier day is ignored, and so is the same
    // instant written without a zone; half a second past midnight on the third is later, is taken,
    // and is stored exactly as given. An empty id, an empty time or one that does not parse leaves
    // no entry and sends no notice.
    const std::vector<Step> steps = {
        {"7", "2026-01-02T10:00:00Z", QString("2026-01-02T10:00:00Z"), true},
        {"7", "2026-01-01T10:00:00Z", QString("2026-01-02T10:00:00Z"), false},
        {"7", "2026-01-02T10:00:00", QString("2026-01-02T10:00:00Z"), false}, // equal: no zone is UTC
        {"7", "2026-01-03T00:00:00.5", QString("2026-01-03T00:00:00.5"), true},
        {"", "2026-02-01T00:00:00Z", std::nullopt, false}, {"8", "", std::nullopt, false},
        {"8", "yesterday", std::nullopt, false},
        {"8", "2026-02-01T00:00:00+01:00", std::nullopt, false}, // an offset does not parse
    };
    for (const Step& step : steps) {
        Notifications notes(*settings);
        runVoid(settings->markSupportTicketSeen(step.id, step.at));
        EXPECT_EQ(notes.count, step.notifies ? 1 : 0) << step.id.toStdString() << " " << step.at.toStdString();
        const auto map = settings->supportTicketLastSeen();
        if (step.stored) {
            EXPECT_EQ(map.value(step.id), *step.stored);
        } else {
            EXPECT_FALSE(map.contains(step.id));
        }
    }
    // Only "7" is in the stored map. The refused steps for the empty id and for "8" left nothing
    // behind, not even an empty entry.
    EXPECT_EQ(Json::parse(store().getString(key("support_ticket_last_seen")).value().toStdString()),
        (Json {{"7", "2026-01-03T00:00:00.5"}}));
}

TEST_F(SettingsOperations, AStoredLastSeenTimeThatDoesNotParseIsReplaced)
{
    settings.reset();
    // Two odd entries are planted: a text that is no time, and a number. They have to be in the
    // store before the provider loads, since it reads the map at that point.
    store().setString(key("support_ticket_last_seen"), R"({"9": "garbage", "10": 5})");
    base.reopen();
    settings = loadedSettings();
    // QMap shares its data until one side changes it. Taken before the update, this copy has to
    // keep the old text whatever the provider does afterwards.
    const auto before = settings->supportTicketLastSeen();
    runVoid(settings->markSupportTicketSeen("9", "2026-01-01T00:00:00Z"));
    // A stored time that does not parse cannot be later than anything, so the first valid one
    // replaces it. The number under "10" was read as the text "5" and is not disturbed by the
    // change to "9".
    EXPECT_EQ(settings->supportTicketLastSeen().value("9"), "2026-01-01T00:00:00Z");
    EXPECT_EQ(settings->supportTicketLastSeen().value("10"), "5");
    // A copy taken before does not change.
    EXPECT_EQ(before.value("9"), "garbage");
}

TEST_F(SettingsOperations, FiveQuickTapsUnlockTheServiceLogs)
{
    settings.reset();
    // A window of 30 seconds keeps a slow test run from restarting the count between two taps.
    auto quick = makeSettings(std::chrono::seconds(30));
    ASSERT_TRUE(testing_support::waitUntil([&] { return quick->isLoaded(); }));
    Notifications notes(*quick);
    for (int i = 1; i <= 4; ++i) {
        run(quick->registerServiceLogTap());
        EXPECT_EQ(quick->serviceLogTapCount(), i);
    }
    EXPECT_EQ(notes.count, 0);
    EXPECT_FALSE(quick->showServiceLogs());
    // The fifth tap shows the section, stores that choice and sends the only notice; the four
    // before it were silent. A sixth tap leaves the count at 5.
    run(quick->registerServiceLogTap());
    EXPECT_TRUE(quick->showServiceLogs());
    EXPECT_EQ(notes.count, 1);
    EXPECT_TRUE(store().getBool(key("show_service_logs")).value());
    run(quick->registerServiceLogTap());
    EXPECT_EQ(quick->serviceLogTapCount(), 5);

    // Sign-out hides the section but keeps the count, so one tap reopens it.
    run(quick->clearOnSignOut());
    EXPECT_FALSE(quick->showServiceLogs());
    EXPECT_FALSE(store().contains(key("show_service_logs")));
    run(quick->registerServiceLogTap());
    EXPECT_TRUE(quick->showServiceLogs());
}

TEST_F(SettingsOperations, APauseLongerThanTheWindowStartsTheCountAgain)
{
    settings.reset();
    auto slow = makeSettings(std::chrono::milliseconds(50));
    ASSERT_TRUE(testing_support::waitUntil([&] { return slow->isLoaded(); }));
    // Four taps are one short of unlocking. If the pause did not reset the count, the tap after it
    // would be the fifth and would open the section.
    for (int i = 0; i < 4; ++i)
        run(slow->registerServiceLogTap());
    // The count falls back to 0 by itself once the 50 milliseconds have passed, without a further
    // tap. The next tap is then number 1.
    ASSERT_TRUE(testing_support::waitUntil([&] { return slow->serviceLogTapCount() == 0; }));
    run(slow->registerServiceLogTap());
    EXPECT_EQ(slow->serviceLogTapCount(), 1);
    EXPECT_FALSE(slow->showServiceLogs());
}

TEST_F(SettingsOperations, LegalDocumentsAreKeptOnlyWhenComplete)
{
    struct Case {
        std::string name;
        Json documents;
        bool stored;
        const char* log;
    };
    const Json complete
        = Json::parse(R"([{"user_agreement":"UA","privacy_policy":"PP"},{"user_agreement":"b","privacy_policy":"c"}])");
    // There are two kinds of refusal. Missing or blank texts, and an empty list, are called
    // incomplete; a value of the wrong type is a failure to save. One bad entry refuses the whole
    // list: the last of these has a good first document and is refused for the 3 after it.
    const std::vector<Case> cases = {
        {"empty", Json::array(), false, "Refusing to cache incomplete legal documents"},
        {"blank policy", Json::parse(R"([{"user_agreement":"UA","privacy_policy":"  "}])"), false,
            "Refusing to cache incomplete legal documents"},
        {"missing agreement", Json::parse(R"([{"privacy_policy":"PP"}])"), false,
            "Refusing to cache incomplete legal documents"},
        {"agreement not text", Json::parse(R"([{"user_agreement":5,"privacy_policy":"PP"}])"), false,
            "Failed to save legal documents: "},
        {"entry not a map", Json::parse(R"([{"user_agreement":"UA","privacy_policy":"PP"}, 3])"), false,
            "Failed to save legal documents: "},
        {"complete", complete, true, nullptr},
    };
    // The complete list comes last, so the refused cases before it find no stored documents, and
    // the checks after the loop read what it left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An old hash is planted for each case. A refusal has to leave it alone, and an accepted
        // list whose first document has no hash has to remove it, so that it does not describe
        // other texts.
        store().setString(key("legal_documents_hash"), "old");
        LogCapture log("quorval.settings");
        EXPECT_EQ(run(settings->saveLegalDocuments(c.documents)), c.stored);
        if (c.log) {
            EXPECT_TRUE(log.contains(c.log));
        }
        EXPECT_EQ(store().contains(key("legal_documents")), c.stored);
        // The first document has no hash: the old one goes.
        EXPECT_EQ(store().contains(key("legal_documents_hash")), !c.stored);
        EXPECT_EQ(store().contains(key("legal_documents_synced_at")), c.stored);
    }
    EXPECT_EQ(store().getInt(key("legal_documents_synced_at")).value(), now.toMSecsSinceEpoch());
    const auto loaded = run(settings->loadLegalDocuments());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Json(*loaded), complete);

    // The hash is trimmed before it is stored: "  h1 " becomes "h1".
    run(settings->saveLegalDocuments(Json::parse(R"([{"user_agreement":"a","privacy_policy":"b","hash":"  h1 "}])")));
    EXPECT_EQ(store().getString(key("legal_documents_hash")).value(), "h1");
}

TEST_F(SettingsOperations, StoredLegalDocumentsAreReadBackOnlyAsAList)
{
    struct Case {
        std::optional<QString> stored;
        bool found;
        bool logged;
    };
    // Absent and empty texts, and valid JSON that is not a list, simply count as nothing found.
    // Only text that cannot be parsed is logged as a failure.
    const std::vector<Case> cases = {
        {std::nullopt, false, false},
        {QString(""), false, false},
        {QString(R"({"user_agreement":"a"})"), false, false},
        {QString("[{"), false, true},
        {QString(R"([{"user_agreement":"a","privacy_policy":"b"}])"), true, false},
    };
    for (const Case& c : cases) {
        if (c.stored)
            store().setString(key("legal_documents"), *c.stored);
        else
            store().remove(key("legal_documents"));
        LogCapture log("quorval.settings");
        EXPECT_EQ(run(settings->loadLegalDocuments()).has_value(), c.found) << c.stored.value_or("none").toStdString();
        EXPECT_EQ(log.contains("Failed to load legal documents: "), c.logged);
    }
}

namespace {

// Gives the sign-out tests a value behind each key they look at, both those that must go and those
// that must stay. A new key that sign-out should clear or keep belongs here too, since checking
// that a key is gone proves nothing if it was never set.
void fillEverything(SettingsProvider& s, shell_testing::TempBaseFolder& base)
{
    // A free function has no access to the fixture's helpers, so it brings its own way to wait for
    // a task and take its result. The route mode and the last-seen time yield no value and are
    // awaited directly.
    auto run = [](auto task) { return testing_support::runTask(std::move(task)).value(); };
    run(s.setThemeMode(ThemeMode::dark));
    run(s.setLanguage(QString("de")));
    testing_support::runTask(s.setRouteModeGlobal(true));
    run(s.saveEncodedConfig("eyJhIjoxfQ=="));
    run(s.setSelectedZone(QString("jp")));
    run(s.cacheServerList(Json::parse(R"([{"z":1}])")));
    run(s.cacheMembership(Json {{"expired_at", "2030-01-01T00:00:00Z"}}));
    run(s.cacheProducts(Json::parse(R"([{"p":1}])")));
    run(s.cacheBonuses(Json::parse(R"([{"b":1}])")));
    run(s.cacheReferralRules(Json {{"r", 1}}));
    run(s.cacheDownlineData(Json {{"d", 1}}));
    run(s.cacheCommissionStats(Json {{"c", 1}}));
    run(s.cacheCommissionHistory(Json::parse(R"([{"h":1}])")));
    run(s.cacheReferralStats(Json {{"s", 1}}));
    run(s.cacheSupportTickets(Json::parse(R"([{"t":1}])")));
    testing_support::runTask(s.markSupportTicketSeen("1", "2026-01-01T00:00:00Z"));
    run(s.saveLegalDocuments(Json::parse(R"([{"user_agreement":"a","privacy_policy":"b","hash":"h"}])")));
    auto& store = base.store();
    // These go straight into the store instead of through the provider. The auth token is there to
    // be left alone: sign-out of the settings must not remove what belongs to another user of the
    // same store.
    store.setString(key("user_bonus_status"), "{}");
    store.setBool(key("has_purchased_product"), true);
    store.setString(key("ticket_last_seen_at"), "{}");
    store.setBool(key("show_service_logs"), true);
    store.setString(key("auth_token"), "kept-by-the-service");
}

} // namespace

TEST_F(SettingsOperations, SignOutClearsTheUsersDataAndKeepsTheSettings)
{
    fillEverything(*settings, base);
    EXPECT_TRUE(run(settings->clearOnSignOut()));

    // The values are joined by "or" inside one EXPECT_FALSE, so a single one that is left over is
    // enough to fail the check.
    EXPECT_FALSE(settings->encodedConfig() || settings->encodedConfigSavedAt() || settings->serverList()
        || settings->selectedZone() || settings->cachedMembership() || settings->membershipExpiredAt()
        || settings->cachedProducts() || settings->cachedBonuses() || settings->cachedReferralRules()
        || settings->cachedSupportTickets() || settings->showServiceLogs());
    EXPECT_FALSE(settings->hasCachedMembership());
    EXPECT_TRUE(settings->isMembershipExpired());
    // The store is checked on its own, because a value cleared only in memory would come back at
    // the next load. The list also holds keys that the getters above do not cover, such as the
    // legal documents and the purchase mark.
    for (const char* gone : {"encoded_config", "encoded_config_saved_at", "server_list", "selected_zone",
             "cached_membership", "membership_expired_at", "cached_products", "cached_bonuses", "legal_documents",
             "legal_documents_hash", "legal_documents_synced_at", "user_bonus_status", "cached_referral_rules",
             "cached_support_tickets", "ticket_last_seen_at", "has_purchased_product", "show_service_logs"})
        EXPECT_FALSE(store().contains(key(gone))) << gone;

    EXPECT_EQ(settings->themeMode(), ThemeMode::dark);
    EXPECT_EQ(settings->locale(), AppLocale("de"));
    EXPECT_TRUE(settings->routeModeGlobal());
    EXPECT_TRUE(quorval::ApiClient::instance().globalRoute);
    EXPECT_EQ(settings->supportTicketLastSeen().value("1"), "2026-01-01T00:00:00Z");
    // These four caches and the last-seen times outlive the sign-out on purpose. Whether they may
    // stay is decided at the next sign-in, by adoptAccountCaches().
    EXPECT_TRUE(settings->cachedDownlineData() && settings->cachedCommissionStats()
        && settings->cachedCommissionHistory() && settings->cachedReferralStats());
    for (const char* kept : {"theme_mode", "has_theme_preference", "app_language", "route_mode_global",
             "support_ticket_last_seen", "cached_downline_data", "cached_commission_stats", "cached_commission_history",
             "cached_referral_stats", "auth_token"})
        EXPECT_TRUE(store().contains(key(kept))) << kept;
}

TEST_F(SettingsOperations, ASignOutStepThatFailsDoesNotStopTheOthers)
{
    fillEverything(*settings, base);
    base.refuseChangesTo(key("encoded_config"));
    // The returned status carries the failure of the one refused step, although the steps that
    // follow it are still carried out.
    const StoreStatus cleared = run(settings->clearOnSignOut());
    EXPECT_FALSE(cleared);
    EXPECT_TRUE(cleared.error().contains("disk refused")) << cleared.error().toStdString();
    // Everything after the failing step still ran.
    EXPECT_FALSE(settings->encodedConfig());
    for (const char* gone : {"encoded_config_saved_at", "server_list", "selected_zone", "cached_membership",
             "cached_products", "legal_documents", "user_bonus_status", "cached_support_tickets", "show_service_logs"})
        EXPECT_FALSE(store().contains(key(gone))) << gone;
    EXPECT_FALSE(settings->showServiceLogs());
}

// The previous user's data does not come back at the next start when the
// disk was full at sign-out, and the settings kept across it stay.
TEST_F(SettingsOperations, ASignOutOnAFullDiskHoldsThroughARestart)
{
    testing_support::FullDisk disk;
    base.reopen();
    fillEverything(*settings, base);
    // Awaited: every write before it is committed.
    ASSERT_TRUE(store().setString(key("cached_referral_stats"), R"({"s":1})").result());
    // The disk is filled only after the data is committed, so sign-out has to remove values that
    // are really on it.
    disk.fill();
    run(settings->clearOnSignOut());

    base.reopen();
    // The result of the sign-out is not looked at. What counts is that a provider loaded from the
    // reopened store sees none of the user's data, and still has the theme, the language, the
    // route mode and the kept caches.
    settings = loadedSettings();
    EXPECT_FALSE(settings->encodedConfig() || settings->serverList() || settings->selectedZone()
        || settings->cachedMembership() || settings->membershipExpiredAt() || settings->cachedProducts()
        || settings->cachedBonuses() || settings->cachedReferralRules() || settings->cachedSupportTickets()
        || settings->showServiceLogs());
    EXPECT_FALSE(run(settings->loadLegalDocuments()).has_value());
    EXPECT_EQ(settings->themeMode(), ThemeMode::dark);
    EXPECT_EQ(settings->locale(), AppLocale("de"));
    EXPECT_TRUE(settings->routeModeGlobal());
    EXPECT_TRUE(settings->cachedDownlineData() && settings->cachedReferralStats());
    EXPECT_EQ(store().getString(key("auth_token")).value(), "kept-by-the-service");
}

TEST_F(SettingsOperations, SessionStorageSharesTheStore)
{
    // Works on the very store the provider uses, not on a copy, so a change made through one is
    // visible through the other.
    quorval::SessionStorage session(store());
    EXPECT_TRUE(run(session.setString(key("auth_token"), "t")));
    EXPECT_TRUE(run(session.setInt(key("auth_token_timestamp"), 1700000000000)));
    EXPECT_TRUE(run(session.setString(key("user_bonus_status"), "{}")));
    EXPECT_EQ(session.getString(key("auth_token")).value(), "t");
    // Reading a number as text reports a wrong type, not an absent key, so a caller can tell a
    // value of another kind from a missing one.
    EXPECT_TRUE(session.getString(key("auth_token_timestamp")).isWrongType());
    // A key the settings store clears is gone for the service at once.
    run(settings->clearOnSignOut());
    EXPECT_TRUE(session.getString(key("user_bonus_status")).isAbsent());
    EXPECT_TRUE(run(session.remove(key("auth_token"))));
    EXPECT_TRUE(session.getString(key("auth_token")).isAbsent());
}

// Built on the plain fixture, because SettingsOperations would already have loaded a provider in
// SetUp, and here the changes must come before the load.
TEST_F(SettingsFixture, AChoiceMadeWhileLoadingIsNotOverwrittenByTheLoad)
{
    store().setString(key("theme_mode"), "dark");
    store().setBool(key("has_theme_preference"), true);
    store().setString(key("selected_zone"), "jp");
    store().setString(key("support_ticket_last_seen"), R"({"1":"2026-01-01T00:00:00Z"})");
    store().setString(key("cached_products"), R"([{"old":true}])");
    // makeSettings() returns before the loaders have run, while loadedSettings() does not. The
    // assertion after it guards that starting point, without which the test would show nothing.
    auto settings = makeSettings();
    ASSERT_FALSE(settings->isLoaded());

    // The user and the service act before the loaders have run.
    run(settings->setThemeMode(ThemeMode::light));
    run(settings->setSelectedZone(QString("us")));
    // The last-seen times are joined with the stored ones, since each ticket has its own. For the
    // theme, the zone and the products the new value replaces the stored one as a whole.
    runVoid(settings->markSupportTicketSeen("2", "2026-02-01T00:00:00Z"));
    run(settings->cacheProducts(Json::parse(R"([{"new":true}])")));
    ASSERT_TRUE(testing_support::waitUntil([&] { return settings->isLoaded(); }));

    EXPECT_EQ(settings->themeMode(), ThemeMode::light);
    EXPECT_EQ(settings->selectedZone(), "us");
    EXPECT_EQ(settings->cachedProducts(), Json::parse(R"([{"new":true}])"));
    // The stored times were read first, so none is lost.
    EXPECT_EQ(settings->supportTicketLastSeen(),
        (QMap<QString, QString> {{"1", "2026-01-01T00:00:00Z"}, {"2", "2026-02-01T00:00:00Z"}}));
    EXPECT_EQ(Json::parse(store().getString(key("support_ticket_last_seen")).value().toStdString()).size(), 2u);
    EXPECT_EQ(store().getString(key("theme_mode")).value(), "light");
}

TEST_F(SettingsOperations, CachesKeptAcrossSignOutStayWithTheirAccountOnly)
{
    // Fills exactly the caches that sign-out keeps, so that adoptAccountCaches() is the only thing
    // in this test that can remove them.
    auto fillAccountCaches = [this] {
        run(settings->cacheDownlineData(Json {{"d", 1}}));
        run(settings->cacheCommissionStats(Json {{"c", 1}}));
        run(settings->cacheCommissionHistory(Json::parse(R"([{"h":1}])")));
        run(settings->cacheReferralStats(Json {{"s", 1}}));
        runVoid(settings->markSupportTicketSeen("1", "2026-01-01T00:00:00Z"));
    };
    auto accountCachesPresent = [this] {
        return settings->cachedDownlineData() && settings->cachedCommissionStats()
            && settings->cachedCommissionHistory() && settings->cachedReferralStats()
            && !settings->supportTicketLastSeen().isEmpty();
    };

    // Caches from before owners were kept are dropped at the first sign-in.
    fillAccountCaches();
    // No owner is recorded yet, so it cannot be known whose caches these are and they are dropped.
    // The call also records "alice" as the owner, which the next step relies on.
    EXPECT_TRUE(run(settings->adoptAccountCaches("alice")));
    EXPECT_FALSE(settings->cachedDownlineData() || settings->cachedCommissionStats()
        || settings->cachedCommissionHistory() || settings->cachedReferralStats());
    EXPECT_TRUE(settings->supportTicketLastSeen().isEmpty());
    EXPECT_FALSE(store().contains(key("cached_downline_data")));
    EXPECT_FALSE(store().contains(key("support_ticket_last_seen")));

    // Alice signs out and in again: her caches stay.
    fillAccountCaches();
    run(settings->clearOnSignOut());
    // The recorded owner outlived the sign-out and matches, so nothing is dropped.
    EXPECT_TRUE(run(settings->adoptAccountCaches("alice")));
    EXPECT_TRUE(accountCachesPresent());

    // Bob never sees them, not even after a restart.
    run(settings->clearOnSignOut());
    settings.reset();
    base.reopen();
    settings = loadedSettings();
    // Loading does not look at the owner, so Alice's caches are back after the restart. They go
    // only when adoptAccountCaches() is told another name, which is why it has to be called at
    // sign-in before the caches are used.
    EXPECT_TRUE(accountCachesPresent());
    EXPECT_TRUE(run(settings->adoptAccountCaches("bob")));
    EXPECT_FALSE(accountCachesPresent());
    for (const char* gone : {"cached_downline_data", "cached_commission_stats", "cached_commission_history",
             "cached_referral_stats", "support_ticket_last_seen"})
        EXPECT_FALSE(store().contains(key(gone))) << gone;
    // The new owner is recorded as well, so Bob's own caches will be kept the next time he signs
    // in.
    EXPECT_EQ(store().getString(key("account_caches_owner")).value(), "bob");
}

TEST_F(SettingsOperations, ValuesSurviveAReopenOfTheStore)
{
    run(settings->setThemeMode(ThemeMode::dark));
    run(settings->setLanguage(QString("zh_SG")));
    runVoid(settings->setRouteModeGlobal(true));
    run(settings->saveEncodedConfig("eyJhIjoxfQ=="));
    run(settings->setSelectedZone(QString("sg")));
    run(settings->cacheMembership(Json {{"expired_at", "2030-01-01T00:00:00Z"}}));
    runVoid(settings->markSupportTicketSeen("5", "2026-01-01T00:00:00Z"));
    settings.reset();
    base.reopen();
    // The client is a shared instance that still holds the flag set above. Starting it afresh
    // means the flag checked below can only have come from loading the settings.
    quorval::ApiClient::resetInstanceForTesting();

    settings = loadedSettings();
    EXPECT_EQ(settings->themeMode(), ThemeMode::dark);
    EXPECT_EQ(settings->locale(), AppLocale("zh", "SG"));
    EXPECT_TRUE(settings->routeModeGlobal());
    EXPECT_TRUE(quorval::ApiClient::instance().globalRoute);
    EXPECT_EQ(settings->encodedConfig(), "eyJhIjoxfQ==");
    // The clock has not been moved in this test, so now is still the moment of the save.
    EXPECT_EQ(settings->encodedConfigSavedAt(), now);
    EXPECT_EQ(settings->selectedZone(), "sg");
    EXPECT_EQ(settings->membershipExpiredAt(), "2030-01-01T00:00:00Z");
    EXPECT_FALSE(settings->isMembershipExpired());
    EXPECT_EQ(settings->supportTicketLastSeen().value("5"), "2026-01-01T00:00:00Z");
}

namespace {

// A configuration with a node's credentials, as the backend sends it.
const QByteArray kNodePassword = "node-pass-7f3a9c41";
const QByteArray kNodeUuid = "b1946ac9-2f0e-4d7b-9a3c-5e8f1d2c6a70";
// Built from the two constants above, which must stay declared before it: globals in one source
// file are initialised in the order they are written.
const QString kConfigWithCredentials = QString::fromLatin1(
    (R"({"outbounds":[{"type":"vless","tag":"jp-1","server":"jp-1.quorval.test","uuid":")" + kNodeUuid
        + R"("},{"type":"trojan","tag":"jp-2","server":"jp-2.quorval.test","password":")" + kNodePassword + R"("}]})")
        .toBase64());

// The store's file and its kept journal, as a backup or a copy takes them.
QByteArray profileBytes(const QString& file)
{
    QByteArray bytes;
    // A part that does not exist or cannot be opened adds nothing, so the function also works when
    // there is no journal beside the file.
    for (const QString& path : {file, file + "-journal"}) {
        QFile part(path);
        if (part.open(QIODevice::ReadOnly))
            bytes += part.readAll();
    }
    return bytes;
}

} // namespace

// The stored configuration holds none of the node's credentials, however it
// came to be stored: saved now, or an earlier version's plain copy sealed at
// its first read; and it reads back after a restart. Where no credential
// store answers, the key stays in the file and one warning says so.
TEST_F(SettingsOperations, TheStoredConfigurationHoldsNoNodeCredential)
{
    struct Case {
        const char* name;
        bool plainCopyBefore;
        bool credentialsReachable;
    };
    // The four rows combine the two ways a configuration gets into the store with a credential
    // store that answers or does not.
    const Case cases[] = {
        {"saved now", false, true},
        {"an earlier version's plain copy", true, true},
        {"saved with no credential store", false, false},
        {"a plain copy with no credential store", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.reset();
        base.reopen();
        base.credentials().entries.clear();
        base.credentials().reachable = c.credentialsReachable;
        // Each case starts with no configuration and no key, neither in the file nor in the
        // credential store. A key left from the case before would hide whether this one made and
        // placed its own.
        store().purge({key("encoded_config"), key("encoded_config_saved_at"), ConfigSeal::kKeyName}).waitForFinished();
        // Listening starts before the provider is loaded, because sealing a plain copy, and with
        // it the warning, can happen as early as that.
        LogCapture log("quorval.store");
        if (c.plainCopyBefore) {
            // The plain copy has to be committed before the provider loads, so that it really is
            // found unsealed on the first read. The getter then returns the same text, whatever
            // happens to the stored form.
            ASSERT_TRUE(store().setString(key("encoded_config"), kConfigWithCredentials).result());
        }
        settings = loadedSettings();
        if (c.plainCopyBefore) {
            EXPECT_EQ(settings->encodedConfig(), kConfigWithCredentials);
        } else {
            ASSERT_TRUE(run(settings->saveEncodedConfig(kConfigWithCredentials)));
        }
        // The sealed form can reach the store after the load or the save has returned, so the test
        // waits for it before it looks at the file.
        ASSERT_TRUE(testing_support::waitUntil([&] {
            return ConfigSeal::isSealed(store().getString(key("encoded_config")).toOptional().value_or(QString()));
        }));
        EXPECT_EQ(storedConfig(), kConfigWithCredentials);
        // A write of its own, so the seal's commit is settled on disk.
        ASSERT_TRUE(store().setString(key("selected_zone"), "jp").result());

        const QByteArray bytes = profileBytes(base.storeFile());
        EXPECT_FALSE(bytes.contains(kNodePassword));
        EXPECT_FALSE(bytes.contains(kNodeUuid));
        // The configuration is stored as base64, where the password and the uuid do not appear as
        // readable text. Searching for the encoded text is what would find a plain copy left
        // behind, and its first 40 characters would give away one that is only partly overwritten.
        EXPECT_FALSE(bytes.contains(kConfigWithCredentials.toLatin1()));
        EXPECT_FALSE(bytes.contains(kConfigWithCredentials.left(40).toLatin1()));
        // The key is in the credential store only when that can be reached. Otherwise
        // storedConfig() has just opened the seal with the key from the file, and exactly one
        // warning has been logged.
        EXPECT_EQ(base.credentials().entries.contains(ConfigSeal::kKeyName), c.credentialsReachable);
        EXPECT_EQ(log.lines().filter("No credential store answers").size(), c.credentialsReachable ? 0 : 1);

        settings.reset();
        base.reopen();
        settings = loadedSettings();
        EXPECT_EQ(settings->encodedConfig(), kConfigWithCredentials);
    }
}
