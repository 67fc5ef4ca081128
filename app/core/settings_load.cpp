// The settings store's initial load: one loader per group of keys, each
// absorbing its own failures with the outcome its keys call for.

#include "core/settings_provider.h"

#include "core/config_seal.h"
#include "core/core_logging.h"
#include "core/device_identity.h"
#include "core/key_value_store.h"
#include "core/package_info.h"
#include "core/route_mode_target.h"
#include "core/settings_json.h"
#include "core/settings_keys.h"

#include <QCoro/QCoroTimer>

namespace quorval {

namespace keys = settings_keys;
using settings_json::Read;
using settings_json::Shape;

// A free function holding a QPointer, because the store may be destroyed during any wait: self is
// checked after each co_await before it is used again. The load counts as finished only when the
// configuration and the device identity are both in place.
QCoro::Task<> runInitialLoad(QPointer<SettingsProvider> self)
{
    // The loaders start in a later turn, after the factory has returned the
    // store to its caller.
    auto pause = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(pause);
    if (!self)
        co_return;

    // Started here but awaited last, so that the identity is gathered while the settings load.
    auto identity = getDeviceIdentity();

    // The stored values come from the store's in-memory copy once it is
    // open, so these loaders finish in this turn.
    for (int i = 0; i < static_cast<int>(SettingsProvider::Loader::count); ++i)
        if (static_cast<SettingsProvider::Loader>(i) != SettingsProvider::Loader::configuration)
            self->settle(static_cast<SettingsProvider::Loader>(i));

    self->appVersion_ = packageVersion();
    self->notify();

    auto configuration = self->loadConfiguration();
    co_await std::move(configuration);
    if (!self)
        co_return;

    nlohmann::ordered_json device = co_await std::move(identity);
    if (!self)
        co_return;
    self->deviceInfo_ = std::move(device);

    self->finishLoad();
}

// Waits for the seal, if one is needed, before the configuration is settled, because the loader
// itself cannot wait.
QCoro::Task<> SettingsProvider::loadConfiguration()
{
    const QPointer<SettingsProvider> self(this);
    const auto shared = KeyValueStore::shared();
    const bool stored = shared.store && shared.store->contains(keys::encodedConfig);
    // With nothing stored, or with the configuration settled already, there is nothing to open and
    // the seal is not loaded.
    if (stored && !settled_.test(static_cast<std::size_t>(Loader::configuration))) {
        if (ConfigSeal* seal = configSeal()) {
            auto loading = seal->load();
            co_await std::move(loading);
            if (!self)
                co_return;
        }
    }
    // Does nothing if the configuration was settled during the wait, for instance by a sign-out,
    // whose cleared state then stands.
    settle(Loader::configuration);
}

// A second call returns early, so the promise is finished and the signal sent once. The promise
// comes first: whoever handles the signal finds the future finished.
void SettingsProvider::finishLoad()
{
    if (loadedFuture_.isFinished())
        return;
    loadedPromise_.finish();
    Q_EMIT loadedChanged();
}

// Runs a loader at most once, either from the initial load or earlier, when a method is about to
// change its field.
void SettingsProvider::settle(Loader loader)
{
    const auto index = static_cast<std::size_t>(loader);
    if (settled_.test(index))
        return;
    // Marked before the loader runs, so that a listener woken by its notify can call back in
    // without starting it again. A loader that found no store is marked too and is not retried.
    settled_.set(index);
    const KeyValueStore::Shared shared = KeyValueStore::shared();
    runLoader(loader, shared.store);
}

// Ties each JSON cache to its field, its key and whether it is a list, so that loading, caching
// and resetting agree.
std::optional<SettingsProvider::CacheSlot> SettingsProvider::cacheSlot(Loader loader)
{
    switch (loader) {
    case Loader::serverList:
        return CacheSlot {serverList_, keys::serverList, true};
    case Loader::membership:
        return CacheSlot {cachedMembership_, keys::cachedMembership, false};
    case Loader::products:
        return CacheSlot {cachedProducts_, keys::cachedProducts, true};
    case Loader::bonuses:
        return CacheSlot {cachedBonuses_, keys::cachedBonuses, true};
    case Loader::referralRules:
        return CacheSlot {cachedReferralRules_, keys::cachedReferralRules, false};
    case Loader::downline:
        return CacheSlot {cachedDownlineData_, keys::cachedDownlineData, false};
    case Loader::commissionStats:
        return CacheSlot {cachedCommissionStats_, keys::cachedCommissionStats, false};
    case Loader::commissionHistory:
        return CacheSlot {cachedCommissionHistory_, keys::cachedCommissionHistory, true};
    case Loader::referralStats:
        return CacheSlot {cachedReferralStats_, keys::cachedReferralStats, false};
    case Loader::supportTickets:
        return CacheSlot {cachedSupportTickets_, keys::cachedSupportTickets, true};
    // Loaders whose values are not plain JSON caches have no slot; cacheJson and resetCache must
    // not be called with them.
    default:
        return std::nullopt;
    }
}

// Takes a null store when it could not be opened: fields then keep their defaults. Called through
// settle, which sees to the single run.
void SettingsProvider::runLoader(Loader loader, KeyValueStore* store)
{
    switch (loader) {
    case Loader::theme: {
        // The stored mode counts only once the user has chosen one.
        themeMode_ = ThemeMode::system;
        if (store) {
            const StoreRead<bool> preference = store->getBool(keys::hasThemePreference);
            const StoreRead<QString> mode = store->getString(keys::themeMode);
            // With "dark" stored but no preference recorded, the mode stays system.
            if (!preference.isWrongType()) {
                hasThemePreference_ = preference.hasValue() && preference.value();
                if (hasThemePreference_ && mode.hasValue())
                    themeMode_ = themeModeFromName(mode.value());
            }
        }
        notify();
        break;
    }
    case Loader::language: {
        if (!store)
            break;
        const StoreRead<QString> language = store->getString(keys::appLanguage);
        if (language.isWrongType())
            break;
        if (language.hasValue())
            locale_ = parseStoredLocale(language.value());
        notify();
        break;
    }
    case Loader::serviceLogs: {
        // A missing store is read like a value of the wrong type, so both end as false.
        const StoreRead<bool> shown = store ? store->getBool(keys::showServiceLogs) : StoreRead<bool>::wrongType();
        showServiceLogs_ = shown.hasValue() && shown.value();
        break;
    }
    case Loader::routeMode: {
        const StoreRead<bool> global = store ? store->getBool(keys::routeModeGlobal) : StoreRead<bool>::wrongType();
        routeModeGlobal_ = global.hasValue() && global.value();
        // From here on the backend hears the route mode the user chose.
        if (options_.routeModeTarget)
            options_.routeModeTarget->setGlobalRoute(routeModeGlobal_);
        break;
    }
    case Loader::configuration: {
        if (!store)
            break;
        const StoreRead<QString> config = store->getString(keys::encodedConfig);
        const StoreRead<std::int64_t> savedAt = store->getInt(keys::encodedConfigSavedAt);
        // The configuration and its time are used as a pair: a wrong type in either leaves both
        // unset.
        if (config.isWrongType() || savedAt.isWrongType())
            break;
        if (config.hasValue() && ConfigSeal::isSealed(config.value())) {
            ConfigSeal* seal = configSeal();
            // Without a seal the text cannot be opened, which is handled like a failed opening.
            encodedConfig_ = seal ? seal->open(config.value()) : std::nullopt;
            // Sealed under another key (one a run without a credential
            // store made), or changed since: a fresh one is fetched.
            if (!encodedConfig_) {
                qCWarning(lcSettings) << "The stored configuration cannot be opened; a fresh one is fetched";
                // Leaves before the saved-at time is set, so isConfigStale answers true.
                break;
            }
        } else {
            encodedConfig_ = config.toOptional();
            // An earlier version's copy in the clear: sealed now, in its place.
            if (encodedConfig_ && !encodedConfig_->isEmpty())
                storeConfig(*encodedConfig_, std::nullopt);
        }
        // Without a stored time the configuration is still kept, but isConfigStale reports it
        // stale.
        if (savedAt.hasValue())
            encodedConfigSavedAt_ = QDateTime::fromMSecsSinceEpoch(savedAt.value(), Qt::UTC);
        break;
    }
    case Loader::zone: {
        if (!store)
            break;
        const StoreRead<QString> zone = store->getString(keys::selectedZone);
        if (zone.isWrongType())
            break;
        // An absent key clears the zone; a wrong type, handled above, leaves it as it was.
        selectedZone_ = zone.toOptional();
        notify();
        break;
    }
    case Loader::expiry: {
        if (!store)
            break;
        const StoreRead<QString> expiry = store->getString(keys::membershipExpiredAt);
        if (!expiry.isWrongType())
            membershipExpiredAt_ = expiry.toOptional();
        break;
    }
    case Loader::supportLastSeen: {
        if (!store)
            break;
        const Read read = settings_json::readJson(*store, keys::supportTicketLastSeen, Shape::object);
        if (!read.present())
            break;
        QMap<QString, QString> seen;
        // A time that is not a string is kept as its JSON text; markSupportTicketSeen replaces it
        // if it does not parse as a date.
        for (const auto& [id, at] : read.value.items())
            seen.insert(QString::fromStdString(id), settings_json::jsonToText(at));
        supportTicketLastSeen_ = std::move(seen);
        break;
    }
    default: {
        const auto slot = cacheSlot(loader);
        if (!slot || !store)
            break;
        Read read = settings_json::readJson(*store, slot->key, slot->isList ? Shape::arrayOfObjects : Shape::object);
        // A failed read is treated like an absent one: the field keeps what it had and nothing is
        // reported.
        if (read.present())
            slot->field = std::move(read.value);
        break;
    }
    }
}

} // namespace quorval
