// The settings store's caches of backend answers, the legal documents, the
// support last-seen times and the clearing at sign-out.

#include "core/core_logging.h"
#include "core/settings_provider.h"

#include "core/key_value_store.h"
#include "core/settings_json.h"
#include "core/settings_keys.h"

#include "core/utc_date.h"

namespace quorval {

namespace keys = settings_keys;

namespace {

// The first failure of a series of steps that all run.
class FirstFailure {
public:
    void add(const StoreStatus& status)
    {
        if (!status && first_.isOk())
            first_ = status;
    }
    const StoreStatus& result() const { return first_; }

private:
    StoreStatus first_ = StoreStatus::success();
};

StoreStatus removeKey(const KeyValueStore::Shared& shared, const QString& key)
{
    if (!shared.store)
        return StoreStatus::failure(settings_json::storeUnavailable(shared.error));
    return shared.store->remove(key);
}

} // namespace

QCoro::Task<StoreStatus> SettingsProvider::cacheJson(Loader loader, Json value)
{
    settle(loader);
    const auto slot = cacheSlot(loader);
    Q_ASSERT(slot);
    slot->field = std::move(value);
    notify();
    const auto shared = KeyValueStore::shared();
    if (!shared.store)
        co_return StoreStatus::failure(settings_json::storeUnavailable(shared.error));
    co_return settings_json::writeJson(*shared.store, slot->key, *slot->field);
}

const QString& SettingsProvider::resetCache(Loader loader)
{
    settle(loader);
    const auto slot = cacheSlot(loader);
    Q_ASSERT(slot);
    slot->field.reset();
    return slot->key;
}

QCoro::Task<StoreStatus> SettingsProvider::cacheServerList(Json servers)
{
    return cacheJson(Loader::serverList, std::move(servers));
}

QCoro::Task<StoreStatus> SettingsProvider::cacheProducts(Json products)
{
    return cacheJson(Loader::products, std::move(products));
}

QCoro::Task<StoreStatus> SettingsProvider::cacheBonuses(Json bonuses)
{
    return cacheJson(Loader::bonuses, std::move(bonuses));
}

QCoro::Task<StoreStatus> SettingsProvider::cacheReferralRules(Json rules)
{
    return cacheJson(Loader::referralRules, std::move(rules));
}

QCoro::Task<StoreStatus> SettingsProvider::cacheDownlineData(Json downline)
{
    return cacheJson(Loader::downline, std::move(downline));
}

QCoro::Task<StoreStatus> SettingsProvider::cacheCommissionStats(Json stats)
{
    return cacheJson(Loader::commissionStats, std::move(stats));
}

QCoro::Task<StoreStatus> SettingsProvider::cacheCommissionHistory(Json history)
{
    return cacheJson(Loader::commissionHistory, std::move(history));
}

QCoro::Task<StoreStatus> SettingsProvider::cacheReferralStats(Json stats)
{
    return cacheJson(Loader::referralStats, std::move(stats));
}

QCoro::Task<StoreStatus> SettingsProvider::cacheSupportTickets(Json tickets)
{
    return cacheJson(Loader::supportTickets, std::move(tickets));
}

QCoro::Task<StoreStatus> SettingsProvider::cacheMembership(Json membership)
{
    settle(Loader::membership);
    settle(Loader::expiry);
    const auto found = membership.is_object() ? membership.find("expired_at") : membership.end();
    const QString expiry
        = found == membership.end() || found->is_null() ? QString() : settings_json::jsonToText(*found);
    cachedMembership_ = std::move(membership);
    // An answer without an expiry keeps the one known before.
    if (!expiry.isEmpty())
        membershipExpiredAt_ = expiry;
    notify();
    const auto shared = KeyValueStore::shared();
    if (!shared.store)
        co_return StoreStatus::failure(settings_json::storeUnavailable(shared.error));
    if (StoreStatus written = settings_json::writeJson(*shared.store, keys::cachedMembership, *cachedMembership_);
        !written)
        co_return written;
    if (membershipExpiredAt_ && !membershipExpiredAt_->isEmpty())
        co_return shared.store->setString(keys::membershipExpiredAt, *membershipExpiredAt_);
    co_return StoreStatus::success();
}

QCoro::Task<StoreStatus> SettingsProvider::clearMembershipCache()
{
    settle(Loader::membership);
    settle(Loader::expiry);
    cachedMembership_.reset();
    membershipExpiredAt_.reset();
    notify();
    const auto shared = KeyValueStore::shared();
    FirstFailure failure;
    failure.add(removeKey(shared, keys::cachedMembership));
    failure.add(removeKey(shared, keys::membershipExpiredAt));
    co_return failure.result();
}

QCoro::Task<> SettingsProvider::markSupportTicketSeen(QString ticketId, QString seenAt)
{
    settle(Loader::supportLastSeen);
    if (ticketId.isEmpty() || seenAt.isEmpty())
        co_return;
    const std::string seenText = seenAt.toStdString();
    const std::optional<DateTime> seen = tryParseUtcDate(seenText);
    if (!seen)
        co_return;
    const auto stored = supportTicketLastSeen_.constFind(ticketId);
    if (stored != supportTicketLastSeen_.constEnd()) {
        const std::string beforeText = stored.value().toStdString();
        const std::optional<DateTime> before = tryParseUtcDate(beforeText);
        // A stored time never moves backwards; an equal one changes nothing.
        if (before && !(seen->time > before->time))
            co_return;
    }
    QMap<QString, QString> updated = supportTicketLastSeen_;
    updated.insert(ticketId, seenAt);
    supportTicketLastSeen_ = std::move(updated);
    notify();
    const auto shared = KeyValueStore::shared();
    if (!shared.store)
        co_return;
    Json map = Json::object();
    for (auto it = supportTicketLastSeen_.cbegin(); it != supportTicketLastSeen_.cend(); ++it)
        map[it.key().toStdString()] = it.value().toStdString();
    // A failed write leaves the new time in memory; nothing to tell anyone.
    settings_json::writeJson(*shared.store, keys::supportTicketLastSeen, map);
}

QCoro::Task<bool> SettingsProvider::saveLegalDocuments(Json documents)
{
    auto failed = [](const QString& why) {
        qCWarning(lcSettings).noquote() << QStringLiteral("Failed to save legal documents: ") + why;
        return false;
    };
    if (!documents.is_array())
        co_return failed(QStringLiteral("the documents are not a list"));
    Json kept = Json::array();
    bool complete = !documents.empty();
    for (const Json& entry : documents) {
        if (!entry.is_object())
            co_return failed(QStringLiteral("a document is not a map"));
        for (const char* field : {"user_agreement", "privacy_policy"}) {
            const auto text = entry.find(field);
            if (text == entry.end() || text->is_null()) {
                complete = false;
                continue;
            }
            if (!text->is_string())
                co_return failed(QStringLiteral("%1 is not text").arg(QLatin1String(field)));
            if (QString::fromStdString(text->get<std::string>()).trimmed().isEmpty())
                complete = false;
        }
        kept.push_back(Json(entry));
    }
    if (!complete) {
        qCWarning(lcSettings).noquote() << "Refusing to cache incomplete legal documents";
        co_return false;
    }

    const auto shared = KeyValueStore::shared();
    if (!shared.store)
        co_return failed(settings_json::storeUnavailable(shared.error));
    if (StoreStatus written = settings_json::writeJson(*shared.store, keys::legalDocuments, kept); !written)
        co_return failed(written.error());
    const auto hash = kept.front().find("hash");
    const QString hashText
        = hash == kept.front().end() || hash->is_null() ? QString() : settings_json::jsonToText(*hash).trimmed();
    const StoreStatus hashWritten = hashText.isEmpty() ? shared.store->remove(keys::legalDocumentsHash)
                                                       : shared.store->setString(keys::legalDocumentsHash, hashText);
    if (!hashWritten)
        co_return failed(hashWritten.error());
    if (StoreStatus synced = shared.store->setInt(keys::legalDocumentsSyncedAt, now().toMSecsSinceEpoch()); !synced)
        co_return failed(synced.error());
    co_return true;
}

QCoro::Task<std::optional<std::vector<SettingsProvider::Json>>> SettingsProvider::loadLegalDocuments()
{
    using Documents = std::optional<std::vector<Json>>;
    auto failed = [](const QString& why) {
        qCWarning(lcSettings).noquote() << QStringLiteral("Failed to load legal documents: ") + why;
        return Documents();
    };
    const auto shared = KeyValueStore::shared();
    if (!shared.store)
        co_return failed(settings_json::storeUnavailable(shared.error));
    const StoreRead<QString> text = shared.store->getString(keys::legalDocuments);
    if (text.isWrongType())
        co_return failed(QStringLiteral("the stored documents are not text"));
    if (text.isAbsent() || text.value().isEmpty())
        co_return Documents();
    const Json decoded = Json::parse(text.value().toStdString(), nullptr, false);
    if (decoded.is_discarded())
        co_return failed(QStringLiteral("the stored documents are not JSON"));
    if (!decoded.is_array())
        co_return Documents();
    std::vector<Json> documents;
    for (const Json& entry : decoded) {
        if (!entry.is_object())
            co_return failed(QStringLiteral("a stored document is not a map"));
        documents.push_back(entry);
    }
    co_return documents;
}

QCoro::Task<StoreStatus> SettingsProvider::clearOnSignOut()
{
    // Every step runs even when an earlier one failed: stopping half-way
    // would leave the previous user's configuration and caches behind.
    FirstFailure failure;
    const auto shared = KeyValueStore::shared();

    settle(Loader::configuration);
    encodedConfig_.reset();
    encodedConfigSavedAt_.reset();
    notify();
    failure.add(removeKey(shared, keys::encodedConfig));
    failure.add(removeKey(shared, keys::encodedConfigSavedAt));

    const QString& serverListKey = resetCache(Loader::serverList);
    notify();
    failure.add(removeKey(shared, serverListKey));

    auto zone = setSelectedZone(std::nullopt);
    failure.add(co_await std::move(zone));

    auto membership = clearMembershipCache();
    failure.add(co_await std::move(membership));

    for (Loader loader : {Loader::products, Loader::bonuses}) {
        const QString& key = resetCache(loader);
        notify();
        failure.add(removeKey(shared, key));
    }

    for (const QString& key : {keys::legalDocuments, keys::legalDocumentsHash, keys::legalDocumentsSyncedAt})
        failure.add(removeKey(shared, key));

    failure.add(removeKey(shared, keys::userBonusStatus));

    for (Loader loader : {Loader::referralRules, Loader::supportTickets}) {
        const QString& key = resetCache(loader);
        notify();
        failure.add(removeKey(shared, key));
    }

    failure.add(removeKey(shared, keys::ticketLastSeenAt));

    settle(Loader::serviceLogs);
    showServiceLogs_ = false;
    failure.add(removeKey(shared, keys::hasPurchasedProduct));
    failure.add(removeKey(shared, keys::showServiceLogs));
    notify();

    co_return failure.result();
}

QCoro::Task<StoreStatus> SettingsProvider::adoptAccountCaches(QString accountId)
{
    const auto shared = KeyValueStore::shared();
    if (!shared.store)
        co_return StoreStatus::failure(settings_json::storeUnavailable(shared.error));
    const StoreRead<QString> owner = shared.store->getString(keys::accountCachesOwner);
    if (owner.hasValue() && owner.value() == accountId)
        co_return StoreStatus::success();

    // Another account, or caches from before owners were recorded: what
    // they hold is someone else's referral and support history.
    std::vector<QString> dropped;
    for (Loader loader : {Loader::downline, Loader::commissionStats, Loader::commissionHistory, Loader::referralStats})
        dropped.push_back(resetCache(loader));
    settle(Loader::supportLastSeen);
    supportTicketLastSeen_.clear();
    dropped.push_back(keys::supportTicketLastSeen);
    notify();
    FirstFailure failure;
    for (const QString& key : dropped)
        failure.add(removeKey(shared, key));
    failure.add(shared.store->setString(keys::accountCachesOwner, accountId));
    co_return failure.result();
}

} // namespace quorval
