#pragma once

#include "core/app_locale.h"
#include "core/store_status.h"
#include "core/theme_mode.h"

#include <QDateTime>
#include <QFuture>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <bitset>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorval {

class ConfigSeal;
class KeyValueStore;
class RouteModeTarget;

// The app's one store of user settings and cached backend data: each value
// in memory for readers that cannot wait, and in the key-value store to
// survive a restart. An operation changes memory first, then notifies, then
// writes.
class SettingsProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root view")
    Q_PROPERTY(QString themeMode READ themeModeText NOTIFY changed)
    Q_PROPERTY(bool hasThemePreference READ hasThemePreference NOTIFY changed)
    Q_PROPERTY(bool darkMode READ isDarkMode NOTIFY changed)
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY changed)
    Q_PROPERTY(bool routeModeGlobal READ routeModeGlobal NOTIFY changed)
    Q_PROPERTY(bool showServiceLogs READ showServiceLogs NOTIFY changed)
    Q_PROPERTY(int serviceLogTapCount READ serviceLogTapCount NOTIFY changed)
    Q_PROPERTY(QString appVersion READ appVersion NOTIFY changed)
    Q_PROPERTY(QString versionLabel READ versionLabel NOTIFY changed)
    Q_PROPERTY(QString selectedZone READ selectedZoneText NOTIFY changed)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)

public:
    using Json = nlohmann::ordered_json;
    using Clock = std::function<QDateTime()>;

    struct Options {
        // The current time, in UTC.
        Clock clock;
        // How long a service-log tap counts towards the next one.
        std::chrono::milliseconds tapWindow {2000};
        // Told the route mode at its load and at every change; none keeps
        // it in the store only.
        RouteModeTarget* routeModeTarget = nullptr;
    };

    // Starts the initial load in a later turn of the event loop.
    explicit SettingsProvider(QObject* parent = nullptr);
    SettingsProvider(Options options, QObject* parent = nullptr);
    ~SettingsProvider() override;

    // Completes when the initial load has finished; never fails.
    QFuture<void> loaded() const { return loadedFuture_; }
    bool isLoaded() const { return loadedFuture_.isFinished(); }

    // Settings.
    ThemeMode themeMode() const { return themeMode_; }
    bool hasThemePreference() const { return hasThemePreference_; }
    const std::optional<AppLocale>& locale() const { return locale_; }
    const QString& appVersion() const { return appVersion_; }
    QString versionLabel() const;
    int serviceLogTapCount() const { return serviceLogTapCount_; }
    bool showServiceLogs() const { return showServiceLogs_; }
    bool routeModeGlobal() const { return routeModeGlobal_; }
    const std::optional<Json>& deviceInfo() const { return deviceInfo_; }
    const std::optional<QString>& selectedZone() const { return selectedZone_; }
    // The chosen language, else the platform's, as "en" or "zh_SG".
    QString languageCode() const;
    // Dark for dark, light for light; system asks the platform.
    bool isDarkMode() const;
    bool isDarkMode(bool platformIsDark) const;

    // Caches.
    const std::optional<QString>& encodedConfig() const { return encodedConfig_; }
    const std::optional<QDateTime>& encodedConfigSavedAt() const { return encodedConfigSavedAt_; }
    // Whether the stored configuration must be fetched again before use:
    // none, empty, no saved-at time, or saved more than 24 hours ago.
    bool isConfigStale() const;
    const std::optional<Json>& serverList() const { return serverList_; }
    const std::optional<QString>& membershipExpiredAt() const { return membershipExpiredAt_; }
    const std::optional<Json>& cachedMembership() const { return cachedMembership_; }
    const std::optional<Json>& cachedProducts() const { return cachedProducts_; }
    const std::optional<Json>& cachedBonuses() const { return cachedBonuses_; }
    const std::optional<Json>& cachedReferralRules() const { return cachedReferralRules_; }
    const std::optional<Json>& cachedDownlineData() const { return cachedDownlineData_; }
    const std::optional<Json>& cachedCommissionStats() const { return cachedCommissionStats_; }
    const std::optional<Json>& cachedCommissionHistory() const { return cachedCommissionHistory_; }
    const std::optional<Json>& cachedReferralStats() const { return cachedReferralStats_; }
    const std::optional<Json>& cachedSupportTickets() const { return cachedSupportTickets_; }
    // A copy: later changes of the store do not show in it.
    QMap<QString, QString> supportTicketLastSeen() const { return supportTicketLastSeen_; }
    bool hasCachedMembership() const { return cachedMembership_.has_value(); }
    // No expiry, an empty one or one that does not parse counts as expired;
    // an expiry without a zone is UTC, as the backend's times are.
    bool isMembershipExpired() const;

    // Operations.
    QCoro::Task<StoreStatus> setThemeMode(ThemeMode mode);
    Q_INVOKABLE void toggleTheme();
    QCoro::Task<StoreStatus> setLanguage(std::optional<QString> language);
    QCoro::Task<> setRouteModeGlobal(bool global);
    QCoro::Task<StoreStatus> registerServiceLogTap();
    QCoro::Task<StoreStatus> saveEncodedConfig(QString config);
    QCoro::Task<StoreStatus> setSelectedZone(std::optional<QString> zone);
    QCoro::Task<StoreStatus> cacheMembership(Json membership);
    QCoro::Task<StoreStatus> clearMembershipCache();
    QCoro::Task<StoreStatus> cacheServerList(Json servers);
    QCoro::Task<StoreStatus> cacheProducts(Json products);
    QCoro::Task<StoreStatus> cacheBonuses(Json bonuses);
    QCoro::Task<StoreStatus> cacheReferralRules(Json rules);
    QCoro::Task<StoreStatus> cacheDownlineData(Json downline);
    QCoro::Task<StoreStatus> cacheCommissionStats(Json stats);
    QCoro::Task<StoreStatus> cacheCommissionHistory(Json history);
    QCoro::Task<StoreStatus> cacheReferralStats(Json stats);
    QCoro::Task<StoreStatus> cacheSupportTickets(Json tickets);
    QCoro::Task<> markSupportTicketSeen(QString ticketId, QString seenAt);
    QCoro::Task<bool> saveLegalDocuments(Json documents);
    QCoro::Task<std::optional<std::vector<Json>>> loadLegalDocuments();
    // Runs every step even when one fails, and answers the first failure.
    QCoro::Task<StoreStatus> clearOnSignOut();
    // The session save's hook: the caches kept across sign-out stay with
    // the account they were filled for and are dropped for any other.
    QCoro::Task<StoreStatus> adoptAccountCaches(QString accountId);

Q_SIGNALS:
    void changed();
    void loadedChanged();
    // A setting the disk had no room for: it holds for this run only.
    void settingNotSaved();

private:
    // One per loader of the initial load.
    enum class Loader {
        theme,
        language,
        serviceLogs,
        routeMode,
        configuration,
        serverList,
        zone,
        expiry,
        membership,
        products,
        bonuses,
        referralRules,
        downline,
        commissionStats,
        commissionHistory,
        referralStats,
        supportTickets,
        supportLastSeen,
        count
    };

    friend QCoro::Task<> runInitialLoad(QPointer<SettingsProvider> self);

    QString themeModeText() const { return themeModeName(themeMode_); }
    QString selectedZoneText() const { return selectedZone_.value_or(QString()); }
    QDateTime now() const;
    void notify() { Q_EMIT changed(); }
    // Waits for a setting's write and tells of one the disk refused.
    QCoro::Task<StoreStatus> saveSetting(QFuture<StoreStatus> write);
    // The seal of the stored configuration over the shared store; none
    // without one.
    ConfigSeal* configSeal();
    // The configuration's loader, once the seal's key is read when a
    // stored configuration needs it.
    QCoro::Task<> loadConfiguration();
    // Seals `plain` and stores it, with its save time when given, unless
    // another change of the configuration came first.
    QCoro::Task<StoreStatus> storeConfig(QString plain, std::optional<std::int64_t> savedAtMs);

    // Runs a loader unless it already ran. Operations settle the loaders of
    // the fields they change first, so a value the user sets is never
    // overwritten by a load that finishes later.
    void settle(Loader loader);
    void runLoader(Loader loader, KeyValueStore* store);
    void finishLoad();

    // A cached backend answer: its field, its key and whether it is a list.
    struct CacheSlot {
        std::optional<Json>& field;
        const QString& key;
        bool isList;
    };
    std::optional<CacheSlot> cacheSlot(Loader loader);
    QCoro::Task<StoreStatus> cacheJson(Loader loader, Json value);
    // Sets the cache to none and answers its key, for the caller to remove
    // after notifying.
    const QString& resetCache(Loader loader);

    Options options_;
    ThemeMode themeMode_ = ThemeMode::system;
    bool hasThemePreference_ = false;
    std::optional<AppLocale> locale_;
    QString appVersion_;
    int serviceLogTapCount_ = 0;
    bool showServiceLogs_ = false;
    bool routeModeGlobal_ = false;
    QTimer serviceLogTapTimer_;
    std::optional<Json> deviceInfo_;
    QPromise<void> loadedPromise_;
    QFuture<void> loadedFuture_;
    std::optional<QString> encodedConfig_;
    std::optional<QDateTime> encodedConfigSavedAt_;
    std::shared_ptr<ConfigSeal> configSeal_;
    KeyValueStore* configSealStore_ = nullptr;
    std::optional<Json> serverList_;
    std::optional<QString> selectedZone_;
    std::optional<QString> membershipExpiredAt_;
    std::optional<Json> cachedMembership_;
    std::optional<Json> cachedProducts_;
    std::optional<Json> cachedBonuses_;
    std::optional<Json> cachedReferralRules_;
    std::optional<Json> cachedDownlineData_;
    std::optional<Json> cachedCommissionStats_;
    std::optional<Json> cachedCommissionHistory_;
    std::optional<Json> cachedReferralStats_;
    std::optional<Json> cachedSupportTickets_;
    QMap<QString, QString> supportTicketLastSeen_;

    std::bitset<static_cast<std::size_t>(Loader::count)> settled_;
};

} // namespace quorval
