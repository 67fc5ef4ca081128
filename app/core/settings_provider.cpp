#include "core/settings_provider.h"

#include "core/backend_time.h"
#include "core/config_seal.h"
#include "core/config_text.h"
#include "core/credential_store.h"

#include "core/core_logging.h"
#include "core/key_value_store.h"
#include "core/platform_appearance.h"
#include "core/route_mode_target.h"
#include "core/settings_json.h"
#include "core/settings_keys.h"
#include "core/utc_date.h"

#include <QCoro/QCoroFuture>

namespace quorval {

namespace keys = settings_keys;

QCoro::Task<> runInitialLoad(QPointer<SettingsProvider> self);

SettingsProvider::SettingsProvider(QObject* parent)
    : SettingsProvider(Options {}, parent)
{
}

SettingsProvider::SettingsProvider(Options options, QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
{
    loadedFuture_ = loadedPromise_.future();
    loadedPromise_.start();
    serviceLogTapTimer_.setSingleShot(true);
    connect(&serviceLogTapTimer_, &QTimer::timeout, this, [this] { serviceLogTapCount_ = 0; });
    connect(&PlatformAppearance::instance(), &PlatformAppearance::changed, this, [this] {
        if (themeMode_ == ThemeMode::system)
            notify();
    });
    // Not awaited: the load runs on while the caller goes on with the store.
    runInitialLoad(QPointer<SettingsProvider>(this));
}

SettingsProvider::~SettingsProvider()
{
    // A reader still waiting on the load is released, not left hanging.
    if (!loadedFuture_.isFinished())
        loadedPromise_.finish();
}

QDateTime SettingsProvider::now() const
{
    return options_.clock ? options_.clock().toUTC() : QDateTime::currentDateTimeUtc();
}

QString SettingsProvider::versionLabel() const
{
    return appVersion_.isEmpty() ? QString() : QStringLiteral("v") + appVersion_;
}

QString SettingsProvider::languageCode() const
{
    return locale_.value_or(platformLocale()).code();
}

bool SettingsProvider::isDarkMode() const
{
    return isDarkMode(PlatformAppearance::instance().isDark());
}

bool SettingsProvider::isDarkMode(bool platformIsDark) const
{
    switch (themeMode_) {
    case ThemeMode::dark:
        return true;
    case ThemeMode::light:
        return false;
    case ThemeMode::system:
        break;
    }
    return platformIsDark;
}

bool SettingsProvider::isMembershipExpired() const
{
    if (!membershipExpiredAt_ || membershipExpiredAt_->isEmpty())
        return true;
    const std::string text = membershipExpiredAt_->toStdString();
    std::optional<DateTime> expiry = parseIsoDateTime(text);
    // The backend's times are UTC: one written without a zone is read as
    // UTC, like the app's other expiry checks, not shifted by the user's
    // offset.
    if (expiry && !expiry->utc)
        expiry = tryParseUtcDate(text);
    if (!expiry)
        return true;
    // By the backend's clock when the local one is wrong.
    const TimePoint local {std::chrono::microseconds(now().toMSecsSinceEpoch() * 1000)};
    return BackendTime::instance().judged(local) > expiry->time;
}

QCoro::Task<StoreStatus> SettingsProvider::setThemeMode(ThemeMode mode)
{
    settle(Loader::theme);
    if (mode == themeMode_)
        co_return StoreStatus::success();
    themeMode_ = mode;
    hasThemePreference_ = true;
    notify();
    const auto shared = KeyValueStore::shared();
    if (!shared.store)
        co_return StoreStatus::failure(settings_json::storeUnavailable(shared.error));
    // One commit: a mode without its preference flag is never on disk.
    std::vector<StoreChange> changes;
    changes.push_back({keys::themeMode, themeModeName(mode)});
    changes.push_back({keys::hasThemePreference, true});
    co_return co_await saveSetting(shared.store->apply(std::move(changes)));
}

QCoro::Task<StoreStatus> SettingsProvider::saveSetting(QFuture<StoreStatus> write)
{
    const QPointer<SettingsProvider> self(this);
    const StoreStatus written = co_await write;
    if (self && written.isDiskFull())
        Q_EMIT self->settingNotSaved();
    co_return written;
}

void SettingsProvider::toggleTheme()
{
    settle(Loader::theme);
    // Returns at once; the write finishes on its own.
    setThemeMode(themeMode_ == ThemeMode::dark ? ThemeMode::light : ThemeMode::dark);
}

QCoro::Task<StoreStatus> SettingsProvider::setLanguage(std::optional<QString> language)
{
    settle(Loader::language);
    // Taken for this run even when the disk cannot keep it.
    if (language)
        locale_ = parseStoredLocale(*language);
    else
        locale_.reset();
    const auto shared = KeyValueStore::shared();
    if (!shared.store) {
        notify();
        co_return StoreStatus::failure(settings_json::storeUnavailable(shared.error));
    }
    // Made before the notice, so a listener reads the new value back from
    // the store. A named future: GCC 12 loses track of a temporary chosen
    // by ?: across a co_await.
    const StoreWrite write
        = language ? shared.store->setString(keys::appLanguage, *language) : shared.store->remove(keys::appLanguage);
    notify();
    co_return co_await saveSetting(write);
}

QCoro::Task<> SettingsProvider::setRouteModeGlobal(bool global)
{
    settle(Loader::routeMode);
    if (global == routeModeGlobal_)
        co_return;
    routeModeGlobal_ = global;
    if (options_.routeModeTarget)
        options_.routeModeTarget->setGlobalRoute(global);
    notify();
    const auto shared = KeyValueStore::shared();
    const StoreWrite write = shared.store
        ? shared.store->setBool(keys::routeModeGlobal, global)
        : KeyValueStore::resolved(StoreStatus::failure(settings_json::storeUnavailable(shared.error)));
    const StoreStatus written = co_await saveSetting(write);
    if (!written)
        qCWarning(lcSettings).noquote() << QStringLiteral("Failed to persist route mode: ") + written.error();
}

QCoro::Task<StoreStatus> SettingsProvider::registerServiceLogTap()
{
    settle(Loader::serviceLogs);
    if (showServiceLogs_)
        co_return StoreStatus::success();
    serviceLogTapTimer_.start(options_.tapWindow);
    ++serviceLogTapCount_;
    if (serviceLogTapCount_ < 5)
        co_return StoreStatus::success();
    showServiceLogs_ = true;
    serviceLogTapTimer_.stop();
    const auto shared = KeyValueStore::shared();
    const StoreWrite written = shared.store
        ? shared.store->setBool(keys::showServiceLogs, true)
        : KeyValueStore::resolved(StoreStatus::failure(settings_json::storeUnavailable(shared.error)));
    notify();
    co_return co_await saveSetting(written);
}

QCoro::Task<StoreStatus> SettingsProvider::saveEncodedConfig(QString config)
{
    // A configuration nested too deeply is never taken: no decode would
    // take it, so a stored copy would only stand in for a fresh one.
    if (const DecodedConfig decoded = decodeConfigText(config); decoded.error == kConfigTooDeep)
        co_return StoreStatus::failure(QString::fromStdString(decoded.error));
    settle(Loader::configuration);
    // Saving the same text again keeps the time it was first saved.
    const bool unchanged = encodedConfig_ == config && encodedConfigSavedAt_.has_value();
    encodedConfig_ = config;
    if (!unchanged)
        encodedConfigSavedAt_ = now();
    notify();
    std::optional<std::int64_t> savedAt;
    if (!unchanged)
        savedAt = encodedConfigSavedAt_->toMSecsSinceEpoch();
    auto storing = storeConfig(std::move(config), savedAt);
    co_return co_await std::move(storing);
}

ConfigSeal* SettingsProvider::configSeal()
{
    const auto shared = KeyValueStore::shared();
    if (!shared.store)
        return nullptr;
    if (!configSeal_ || configSealStore_ != shared.store) {
        configSeal_ = std::make_shared<ConfigSeal>(*shared.store, CredentialStore::shared());
        configSealStore_ = shared.store;
    }
    return configSeal_.get();
}

QCoro::Task<StoreStatus> SettingsProvider::storeConfig(QString plain, std::optional<std::int64_t> savedAtMs)
{
    const QPointer<SettingsProvider> self(this);
    ConfigSeal* found = configSeal();
    if (!found)
        co_return StoreStatus::failure(settings_json::storeUnavailable(KeyValueStore::shared().error));
    const std::shared_ptr<ConfigSeal> seal = found->shared_from_this();
    auto loading = seal->load();
    const bool loaded = co_await std::move(loading);
    if (!self)
        co_return StoreStatus::failure(QStringLiteral("the settings store has gone"));
    // A later save, or a sign-out's clearing, came while the key was read:
    // this text is no longer the one to keep.
    if (encodedConfig_ != plain)
        co_return StoreStatus::success();
    const auto shared = KeyValueStore::shared();
    if (!shared.store)
        co_return StoreStatus::failure(settings_json::storeUnavailable(shared.error));
    const std::optional<QString> sealed = loaded ? seal->seal(plain) : std::nullopt;
    // Never stored in the clear: kept for this run only.
    if (!sealed)
        co_return StoreStatus::failure(QStringLiteral("the configuration cannot be sealed"));
    std::vector<StoreChange> changes {{keys::encodedConfig, *sealed}};
    if (savedAtMs)
        changes.push_back({keys::encodedConfigSavedAt, *savedAtMs});
    co_return co_await shared.store->apply(std::move(changes));
}

QCoro::Task<StoreStatus> SettingsProvider::setSelectedZone(std::optional<QString> zone)
{
    settle(Loader::zone);
    selectedZone_ = zone;
    notify();
    const auto shared = KeyValueStore::shared();
    if (!shared.store)
        co_return StoreStatus::failure(settings_json::storeUnavailable(shared.error));
    const StoreWrite write
        = zone ? shared.store->setString(keys::selectedZone, *zone) : shared.store->remove(keys::selectedZone);
    co_return co_await saveSetting(write);
}

} // namespace quorval
