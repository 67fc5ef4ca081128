#pragma once

#include "api/api_client.h"
#include "core/settings_keys.h"
#include "core/settings_provider.h"

#include "shell_test_support.h"
#include "support/test_support.h"

#include <QTimeZone>

namespace shell_testing {

using Json = nlohmann::ordered_json;

inline QString key(const char* name)
{
    return quorval::settings_keys::kPrefix + QLatin1String(name);
}

// A settings store over a private base folder, with its own clock.
class SettingsFixture : public ::testing::Test {
protected:
    TempBaseFolder base;
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());

    void SetUp() override { resetAppSingletons(); }
    void TearDown() override { resetAppSingletons(); }

    quorval::KeyValueStore& store() { return base.store(); }

    std::unique_ptr<quorval::SettingsProvider> makeSettings(
        std::chrono::milliseconds tapWindow = std::chrono::seconds(2))
    {
        quorval::SettingsProvider::Options options;
        options.clock = [this] { return now; };
        options.tapWindow = tapWindow;
        // As the root view wires it: the route mode reaches the request core.
        options.routeModeTarget = &quorval::ApiClient::routeModeTarget();
        return std::make_unique<quorval::SettingsProvider>(options);
    }

    std::unique_ptr<quorval::SettingsProvider> loadedSettings()
    {
        auto settings = makeSettings();
        EXPECT_TRUE(testing_support::waitUntil([&] { return settings->isLoaded(); }));
        return settings;
    }

    // The task's answer; a task that never finishes fails the test.
    template <typename T> T run(QCoro::Task<T> task) { return testing_support::runTask(std::move(task)).value(); }

    void runVoid(QCoro::Task<> task) { EXPECT_TRUE(testing_support::runTask(std::move(task))); }
};

// Counts change notifications.
struct Notifications {
    int count = 0;
    QMetaObject::Connection connection;
    explicit Notifications(quorval::SettingsProvider& settings)
    {
        connection = QObject::connect(&settings, &quorval::SettingsProvider::changed, [this] { ++count; });
    }
    ~Notifications() { QObject::disconnect(connection); }
};

} // namespace shell_testing
