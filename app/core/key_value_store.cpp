#include "core/key_value_store.h"

#include "core/app_folders.h"
#include "core/core_logging.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quorval {

namespace {

// The stored type of each row; the numbers are on disk, never reorder them.
enum class Kind : int { string = 1, boolean = 2, integer = 3, real = 4, stringList = 5 };

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

QString sqliteError(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

Statement prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        return nullptr;
    return Statement(raw);
}

QByteArray stringListToJson(const QStringList& list)
{
    nlohmann::json array = nlohmann::json::array();
    for (const QString& entry : list)
        array.push_back(entry.toStdString());
    return QByteArray::fromStdString(array.dump());
}

std::optional<QStringList> stringListFromJson(const QByteArray& text)
{
    const auto array = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (!array.is_array())
        return std::nullopt;
    QStringList list;
    for (const auto& entry : array) {
        if (!entry.is_string())
            return std::nullopt;
        list.push_back(QString::fromStdString(entry.get<std::string>()));
    }
    return list;
}

QByteArray columnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QByteArray(text ? text : "", sqlite3_column_bytes(statement, column));
}

std::optional<StoredValue> readRow(sqlite3_stmt* statement)
{
    const int type = sqlite3_column_type(statement, 2);
    switch (static_cast<Kind>(sqlite3_column_int(statement, 1))) {
    case Kind::string:
        if (type != SQLITE_TEXT)
            return std::nullopt;
        return StoredValue(QString::fromUtf8(columnText(statement, 2)));
    case Kind::boolean:
        if (type != SQLITE_INTEGER)
            return std::nullopt;
        return StoredValue(sqlite3_column_int64(statement, 2) != 0);
    case Kind::integer:
        if (type != SQLITE_INTEGER)
            return std::nullopt;
        return StoredValue(static_cast<std::int64_t>(sqlite3_column_int64(statement, 2)));
    case Kind::real:
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER)
            return std::nullopt;
        return StoredValue(sqlite3_column_double(statement, 2));
    case Kind::stringList:
        if (type != SQLITE_TEXT)
            return std::nullopt;
        if (auto list = stringListFromJson(columnText(statement, 2)))
            return StoredValue(*list);
        return std::nullopt;
    }
    return std::nullopt;
}

// Binds the kind and the value of one row; the key is bound by the caller.
bool bindValue(sqlite3_stmt* statement, const StoredValue& value)
{
    struct Binder {
        sqlite3_stmt* statement;
        bool kind(Kind k) const { return sqlite3_bind_int(statement, 2, static_cast<int>(k)) == SQLITE_OK; }
        bool text(const QByteArray& bytes) const
        {
            return sqlite3_bind_text(statement, 3, bytes.constData(), bytes.size(), SQLITE_TRANSIENT) == SQLITE_OK;
        }
        bool operator()(const QString& v) const { return kind(Kind::string) && text(v.toUtf8()); }
        bool operator()(bool v) const
        {
            return kind(Kind::boolean) && sqlite3_bind_int(statement, 3, v ? 1 : 0) == SQLITE_OK;
        }
        bool operator()(std::int64_t v) const
        {
            return kind(Kind::integer) && sqlite3_bind_int64(statement, 3, v) == SQLITE_OK;
        }
        bool operator()(double v) const
        {
            return kind(Kind::real) && sqlite3_bind_double(statement, 3, v) == SQLITE_OK;
        }
        bool operator()(const QStringList& v) const { return kind(Kind::stringList) && text(stringListToJson(v)); }
    };
    return std::visit(Binder {statement}, value);
}

bool bindKey(sqlite3_stmt* statement, const QByteArray& key)
{
    return sqlite3_bind_text(statement, 1, key.constData(), key.size(), SQLITE_TRANSIENT) == SQLITE_OK;
}

// The folder holds the session token among other things: only its owner
// may look inside.
QString preparePrivateFolder(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        return QStringLiteral("cannot create the folder");
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return {};
}

QString preparePrivateFile(const QString& path)
{
#ifdef Q_OS_UNIX
    // Created 0600 before SQLite sees it, so it never exists with wider
    // permissions; an older file is narrowed too.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return QStringLiteral("cannot create the file");
    const bool narrowed = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    ::close(fd);
    if (!narrowed)
        return QStringLiteral("cannot make the file private");
#else
    Q_UNUSED(path);
#endif
    return {};
}

struct SharedState {
    std::unique_ptr<KeyValueStore> store;
};

SharedState& sharedState()
{
    static SharedState state;
    return state;
}

} // namespace

KeyValueStore::KeyValueStore(sqlite3* db, QString path)
    : db_(db)
    , path_(std::move(path))
{
}

KeyValueStore::~KeyValueStore()
{
    sqlite3_close_v2(db_);
}

KeyValueStore::Opened KeyValueStore::open(const QString& folder)
{
    Opened opened;
    opened.path = QDir(folder).filePath(QString::fromLatin1(kFileName));
    if (QString why = preparePrivateFolder(folder); !why.isEmpty()) {
        opened.error = why;
        return opened;
    }
    if (QString why = preparePrivateFile(opened.path); !why.isEmpty()) {
        opened.error = why;
        return opened;
    }

    sqlite3* db = nullptr;
    const QByteArray native = opened.path.toUtf8();
    const int rc = sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(db, opened.path));
    if (rc != SQLITE_OK) {
        opened.error = db ? sqliteError(db) : QStringLiteral("out of memory");
        return opened;
    }
    sqlite3_busy_timeout(db, 2000);
    const char* setup
        = "PRAGMA synchronous=FULL;"
          "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";
    if (sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
        opened.error = sqliteError(db);
        return opened;
    }
    if (StoreStatus loaded = store->loadAll(); !loaded) {
        opened.error = loaded.error();
        return opened;
    }
    opened.store = std::move(store);
    return opened;
}

KeyValueStore::Shared KeyValueStore::shared()
{
    auto& state = sharedState();
    if (state.store)
        return {state.store.get(), {}, state.store->path()};
    Opened opened = open(appBaseFolder());
    if (!opened.store) {
        qCWarning(lcStore).noquote() << "Cannot open the key-value store at" << opened.path << ":" << opened.error;
        return {nullptr, opened.error, opened.path};
    }
    state.store = std::move(opened.store);
    return {state.store.get(), {}, state.store->path()};
}

void KeyValueStore::resetSharedForTesting()
{
    sharedState().store.reset();
}

StoreStatus KeyValueStore::loadAll()
{
    Statement select = prepare(db_, "SELECT key, kind, value FROM entries");
    if (!select)
        return StoreStatus::failure(lastError());
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        const QString key = QString::fromUtf8(columnText(select.get(), 0));
        if (auto value = readRow(select.get()))
            values_.insert(key, std::move(*value));
        else
            qCWarning(lcStore) << "Skipping an unreadable stored value";
    }
    if (rc != SQLITE_DONE)
        return StoreStatus::failure(lastError());
    return StoreStatus::success();
}

std::optional<StoredValue> KeyValueStore::value(const QString& key) const
{
    const auto found = values_.constFind(key);
    if (found == values_.constEnd())
        return std::nullopt;
    return found.value();
}

StoreStatus KeyValueStore::write(const QString& key, const StoredValue& value)
{
    Statement insert = prepare(db_, "INSERT OR REPLACE INTO entries (key, kind, value) VALUES (?1, ?2, ?3)");
    if (!insert || !bindKey(insert.get(), key.toUtf8()) || !bindValue(insert.get(), value))
        return StoreStatus::failure(lastError());
    if (sqlite3_step(insert.get()) != SQLITE_DONE)
        return StoreStatus::failure(lastError());
    values_.insert(key, value);
    return StoreStatus::success();
}

StoreStatus KeyValueStore::remove(const QString& key)
{
    Statement erase = prepare(db_, "DELETE FROM entries WHERE key = ?1");
    if (!erase || !bindKey(erase.get(), key.toUtf8()))
        return StoreStatus::failure(lastError());
    if (sqlite3_step(erase.get()) != SQLITE_DONE)
        return StoreStatus::failure(lastError());
    values_.remove(key);
    return StoreStatus::success();
}

QString KeyValueStore::lastError() const
{
    return sqliteError(db_);
}

} // namespace quorval
