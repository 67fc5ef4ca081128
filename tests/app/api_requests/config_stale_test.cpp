// Whether the stored tunnel configuration may be used without a fetch.

#include "core/app_folders.h"
#include "core/key_value_store.h"
#include "core/settings_provider.h"

#include "support/test_support.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using quorval::SettingsProvider;

namespace {

// Checks when a stored configuration counts as too old, by moving a clock that the settings
// provider reads through a callback. Setup points the app's base folder at a temporary directory
// and waits for the provider to load; teardown destroys the provider before it resets the shared
// store and the folder. A test saves a text, changes now and asks again, without reloading
// anything.
class StoredConfig : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());
    std::unique_ptr<SettingsProvider> settings;

    void SetUp() override
    {
        quorval::KeyValueStore::resetSharedForTesting();
        quorval::setAppBaseFolderOverride(folder.filePath(QStringLiteral("com.brenmoor.quorval")));
        SettingsProvider::Options options;
        // Reads the member on each call, so assigning now moves the provider's time at once.
        options.clock = [this] { return now; };
        settings = std::make_unique<SettingsProvider>(options);
        ASSERT_TRUE(testing_support::waitUntil([&] { return settings->isLoaded(); }));
    }
    void TearDown() override
    {
        settings.reset();
        quorval::KeyValueStore::resetSharedForTesting();
        quorval::setAppBaseFolderOverride(std::nullopt);
    }

    void save(const QString& text)
    {
        // An empty result means the save did not finish. The assertion leaves only this helper;
        // the calling test continues.
        ASSERT_TRUE(testing_support::runTask(settings->saveEncodedConfig(text)).has_value());
    }
};

TEST_F(StoredConfig, NothingStoredIsStale)
{
    EXPECT_TRUE(settings->isConfigStale());
}

TEST_F(StoredConfig, AnEmptyTextIsStale)
{
    // Saved at the current time, so its age is zero: being empty is enough to make it stale.
    save(QString());
    EXPECT_TRUE(settings->isConfigStale());
}

TEST_F(StoredConfig, FreshForTwentyFourHoursFromItsSave)
{
    // The limit is inclusive: 86,400,000 ms after the save is still fresh, one millisecond more is
    // not.
    struct Case {
        const char* label;
        qint64 msAfterSave;
        bool stale;
    };
    const Case cases[] = {
        {"just saved", 0, false},
        {"23 hours later", 23LL * 3600 * 1000, false},
        {"exactly 24 hours later", 24LL * 3600 * 1000, false},
        {"a millisecond past 24 hours", 24LL * 3600 * 1000 + 1, true},
        {"25 hours later", 25LL * 3600 * 1000, true},
        // A saved-at time that lies ahead would otherwise keep it fresh
        // forever.
        {"saved an hour ahead of the clock", -3600 * 1000, true},
        {"saved a millisecond ahead of the clock", -1, true},
        {"saved years ahead of the clock", -20LL * 365 * 24 * 3600 * 1000, true},
    };
    save(QStringLiteral("eyJvdXRib3VuZHMiOltdfQ=="));
    // Copied before the loop moves now, so each case counts from the save and not from the
    // previous case.
    const QDateTime savedAt = now;
    for (const Case& c : cases) {
        now = savedAt.addMSecs(c.msAfterSave);
        EXPECT_EQ(settings->isConfigStale(), c.stale) << c.label;
    }
}

} // namespace
