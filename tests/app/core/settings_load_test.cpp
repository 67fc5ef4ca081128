// The settings store's initial load: every loader with its stored values,
// absent keys and failures.

#include "settings_test_support.h"

#include "api/api_client.h"
#include "core/package_info.h"

#include <gtest/gtest.h>

using namespace shell_testing;
using quorval::AppLocale;
using quorval::KeyValueStore;
using quorval::SettingsProvider;
using quorval::ThemeMode;

namespace {

class SettingsLoad : public SettingsFixture { };

// One row of the table below: `stored` fills an emptied store before the settings object is made,
// and `expect` reads the object once its load is done. The name goes into the failure trace, as
// the cases share one test body.
struct LoadCase {
    std::string name;
    std::function<void(KeyValueStore&)> stored;
    std::function<void(const SettingsProvider&)> expect;
};

} // namespace

// Writes nothing first, so each value checked here is what a loader gives for an absent key.
TEST_F(SettingsLoad, AFirstStartLoadsTheDefaults)
{
    auto settings = loadedSettings();
    EXPECT_EQ(settings->themeMode(), ThemeMode::system);
    EXPECT_FALSE(settings->hasThemePreference());
    EXPECT_FALSE(settings->locale().has_value());
    EXPECT_FALSE(settings->routeModeGlobal());
    // The route mode is held in two places, the settings object and the shared API client, and the
    // load must leave both the same.
    EXPECT_FALSE(quorval::ApiClient::instance().globalRoute);
    EXPECT_FALSE(settings->showServiceLogs());
    EXPECT_EQ(settings->serviceLogTapCount(), 0);
    EXPECT_EQ(settings->appVersion(), quorval::packageVersion());
    EXPECT_EQ(settings->versionLabel(), "v" + quorval::packageVersion());
    // The parentheses around the Json are needed: the preprocessor does not group by braces, so
    // the commas inside them would split the macro's arguments.
    EXPECT_EQ(
        settings->deviceInfo(), (Json {{"name", "Unknown Device"}, {"serial", "unknown"}, {"system", "unknown"}}));
    // One check for all the optional values: a single one that is set makes it fail, though the
    // failure does not say which.
    EXPECT_FALSE(settings->encodedConfig() || settings->encodedConfigSavedAt() || settings->serverList()
        || settings->selectedZone() || settings->membershipExpiredAt() || settings->cachedMembership()
        || settings->cachedProducts() || settings->cachedBonuses() || settings->cachedReferralRules()
        || settings->cachedDownlineData() || settings->cachedCommissionStats() || settings->cachedCommissionHistory()
        || settings->cachedReferralStats() || settings->cachedSupportTickets());
    // This getter returns a plain map, not an optional, so an absent key shows as an empty map.
    EXPECT_TRUE(settings->supportTicketLastSeen().isEmpty());
}

// Runs the table one row at a time against a store holding only that row's keys. Many rows store a
// value of the wrong type on purpose: it is not converted, and the getter then gives the same as
// for an absent key.
TEST_F(SettingsLoad, StoredValuesAndTheirEdgeCases)
{
    const std::vector<LoadCase> cases = {
        {"dark without a preference is system", [](KeyValueStore& s) { s.setString(key("theme_mode"), "dark"); },
            [](const SettingsProvider& p) { EXPECT_EQ(p.themeMode(), ThemeMode::system); }},
        {"dark with the preference false is system",
            [](KeyValueStore& s) {
                s.setString(key("theme_mode"), "dark");
                // An explicit false counts the same as an absent preference: the stored mode is
                // used only when this key holds true.
                s.setBool(key("has_theme_preference"), false);
            },
            [](const SettingsProvider& p) { EXPECT_EQ(p.themeMode(), ThemeMode::system); }},
        {"dark with the preference is dark",
            [](KeyValueStore& s) {
                s.setString(key("theme_mode"), "dark");
                s.setBool(key("has_theme_preference"), true);
            },
            [](const SettingsProvider& p) {
                // Both keys are in place, so the stored mode gets through. Without the second one
                // the same "dark" loads as system, as the rows above show.
                EXPECT_EQ(p.themeMode(), ThemeMode::dark);
                EXPECT_TRUE(p.hasThemePreference());
            }},
        {"light with the preference is light",
            [](KeyValueStore& s) {
                s.setString(key("theme_mode"), "light");
                s.setBool(key("has_theme_preference"), true);
            },
            [](const SettingsProvider& p) { EXPECT_EQ(p.themeMode(), ThemeMode::light); }},
        {"another mode text with the preference is system",
            [](KeyValueStore& s) {
                // The mode text is matched by exact case: "Dark" is not "dark", and an unknown
                // text falls back to system even with the preference set.
                s.setString(key("theme_mode"), "Dark");
                s.setBool(key("has_theme_preference"), true);
            },
            [](const SettingsProvider& p) { EXPECT_EQ(p.themeMode(), ThemeMode::system); }},
        {"the preference without a mode is system",
            [](KeyValueStore& s) { s.setBool(key("has_theme_preference"), true); },
            [](const SettingsProvider& p) { EXPECT_EQ(p.themeMode(), ThemeMode::system); }},
        {"a preference stored as text is the theme loader's failure",
            [](KeyValueStore& s) {
                s.setString(key("theme_mode"), "dark");
                // The text "true" is not read as the boolean true. The whole theme load fails on
                // it, so the valid "dark" beside it has no effect either.
                s.setString(key("has_theme_preference"), "true");
            },
            [](const SettingsProvider& p) { EXPECT_EQ(p.themeMode(), ThemeMode::system); }},
        {"zh_SG is Chinese with region SG", [](KeyValueStore& s) { s.setString(key("app_language"), "zh_SG"); },
            [](const SettingsProvider& p) { EXPECT_EQ(p.locale(), AppLocale("zh", "SG")); }},
        {"pt is Portuguese alone", [](KeyValueStore& s) { s.setString(key("app_language"), "pt"); },
            [](const SettingsProvider& p) {
                EXPECT_EQ(p.locale(), AppLocale("pt"));
                // With no region the code is the language alone, with no separator after it; with
                // one the two are joined by an underscore, as in "he_MM" below.
                EXPECT_EQ(p.languageCode(), "pt");
            }},
        {"three parts give language and region",
            [](KeyValueStore& s) { s.setString(key("app_language"), "sr_RS_latin"); },
            [](const SettingsProvider& p) { EXPECT_EQ(p.locale(), AppLocale("sr", "RS")); }},
        {"a deprecated code is replaced", [](KeyValueStore& s) { s.setString(key("app_language"), "iw_BU"); },
            [](const SettingsProvider& p) { EXPECT_EQ(p.languageCode(), "he_MM"); }},
        {"a language stored as a number changes nothing", [](KeyValueStore& s) { s.setInt(key("app_language"), 7); },
            [](const SettingsProvider& p) { EXPECT_FALSE(p.locale().has_value()); }},
        {"global route mode", [](KeyValueStore& s) { s.setBool(key("route_mode_global"), true); },
            [](const SettingsProvider& p) {
                // Checks the copy in the API client as well, since a load that set only the
                // settings object would leave the two in disagreement.
                EXPECT_TRUE(p.routeModeGlobal());
                EXPECT_TRUE(quorval::ApiClient::instance().globalRoute);
            }},
        {"route mode stored as text is smart", [](KeyValueStore& s) { s.setString(key("route_mode_global"), "true"); },
            [](const SettingsProvider& p) {
                EXPECT_FALSE(p.routeModeGlobal());
                // The row before this one left a true in the same shared client, so this also
                // shows that nothing carries over between rows.
                EXPECT_FALSE(quorval::ApiClient::instance().globalRoute);
            }},
        {"service logs unlocked", [](KeyValueStore& s) { s.setBool(key("show_service_logs"), true); },
            [](const SettingsProvider& p) { EXPECT_TRUE(p.showServiceLogs()); }},
        {"service logs stored as text stay hidden",
            [](KeyValueStore& s) { s.setString(key("show_service_logs"), "true"); },
            [](const SettingsProvider& p) { EXPECT_FALSE(p.showServiceLogs()); }},
        {"one day of milliseconds is 1970-01-02 UTC",
            [](KeyValueStore& s) {
                s.setString(key("encoded_config"), "eyJhIjoxfQ==");
                // The time is stored as milliseconds since the epoch: 24 * 60 * 60 * 1000 =
                // 86,400,000 is exactly one day, which gives midnight UTC on 2 January 1970.
                s.setInt(key("encoded_config_saved_at"), 86'400'000);
            },
            [](const SettingsProvider& p) {
                EXPECT_EQ(p.encodedConfig(), "eyJhIjoxfQ==");
                // Stops here if the time is absent, because the next lines dereference it. The
                // return leaves only this lambda, so the rows after it still run.
                ASSERT_TRUE(p.encodedConfigSavedAt());
                EXPECT_EQ(*p.encodedConfigSavedAt(), QDateTime(QDate(1970, 1, 2), QTime(0, 0), QTimeZone::utc()));
                // QDateTime compares moments, so a local time for the same instant would pass the
                // check above; the time spec has to be checked on its own.
                EXPECT_EQ(p.encodedConfigSavedAt()->timeSpec(), Qt::UTC);
            }},
        {"a configuration without its time",
            [](KeyValueStore& s) { s.setString(key("encoded_config"), "eyJhIjoxfQ=="); },
            [](const SettingsProvider& p) {
                // An absent time is allowed and leaves the configuration usable, unlike a time of
                // the wrong type in the next row.
                EXPECT_EQ(p.encodedConfig(), "eyJhIjoxfQ==");
                EXPECT_FALSE(p.encodedConfigSavedAt());
            }},
        {"a saved-at time stored as text gives both none",
            [](KeyValueStore& s) {
                s.setString(key("encoded_config"), "eyJhIjoxfQ==");
                // The same digits as a valid time, but stored as text. The configuration and its
                // time load as a pair, so this failure also drops the configuration, which is
                // itself stored correctly.
                s.setString(key("encoded_config_saved_at"), "86400000");
            },
            [](const SettingsProvider& p) {
                EXPECT_FALSE(p.encodedConfig());
                EXPECT_FALSE(p.encodedConfigSavedAt());
            }},
        {"the zone", [](KeyValueStore& s) { s.setString(key("selected_zone"), "jp"); },
            [](const SettingsProvider& p) { EXPECT_EQ(p.selectedZone(), "jp"); }},
        {"the expiry text unchanged",
            [](KeyValueStore& s) { s.setString(key("membership_expired_at"), "2030-01-01T00:00:00"); },
            [](const SettingsProvider& p) { EXPECT_EQ(p.membershipExpiredAt(), "2030-01-01T00:00:00"); }},
        {"products holding an object are none", [](KeyValueStore& s) { s.setString(key("cached_products"), "{}"); },
            [](const SettingsProvider& p) { EXPECT_FALSE(p.cachedProducts()); }},
        {"products holding empty text are none", [](KeyValueStore& s) { s.setString(key("cached_products"), ""); },
            [](const SettingsProvider& p) { EXPECT_FALSE(p.cachedProducts()); }},
        {"products holding a list of objects",
            [](KeyValueStore& s) { s.setString(key("cached_products"), R"([{"id":1},{"id":2}])"); },
            [](const SettingsProvider& p) { EXPECT_EQ(p.cachedProducts(), Json::parse(R"([{"id":1},{"id":2}])")); }},
        {"a list with an entry that is not an object is none",
            [](KeyValueStore& s) { s.setString(key("cached_commission_history"), R"([{"id":1},3])"); },
            [](const SettingsProvider& p) { EXPECT_FALSE(p.cachedCommissionHistory()); }},
        {"a membership holding a list is none", [](KeyValueStore& s) { s.setString(key("cached_membership"), "[]"); },
            [](const SettingsProvider& p) { EXPECT_FALSE(p.cachedMembership()); }},
        {"a server list that is not JSON is none", [](KeyValueStore& s) { s.setString(key("server_list"), "[{"); },
            [](const SettingsProvider& p) { EXPECT_FALSE(p.serverList()); }},
        {"every cache in its place",
            [](KeyValueStore& s) {
                // The values differ from key to key, so a loader that read a neighbour's key would
                // show up as a mismatch. The shapes matter too: a list key takes a list of objects
                // and an object key takes an object, and the rows above show the wrong shape
                // giving none.
                s.setString(key("server_list"), R"([{"zone":"jp"}])");
                s.setString(key("cached_membership"), R"({"expired_at":"2030-01-01"})");
                s.setString(key("cached_bonuses"), R"([{"b":1}])");
                s.setString(key("cached_referral_rules"), R"({"r":1})");
                s.setString(key("cached_downline_data"), R"({"d":1})");
                s.setString(key("cached_commission_stats"), R"({"c":1})");
                s.setString(key("cached_commission_history"), R"([{"h":1}])");
                s.setString(key("cached_referral_stats"), R"({"s":1})");
                s.setString(key("cached_support_tickets"), R"([{"t":1}])");
            },
            [](const SettingsProvider& p) {
                EXPECT_EQ(p.serverList(), Json::parse(R"([{"zone":"jp"}])"));
                EXPECT_EQ(p.cachedMembership(), Json::parse(R"({"expired_at":"2030-01-01"})"));
                EXPECT_TRUE(p.hasCachedMembership());
                EXPECT_EQ(p.cachedBonuses(), Json::parse(R"([{"b":1}])"));
                EXPECT_EQ(p.cachedReferralRules(), Json::parse(R"({"r":1})"));
                EXPECT_EQ(p.cachedDownlineData(), Json::parse(R"({"d":1})"));
                EXPECT_EQ(p.cachedCommissionStats(), Json::parse(R"({"c":1})"));
                EXPECT_EQ(p.cachedCommissionHistory(), Json::parse(R"([{"h":1}])"));
                EXPECT_EQ(p.cachedReferralStats(), Json::parse(R"({"s":1})"));
                EXPECT_EQ(p.cachedSupportTickets(), Json::parse(R"([{"t":1}])"));
            }},
        {"last-seen values become text",
            [](KeyValueStore& s) {
                // Mixes a number and a text on purpose: 5 becomes "5", while the text value comes
                // out as it is, with no JSON quotes around it.
                s.setString(key("support_ticket_last_seen"), R"({"12": 5, "13": "2026-01-01T00:00:00Z"})");
            },
            [](const SettingsProvider& p) {
                EXPECT_EQ(
                    p.supportTicketLastSeen(), (QMap<QString, QString> {{"12", "5"}, {"13", "2026-01-01T00:00:00Z"}}));
            }},
        {"last-seen text that is not JSON is an empty map",
            [](KeyValueStore& s) { s.setString(key("support_ticket_last_seen"), "not json"); },
            [](const SettingsProvider& p) { EXPECT_TRUE(p.supportTicketLastSeen().isEmpty()); }},
        {"a cache stored as a boolean is none", [](KeyValueStore& s) { s.setBool(key("cached_referral_rules"), true); },
            [](const SettingsProvider& p) { EXPECT_FALSE(p.cachedReferralRules()); }},
    };
    // The rows share one fixture and one store, so the clean-up at the top of the loop is what
    // keeps them independent and lets them be reordered or added to freely.
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what outlives a row: the "global route mode" row, for one, turns on a flag in the
        // shared API client that the next row expects to be off.
        shell_testing::resetAppSingletons();
        for (const QString& k : store().keys())
            store().remove(k);
        // Has to come before the settings object is made, since the initial load is what reads
        // these values.
        c.stored(store());
        auto settings = loadedSettings();
        c.expect(*settings);
    }
}

TEST_F(SettingsLoad, TheLoadRunsAfterTheFactoryHasReturned)
{
    // Stored before the settings object exists, so an empty zone further down can only mean that
    // the load has not run yet, not that the key is absent.
    store().setString(key("selected_zone"), "jp");
    // Uses makeSettings() and not loadedSettings(), because the state between construction and the
    // end of the load is what is being tested.
    auto settings = makeSettings();
    // Nothing is read in the turn that made the store.
    EXPECT_FALSE(settings->selectedZone());
    EXPECT_FALSE(settings->isLoaded());
    // An assertion, as the zone below means nothing until the load is done.
    ASSERT_TRUE(testing_support::waitUntil([&] { return settings->isLoaded(); }));
    EXPECT_EQ(settings->selectedZone(), "jp");
}

// Compares notice counts, not fixed numbers, so adding a loader does not break the test. If a load
// with no stored keys gives 10 notices, a valid language must also give 10 and a failed one 9.
TEST_F(SettingsLoad, TheLanguageLoaderNotifiesOnlyWhenItSucceeds)
{
    // Only the language loader is told apart here: the others' notices
    // come in both cases and are counted once for each case.
    auto countWith = [this](std::function<void(KeyValueStore&)> stored) {
        // Empties the store so that the key written by `stored` is the only difference between one
        // count and another.
        for (const QString& k : store().keys())
            store().remove(k);
        stored(store());
        auto settings = makeSettings();
        // Attached in the same turn that made the settings, before the deferred load runs.
        // Starting from loadedSettings() would be too late, with the load's notices already sent.
        Notifications notes(*settings);
        EXPECT_TRUE(testing_support::waitUntil([&] { return settings->isLoaded(); }));
        return notes.count;
    };
    // The baseline. An absent key counts as a success, so the language loader's notice is included
    // here.
    const int absent = countWith([](KeyValueStore&) {});
    const int present = countWith([](KeyValueStore& s) { s.setString(key("app_language"), "de"); });
    // A boolean where text is expected makes the loader fail, and its one notice is missing from
    // the count.
    const int failed = countWith([](KeyValueStore& s) { s.setBool(key("app_language"), true); });
    EXPECT_EQ(present, absent);
    EXPECT_EQ(failed, absent - 1);
    // The zone loader keeps the same rule, measured against the same baseline: only its own notice
    // goes missing, so one loader's failure does not silence the others.
    const int zoneFailed = countWith([](KeyValueStore& s) { s.setBool(key("selected_zone"), true); });
    EXPECT_EQ(zoneFailed, absent - 1);
}

TEST_F(SettingsLoad, AStoreThatCannotBeOpenedLeavesTheDefaultsAndStillCompletes)
{
    // A file where the folder should be.
    QFile blocker(base.folder());
    // Opening for writing creates the file, which works only while no folder exists at that path.
    // If it failed, the store could open normally and the test would prove nothing.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Starts from the opposite of the default, so the false expected below shows that the load
    // sets the flag back even when there is nothing to read.
    quorval::ApiClient::instance().globalRoute = true;
    auto settings = loadedSettings();
    EXPECT_EQ(settings->themeMode(), ThemeMode::system);
    EXPECT_FALSE(settings->routeModeGlobal());
    EXPECT_FALSE(quorval::ApiClient::instance().globalRoute);
    // The load counts as finished although the store could not be opened, so code that waits for
    // isLoaded() does not wait forever.
    EXPECT_TRUE(settings->isLoaded());
}
