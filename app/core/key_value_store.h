#pragma once

#include "core/store_status.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

struct sqlite3;

namespace quorval {

// A value as the store keeps it, with its own type.
using StoredValue = std::variant<QString, bool, std::int64_t, double, QStringList>;

// A typed read: the key is absent, holds a value of the asked type, or
// holds a value of another type (which callers treat as a failure).
template <typename T> class StoreRead {
public:
    static StoreRead absent() { return StoreRead(State::absent); }
    static StoreRead wrongType() { return StoreRead(State::wrongType); }
    static StoreRead of(T value)
    {
        StoreRead read(State::present);
        read.value_ = std::move(value);
        return read;
    }

    bool isAbsent() const { return state_ == State::absent; }
    bool hasValue() const { return state_ == State::present; }
    bool isWrongType() const { return state_ == State::wrongType; }
    const T& value() const { return *value_; }
    std::optional<T> toOptional() const { return value_; }

private:
    enum class State { absent, present, wrongType };
    explicit StoreRead(State state)
        : state_(state)
    {
    }

    State state_;
    std::optional<T> value_;
};

// The app's key-value store: one SQLite file with one table, read into
// memory when opened. Every write is committed before it returns, since the
// process may end without running destructors.
class KeyValueStore {
public:
    struct Opened {
        std::unique_ptr<KeyValueStore> store;
        QString error;
        QString path;
    };
    struct Shared {
        KeyValueStore* store = nullptr;
        QString error;
        QString path;
    };

    static constexpr const char* kFileName = "preferences.sqlite";

    // Opens (creating when needed) the store in `folder`: the folder gets
    // mode 0700 and the file 0600.
    static Opened open(const QString& folder);

    // The one instance the app shares, opened in appBaseFolder() on first
    // use; a failed open is tried again by the next caller.
    static Shared shared();
    static void resetSharedForTesting();

    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    const QString& path() const { return path_; }

    bool contains(const QString& key) const { return values_.contains(key); }
    QStringList keys() const { return values_.keys(); }
    std::optional<StoredValue> value(const QString& key) const;

    StoreRead<QString> getString(const QString& key) const { return read<QString>(key); }
    StoreRead<bool> getBool(const QString& key) const { return read<bool>(key); }
    StoreRead<std::int64_t> getInt(const QString& key) const { return read<std::int64_t>(key); }
    StoreRead<double> getDouble(const QString& key) const { return read<double>(key); }
    StoreRead<QStringList> getStringList(const QString& key) const { return read<QStringList>(key); }

    StoreStatus setString(const QString& key, const QString& value) { return write(key, value); }
    StoreStatus setBool(const QString& key, bool value) { return write(key, value); }
    StoreStatus setInt(const QString& key, std::int64_t value) { return write(key, value); }
    StoreStatus setDouble(const QString& key, double value) { return write(key, value); }
    StoreStatus setStringList(const QString& key, const QStringList& value) { return write(key, value); }
    StoreStatus remove(const QString& key);

private:
    KeyValueStore(sqlite3* db, QString path);

    template <typename T> StoreRead<T> read(const QString& key) const
    {
        const auto found = values_.constFind(key);
        if (found == values_.constEnd())
            return StoreRead<T>::absent();
        if (const T* typed = std::get_if<T>(&found.value()))
            return StoreRead<T>::of(*typed);
        return StoreRead<T>::wrongType();
    }

    StoreStatus write(const QString& key, const StoredValue& value);
    StoreStatus loadAll();
    QString lastError() const;

    sqlite3* db_;
    QString path_;
    QHash<QString, StoredValue> values_;
};

} // namespace quorval
