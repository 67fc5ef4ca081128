/*
 * Remembers which notice ids were announced, per user, in the key-value store and, where that
 * fails, in a map of the process. A caller gets its key from keyFor, reads the list with
 * loadSeenIds, filters the provider's notices against it and hands the grown list to saveSeenIds.
 * A key that has entered the map is read from there before the store is asked, and later saves
 * refresh both. Failures of the store or the provider end as a null, an empty result or a move to
 * the map.
 */
#include "support/notices/notice_popup_store.h"

#include "api/api_provider.h"
#include "core/key_value_store.h"

#include <QCoro/QCoroFuture>
#include <QFuture>

namespace quorval {

namespace {

NoticePopupStore::StoreLookup& storeLookup()
{
    static NoticePopupStore::StoreLookup lookup;
    return lookup;
}

KeyValueStore* openStore()
{
    // A throwing lookup ends as null, so callers have a single case for a store that cannot be
    // used.
    try {
        if (storeLookup())
            return storeLookup()();
        return KeyValueStore::shared().store;
    } catch (...) {
        return nullptr;
    }
}

QHash<QString, QStringList>& memoryFallback()
{
    static QHash<QString, QStringList> memory;
    return memory;
}

QStringList withoutRepeats(const QStringList& ids)
{
    // The first occurrence keeps its place: a, b, a becomes a, b.
    QStringList out;
    for (const QString& id : ids)
        if (!out.contains(id))
            out.append(id);
    return out;
}

QString idText(const ApiProvider::Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<std::int64_t>());
    if (value.is_number_unsigned())
        return QString::number(value.get<std::uint64_t>());
    // 17 significant digits tell any two doubles apart, so two different ids cannot end in one
    // key.
    if (value.is_number_float())
        return QString::number(value.get<double>(), 'g', 17);
    // Other kinds of value give an empty text, which userKey takes as no user.
    return QString();
}

} // namespace

void NoticePopupStore::setStoreLookupForTesting(StoreLookup lookup)
{
    storeLookup() = std::move(lookup);
}

void NoticePopupStore::clearMemoryForTesting()
{
    memoryFallback().clear();
}

std::optional<QStringList> NoticePopupStore::memoryFor(const QString& key)
{
    const auto found = memoryFallback().constFind(key);
    if (found == memoryFallback().constEnd())
        return std::nullopt;
    return *found;
}

std::optional<QString> NoticePopupStore::userKey(const ApiProvider* api)
{
    if (!api)
        return std::nullopt;
    try {
        const QString id = api->userId();
        if (!id.isEmpty())
            return id;
        const auto& user = api->user();
        if (!user || !user->is_object())
            return std::nullopt;
        // A missing or null "uuid" moves on to "id", while a present one decides alone, even when
        // its text is empty. With uuid null and id 42 the result is "42".
        for (const char* name : {"uuid", "id"}) {
            const auto found = user->find(name);
            if (found == user->end() || found->is_null())
                continue;
            const QString text = idText(*found);
            return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        }
    } catch (...) {
    }
    return std::nullopt;
}

QString NoticePopupStore::keyFor(const ApiProvider* api)
{
    const std::optional<QString> user = userKey(api);
    // Without a user the lists share the bare base key; user "42" gets the base key followed by
    // ".42".
    return user ? baseKey + QLatin1Char('.') + *user : baseKey;
}

QStringList NoticePopupStore::loadSeenIds(const QString& key)
{
    // Once the store could not keep this key, memory holds it for the rest
    // of the run: the store's copy is older than what was announced since.
    if (const auto remembered = memoryFallback().constFind(key); remembered != memoryFallback().constEnd())
        return *remembered;
    if (KeyValueStore* store = openStore()) {
        const StoreRead<QStringList> read = store->getStringList(key);
        // Absent is a definite answer and leaves the map alone. A failed read falls through to the
        // last line, where operator[] enters the key, so it is served from memory from then on.
        if (read.isAbsent())
            return {};
        if (read.hasValue())
            return withoutRepeats(read.value());
    }
    // Later additions go into this same list.
    return memoryFallback()[key];
}

QStringList NoticePopupStore::newest(QStringList ids)
{
    // The newest ids stand at the end: of 203 entries the first three go.
    if (ids.size() > maxIds)
        ids = ids.mid(ids.size() - maxIds);
    return ids;
}

QCoro::Task<> NoticePopupStore::saveSeenIds(QString key, QStringList ids)
{
    // Repeats go before the cut, so that they take up none of the 200 places.
    ids = newest(withoutRepeats(ids));
    // A remembered key is refreshed before the wait below, because a load during the write reads
    // the map first.
    if (memoryFallback().contains(key))
        memoryFallback()[key] = ids;
    KeyValueStore* store = openStore();
    bool written = false;
    if (store) {
        StoreWrite write = store->setStringList(key, ids);
        const StoreStatus status = co_await write;
        written = status.isOk();
    }
    // No store and a failed write end alike: the map takes the key over.
    if (!written)
        memoryFallback()[key] = ids;
}

std::vector<Notice> NoticePopupStore::unseenUnreadNotices(const ApiProvider* api, const QStringList& seen)
{
    std::vector<Notice> out;
    if (!api)
        return out;
    try {
        for (const Notice& notice : api->notices()) {
            // A notice without an id could not be remembered and would be announced again at each
            // check.
            if (notice.isRead || notice.id.empty())
                continue;
            if (seen.contains(QString::fromStdString(notice.id)))
                continue;
            out.push_back(notice);
        }
    } catch (...) {
        // A failure halfway drops what was gathered, so the caller sees no partial list.
        out.clear();
    }
    return out;
}

} // namespace quorval
