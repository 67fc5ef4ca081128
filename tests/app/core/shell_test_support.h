#pragma once

// A private base folder for each test, with the app's process-wide state
// put back as it was at start.

#include "app/core/credential_fake.h"

#include "api/api_client.h"
#include "api/api_service.h"
#include "api/network_manager.h"
#include "connection/network_monitor.h"
#include "connection/node_selection_controller.h"
#include "connection/vmx_channel.h"
#include "core/app_constants.h"
#include "core/app_folders.h"
#include "core/device_identity.h"
#include "core/key_value_store.h"
#include "core/platform_appearance.h"
#include "core/services/connectivity_service.h"
#include "core/theme.h"
#include "core/theme_state.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace shell_testing {

class TempBaseFolder {
public:
    TempBaseFolder()
    {
        quorval::KeyValueStore::resetSharedForTesting();
        quorval::setAppBaseFolderOverride(folder());
    }
    ~TempBaseFolder()
    {
        quorval::KeyValueStore::resetSharedForTesting();
        quorval::setAppBaseFolderOverride(std::nullopt);
    }

    QString folder() const { return dir_.filePath(QStringLiteral("com.brenmoor.quorval")); }
    // The credential store that keeps the session token, in memory.
    credential_testing::MemoryCredentialStore& credentials() const { return *credentials_.store; }
    QString storeFile() const
    {
        return QDir(folder()).filePath(QString::fromLatin1(quorval::KeyValueStore::kFileName));
    }

    // The shared store in this folder, opened now.
    quorval::KeyValueStore& store()
    {
        auto shared = quorval::KeyValueStore::shared();
        EXPECT_TRUE(shared.store) << shared.error.toStdString();
        return *shared.store;
    }

    // Closes the shared store, so the next use opens the file again.
    void reopen() { quorval::KeyValueStore::resetSharedForTesting(); }

    // Makes the database itself refuse to write or remove `key`, as a full
    // or failing disk would; the store in memory knows nothing of it.
    void refuseChangesTo(const QString& key)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(storeFile().toUtf8().constData(), &db), SQLITE_OK);
        // The store's own thread may be committing a write just now.
        sqlite3_busy_timeout(db, 5000);
        const QByteArray quoted = QByteArray("'") + key.toUtf8().replace("'", "''") + "'";
        for (const char* when : {"BEFORE DELETE", "BEFORE UPDATE", "BEFORE INSERT"}) {
            const char* row = QByteArray(when).contains("INSERT") ? "new" : "old";
            const QByteArray sql = QByteArray("CREATE TRIGGER \"refuse ") + when + " " + key.toUtf8() + "\" " + when
                + " ON entries WHEN " + row + ".key = " + quoted + " BEGIN SELECT RAISE(ABORT, 'disk refused'); END";
            char* error = nullptr;
            EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
            sqlite3_free(error);
        }
        sqlite3_close(db);
    }

private:
    QTemporaryDir dir_;
    credential_testing::CredentialStoreScope credentials_;
};

// Puts the process-wide singletons back to their first state.
inline void resetAppSingletons()
{
    quorval::NodeSelectionController::resetInstanceForTesting();
    quorval::NetworkMonitor::resetInstanceForTesting();
    quorval::ConnectivityService::resetInstanceForTesting();
    quorval::VmxChannel::resetInstanceForTesting();
    quorval::ApiService::resetInstanceForTesting();
    quorval::ApiClient::resetInstanceForTesting();
    quorval::NetworkManager::resetInstanceForTesting();
    quorval::AppConstants::reset();
    // No host files: the identity is the "Unknown Device" fallback on every machine.
    quorval::setDeviceIdentitySourcesForTesting(quorval::DeviceIdentitySources {{}, {}});
    quorval::PlatformAppearance::instance().setDarkForTesting(false);
    quorval::ThemeState::instance().show(quorval::lightTheme());
}

} // namespace shell_testing
