#pragma once

#include "core/key_value_store.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <vector>

namespace quorval {

// The service layer's access to the key-value store, over the same instance
// the settings store uses; keys are passed through as the caller gives them.
class SessionStorage {
public:
    explicit SessionStorage(KeyValueStore& store)
        : store_(&store)
    {
    }

    // At once, from the store's in-memory copy; a value of another type is
    // the caller's to treat as a failure.
    StoreRead<QString> getString(const QString& key) const { return store_->getString(key); }

    QCoro::Task<bool> remove(QString key);
    // Gone for good, whatever the disk does (KeyValueStore::purge); true
    // when the file no longer holds the values readable.
    QCoro::Task<bool> purge(std::vector<QString> keys);
    QCoro::Task<bool> setInt(QString key, std::int64_t value);
    QCoro::Task<bool> setString(QString key, QString value);

    KeyValueStore& store() const { return *store_; }

private:
    KeyValueStore* store_;
};

} // namespace quorval
