// The settings store's caches of backend answers, the legal documents, the
// support last-seen times and the clearing at sign-out.

#include "core/core_logging.h"
#include "core/settings_provider.h"

#include "core/json_read.h"
#include "core/key_value_store.h"
#include "core/settings_json.h"
#include "core/settings_keys.h"

#include "core/utc_date.h"

#include <QCoro/QCoroFuture>

namespace quorval {

namespace keys = settings_keys;

namespace {

// The first failure of a series of steps that all run.
class FirstFailure {
public:
    // Keeps the first failure only: a later one is dropped, and a success that follows does not
    // clear it.
    void add(const StoreStatus& status)
    {
        if (!status && first_.isOk())
            first_ = status;
    }
    const StoreStatus& result() const { return first_; }

private:
    StoreStatus first_ = StoreStatus::success();
};

// The first failure of writes that were all made before any was awaited.
QCoro::Task<StoreStatus> firstFailureOf(std::vector<StoreWrite> writes)
{
    FirstFailure failure;
    // Each write is awaited even after one has failed, so the answer comes only when all of them
    // have finished.
    for (StoreWrite& write : writes)
        failure.add(co_await write);
    co_return failure.result();
}

// A store that did not open becomes a write that has already failed, so callers can collect
// removals in one list and await them alike, without a check of their own.
StoreWrite removeKey(const KeyValueStore::Shared& shared, const QString& key)
{
    if (!shared.store)
        return KeyValueStore::resolved(StoreStatus::failure(settings_json::storeUnavailable(shared.error)));
    return shared.store->remove(key);
}

} // namespace

// The value goes to memory first and to the store after, so listeners see it even when the write
// fails. The shape is not checked here but when it is loaded: a list cache stored as a map is used
// in this run and refused at the next start.
QCoro::Task<StoreStatus> SettingsProvider::cacheJson(Loader loader, Json value)
{
    // Settling first uses up the loader's single run; a load that came later would put the stored
    // value over this new one.
    settle(loader);
    const auto slot = cacheSlot(loader);
    Q_ASSERT(slot);
    slot->field = std::move(value);
    notify();
    const auto shared = KeyValueStore::shared();
    if (!shared.store)
        co_return StoreStatus::failure(settings_json::storeUnavailable(shared.error));
    co_return co_await settings_json::writeJson(*shared.store, slot->key, *slot->field);
}

// Empties the cache in memory and hands back its key, so that the caller can drop the stored copy
// together with others. Notifying and writing are both left to the caller.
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

// Read back as a map, unlike the server list, the products and the bonuses, whose stored text must
// be an array of maps.
QCoro::Task<StoreStatus> SettingsProvider::cacheReferralRules(Json rules)
{
    return cacheJson(Loader::referralRules, std::move(rules));
}

// Left in place by clearOnSignOut, as are the commission caches and the referral stats;
// adoptAccountCaches drops them when the account is not the recorded owner.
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

// Cleared at sign-out, while the last-seen times of tickets stay until adoptAccountCaches has
// compared the owner.
QCoro::Task<StoreStatus> SettingsProvider::cacheSupportTickets(Json tickets)
{
    return cacheJson(Loader::supportTickets, std::move(tickets));
}

// Does not go through cacheJson because it changes two fields that have a loader each; both are
// settled, so that neither can later load an old value over the new pair.
QCoro::Task<StoreStatus> SettingsProvider::cacheMembership(Json membership)
{
    settle(Loader::membership);
    settle(Loader::expiry);
    // Only an object is searched; for any other value end() stands for "not found", which the next
    // test reads as no expiry.
    const auto found = membership.is_object() ? membership.find("expired_at") : membership.end();
    // A string is taken without its quotes and a number as its digits, so 1700 becomes the text
    // "1700". A missing field and a null both become empty text.
    const QString expiry
        = found == membership.end() || found->is_null() ? QString() : settings_json::jsonToText(*found);
    // The move has to follow the reading of the expiry, since found points into membership.
    cachedMembership_ = std::move(membership);
    // An answer without an expiry keeps the one known before.
    if (!expiry.isEmpty())
        membershipExpiredAt_ = expiry;
    notify();
    const auto shared = KeyValueStore::shared();
    if (!shared.store)
        co_return StoreStatus::failure(settings_json::storeUnavailable(shared.error));
    QString why;
    // Encoded before anything is handed to the store: if the encoder refuses the text, neither key
    // is written, though memory already holds the new answer.
    const std::optional<QString> text = settings_json::jsonText(*cachedMembership_, why);
    if (!text)
        co_return StoreStatus::failure(why);
    // One commit: the membership never goes to disk without its expiry.
    std::vector<StoreChange> changes {{keys::cachedMembership, *text}};
    // This may be the expiry kept from an earlier answer, so that the stored pair matches the one
    // in memory.
    if (membershipExpiredAt_ && !membershipExpiredAt_->isEmpty())
        changes.push_back({keys::membershipExpiredAt, *membershipExpiredAt_});
    co_return co_await shared.store->apply(std::move(changes));
}

// Memory is emptied and listeners are told before the store is asked, so a failed removal shows
// only in the returned status. Without settling both loaders first, a late load would bring the
// stored values back.
QCoro::Task<StoreStatus> SettingsProvider::clearMembershipCache()
{
    settle(Loader::membership);
    settle(Loader::expiry);
    cachedMembership_.reset();
    membershipExpiredAt_.reset();
    notify();
    const auto shared = KeyValueStore::shared();
    std::vector<StoreWrite> removals;
    // Both removals are requested before either is awaited, so a failure of the first does not
    // stop the second.
    removals.push_back(removeKey(shared, keys::cachedMembership));
    removals.push_back(removeKey(shared, keys::membershipExpiredAt));
    co_return co_await firstFailureOf(std::move(removals));
}

// An empty id, an empty time or a time that does not parse is ignored. Times are compared as
// parsed, but the text is kept as it was given.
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
        // With 10:00 stored, 09:59 and 10:00 of the same day are ignored and 10:01 is taken. A
        // stored text that does not parse leaves nothing to compare with and is replaced.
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
    // One key holds the times of all tickets, so each change writes the whole map again.
    Json map = Json::object();
    for (auto it = supportTicketLastSeen_.cbegin(); it != supportTicketLastSeen_.cend(); ++it)
        map[it.key().toStdString()] = it.value().toStdString();
    // A failed write leaves the new time in memory; nothing to tell anyone.
    co_await settings_json::writeJson(*shared.store, keys::supportTicketLastSeen, map);
}

// Checks every document before the store is touched, so a refused list leaves the stored one as it
// was. True only once the commit has succeeded; each refusal is logged.
QCoro::Task<bool> SettingsProvider::saveLegalDocuments(Json documents)
{
    auto failed = [](const QString& why) {
        qCWarning(lcSettings).noquote() << QStringLiteral("Failed to save legal documents: ") + why;
        return false;
    };
    if (!documents.is_array())
        co_return failed(QStringLiteral("the documents are not a list"));
    Json kept = Json::array();
    // An empty list counts as incomplete, which also guarantees that kept has a first entry
    // further down.
    bool complete = !documents.empty();
    for (const Json& entry : documents) {
        if (!entry.is_object())
            co_return failed(QStringLiteral("a document is not a map"));
        for (const char* field : {"user_agreement", "privacy_policy"}) {
            const auto text = entry.find(field);
            // A missing, null or blank text only marks the list incomplete and the check goes on,
            // so that a wrong type in a later field or document is still reported as such.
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
    QString why;
    const std::optional<QString> documentsText = settings_json::jsonText(kept, why);
    if (!documentsText)
        co_return failed(why);
    // The hash of the first document stands for the whole list; hashes in later entries are not
    // looked at.
    const auto hash = kept.front().find("hash");
    const QString hashText
        = hash == kept.front().end() || hash->is_null() ? QString() : settings_json::jsonToText(*hash).trimmed();
    // The documents, their hash and the sync time go together or not at all.
    std::vector<StoreChange> changes;
    changes.push_back({keys::legalDocuments, *documentsText});
    // A missing, null or blank hash is passed as no value, not as empty text.
    changes.push_back(
        {keys::legalDocumentsHash, hashText.isEmpty() ? std::nullopt : std::optional<StoredValue>(hashText)});
    changes.push_back({keys::legalDocumentsSyncedAt, static_cast<std::int64_t>(now().toMSecsSinceEpoch())});
    const StoreStatus written = co_await shared.store->apply(std::move(changes));
    if (!written)
        co_return failed(written.error());
    co_return true;
}

// None means there is nothing to use: silently when the key is absent, empty or holds JSON that is
// not a list, with a warning for the other failures. A stored empty list comes back as an empty
// vector, not as none.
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
    const std::optional<Json> parsed = parseJsonText(text.value().toStdString());
    if (!parsed)
        co_return failed(QStringLiteral("the stored documents are not JSON"));
    const Json& decoded = *parsed;
    if (!decoded.is_array())
        co_return Documents();
    std::vector<Json> documents;
    for (const Json& entry : decoded) {
        // One bad entry refuses the whole list, so a caller never gets part of the documents. The
        // text fields are not checked again here.
        if (!entry.is_object())
            co_return failed(QStringLiteral("a stored document is not a map"));
        documents.push_back(entry);
    }
    co_return documents;
}

// Each loader is settled before its field is reset, otherwise a load still to come would read the
// previous user's value back into memory. The referral, commission and last-seen caches that
// adoptAccountCaches handles are not touched, apart from the referral rules.
QCoro::Task<StoreStatus> SettingsProvider::clearOnSignOut()
{
    // Every step runs even when an earlier one failed: stopping half-way
    // would leave the previous user's configuration and caches behind.
    // Every change is made before the first wait, so none of them waits on
    // this store or on this object staying alive. The keys are purged, not
    // removed: a full disk must not bring the previous user's data back at
    // the next start.
    std::vector<QString> purged;

    // The initial load may still be waiting for the seal at this point. Once settled here, its own
    // settle call does nothing and the configuration stays cleared.
    settle(Loader::configuration);
    encodedConfig_.reset();
    encodedConfigSavedAt_.reset();
    notify();
    purged.push_back(keys::encodedConfig);
    purged.push_back(keys::encodedConfigSavedAt);

    purged.push_back(resetCache(Loader::serverList));
    notify();

    settle(Loader::zone);
    selectedZone_.reset();
    notify();
    purged.push_back(keys::selectedZone);

    settle(Loader::membership);
    settle(Loader::expiry);
    cachedMembership_.reset();
    membershipExpiredAt_.reset();
    notify();
    purged.push_back(keys::cachedMembership);
    purged.push_back(keys::membershipExpiredAt);

    for (Loader loader : {Loader::products, Loader::bonuses}) {
        purged.push_back(resetCache(loader));
        notify();
    }

    // These keys have no field to reset here: loadLegalDocuments reads them from the store at each
    // call.
    for (const QString& key : {keys::legalDocuments, keys::legalDocumentsHash, keys::legalDocumentsSyncedAt})
        purged.push_back(key);

    purged.push_back(keys::userBonusStatus);

    for (Loader loader : {Loader::referralRules, Loader::supportTickets}) {
        purged.push_back(resetCache(loader));
        notify();
    }

    purged.push_back(keys::ticketLastSeenAt);

    settle(Loader::serviceLogs);
    showServiceLogs_ = false;
    purged.push_back(keys::hasPurchasedProduct);
    purged.push_back(keys::showServiceLogs);
    notify();

    // Memory is clean by now even if the store cannot be opened; the failure tells the caller that
    // the stored copies were not purged.
    const auto shared = KeyValueStore::shared();
    if (!shared.store)
        co_return StoreStatus::failure(settings_json::storeUnavailable(shared.error));
    co_return co_await shared.store->purge(std::move(purged));
}

// Run for the account now in use: the caches kept across sign-out stay if it is their recorded
// owner and are dropped otherwise.
QCoro::Task<StoreStatus> SettingsProvider::adoptAccountCaches(QString accountId)
{
    const auto shared = KeyValueStore::shared();
    if (!shared.store)
        co_return StoreStatus::failure(settings_json::storeUnavailable(shared.error));
    const StoreRead<QString> owner = shared.store->getString(keys::accountCachesOwner);
    // An absent owner, or one of another type, has no value and so counts as a different account.
    if (owner.hasValue() && owner.value() == accountId)
        co_return StoreStatus::success();

    // Another account, or caches from before owners were recorded: what
    // they hold is someone else's referral and support history.
    std::vector<QString> dropped;
    for (Loader loader : {Loader::downline, Loader::commissionStats, Loader::commissionHistory, Loader::referralStats})
        dropped.push_back(resetCache(loader));
    // Settled before clearing for the same reason as the caches above: the stored times must not
    // be loaded afterwards.
    settle(Loader::supportLastSeen);
    supportTicketLastSeen_.clear();
    dropped.push_back(keys::supportTicketLastSeen);
    notify();
    std::vector<StoreWrite> writes;
    for (const QString& key : dropped)
        writes.push_back(removeKey(shared, key));
    writes.push_back(shared.store->setString(keys::accountCachesOwner, accountId));
    co_return co_await firstFailureOf(std::move(writes));
}

} // namespace quorval
