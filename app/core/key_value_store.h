#pragma once

#include "core/store_status.h"

#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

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

// The outcome of a write, once it is committed to the file or has failed.
using StoreWrite = QFuture<StoreStatus>;

// One change of a key: its new value, or none to remove it.
struct StoreChange {
    QString key;
    std::optional<StoredValue> value;
};

// The app's key-value store: one SQLite file with one table, read into
// memory when opened. Writes are committed on the store's own thread, so a
// caller never waits for the disk; each write's future resolves only after
// its commit, since the process may end without running destructors. Reads
// see every write made so far, committed or not; a write that fails still
// holds in memory for the rest of the run, while the file keeps what it had
// (a removal that must outlive the run is a purge). A commit that removes
// or replaces a value scrubs the kept journal of the old bytes.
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

    bool contains(const QString& key) const { return value(key).has_value(); }
    QStringList keys() const;
    std::optional<StoredValue> value(const QString& key) const;

    StoreRead<QString> getString(const QString& key) const { return read<QString>(key); }
    StoreRead<bool> getBool(const QString& key) const { return read<bool>(key); }
    StoreRead<std::int64_t> getInt(const QString& key) const { return read<std::int64_t>(key); }
    StoreRead<double> getDouble(const QString& key) const { return read<double>(key); }
    StoreRead<QStringList> getStringList(const QString& key) const { return read<QStringList>(key); }

    StoreWrite setString(const QString& key, const QString& value) { return apply({{key, value}}); }
    StoreWrite setBool(const QString& key, bool value) { return apply({{key, value}}); }
    StoreWrite setInt(const QString& key, std::int64_t value) { return apply({{key, value}}); }
    StoreWrite setDouble(const QString& key, double value) { return apply({{key, value}}); }
    StoreWrite setStringList(const QString& key, const QStringList& value) { return apply({{key, value}}); }
    StoreWrite remove(const QString& key) { return apply({{key, std::nullopt}}); }
    // Removes the keys for good, as a sign-out must: they read as absent
    // from now on, whatever the disk does. When the disk refuses the delete
    // (a full disk has no room for the journal a delete may need), each
    // value is blanked where it lies, which needs no new space, so no later
    // open reads it; the delete is tried again before every later write and
    // every half minute until it commits. The future tells whether the file
    // no longer holds the values readable. A later write of one of the keys
    // that commits ends its removal.
    StoreWrite purge(std::vector<QString> keys);
    // Several changes in one commit, in their order: all of them or none.
    StoreWrite apply(std::vector<StoreChange> changes);

    // An outcome known without the disk, as a resolved write.
    static StoreWrite resolved(StoreStatus status);

private:
    class Writer;
    // The newest write not yet settled for a key.
    struct Pending {
        std::uint64_t write = 0;
        std::optional<StoredValue> value;
    };

    KeyValueStore(sqlite3* db, QString path);

    template <typename T> StoreRead<T> read(const QString& key) const
    {
        const std::optional<StoredValue> found = value(key);
        if (!found)
            return StoreRead<T>::absent();
        if (const T* typed = std::get_if<T>(&*found))
            return StoreRead<T>::of(*typed);
        return StoreRead<T>::wrongType();
    }

    StoreStatus loadAll();
    // On the writer's thread, once a write is committed or has failed.
    void settle(std::uint64_t write, const std::vector<StoreChange>& changes, bool committed);
    // On the writer's thread: a purge, and the retry of those unfinished.
    StoreStatus purgeNow(const std::vector<StoreChange>& changes);
    void retryPurges();
    bool hasUnfinishedPurges() const;

    sqlite3* db_;
    QString path_;
    // Guards the three below, which the writer's thread settles.
    mutable std::mutex mutex_;
    // The values as the run holds them: committed, or refused by the disk.
    QHash<QString, StoredValue> committed_;
    QHash<QString, Pending> pending_;
    std::uint64_t lastWrite_ = 0;
    // Keys purged in memory whose rows are still in the file, each with
    // whether its value is blanked there already. Only the open and then
    // the writer's thread use it.
    QHash<QString, bool> unpurged_;
    // Last: it stops (committing what is queued) before the rest goes.
    std::unique_ptr<Writer> writer_;
};

} // namespace quorval
