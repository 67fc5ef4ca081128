#pragma once

#include "api/records/notice.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace quorval {

class ApiProvider;
class KeyValueStore;

// Which notice ids the new-notice popup has announced, one list per user
// in the key-value store's string-list form, in the order first added.
// When the store cannot be opened, read or written, a map in memory holds
// the list for the rest of the process instead.
class NoticePopupStore {
public:
    static inline const QString baseKey = QStringLiteral("brenmoor.quorval.v1.notice_popup_seen_ids");
    static constexpr qsizetype maxIds = 200;

    // The store the lists live in; null when it cannot be opened.
    using StoreLookup = std::function<KeyValueStore*()>;
    // Tests put in their own; none restores the app's shared store.
    static void setStoreLookupForTesting(StoreLookup lookup);
    static void clearMemoryForTesting();

    static QString keyFor(const ApiProvider* api);
    static std::optional<QString> userKey(const ApiProvider* api);

    // The ids announced under `key`, without repeats, oldest first.
    static QStringList loadSeenIds(const QString& key);
    // Keeps only the newest maxIds of `ids` (in place), then writes them;
    // nothing is reported.
    static QCoro::Task<> saveSeenIds(QString key, QStringList ids);
    // The last maxIds entries of `ids`.
    static QStringList newest(QStringList ids);

    // The provider's unread notices with an id that `seen` does not hold,
    // in the provider's order.
    static std::vector<Notice> unseenUnreadNotices(const ApiProvider* api, const QStringList& seen);

    // What the memory holds for `key`, for tests.
    static std::optional<QStringList> memoryFor(const QString& key);
};

} // namespace quorval
