#include "core/key_value_store.h"

#include "core/app_folders.h"
#include "core/core_logging.h"
#include "core/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>

namespace quorval {

namespace {

// The stored type of each row; the numbers are on disk, never reorder them.
// A blanked row (a purge the disk refused) is read as absent.
enum class Kind : int { blanked = 0, string = 1, boolean = 2, integer = 3, real = 4, stringList = 5 };

// How often a purge the disk refused is tried again while nothing is written.
constexpr std::chrono::seconds kPurgeRetry {30};

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

QString sqliteError(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// The reason of the last failure, told apart when the disk is full.
StoreStatus sqliteFailure(sqlite3* db)
{
    if ((sqlite3_errcode(db) & 0xff) == SQLITE_FULL)
        return StoreStatus::diskFull(sqliteError(db));
    return StoreStatus::failure(sqliteError(db));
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
    case Kind::blanked:
        return std::nullopt;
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

QString preparePrivateFile(const QString& path)
{
#ifdef Q_OS_UNIX
    // Created 0600 before SQLite sees it, so it never exists with wider
    // permissions; an older file is narrowed too.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return errno == ELOOP ? QStringLiteral("the file is a link") : QStringLiteral("cannot create the file");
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

// Binds and runs one change: an insert or replace, or a delete.
bool runChange(sqlite3* db, const StoreChange& change)
{
    Statement statement = change.value
        ? prepare(db, "INSERT OR REPLACE INTO entries (key, kind, value) VALUES (?1, ?2, ?3)")
        : prepare(db, "DELETE FROM entries WHERE key = ?1");
    if (!statement || !bindKey(statement.get(), change.key.toUtf8()))
        return false;
    if (change.value && !bindValue(statement.get(), *change.value))
        return false;
    return sqlite3_step(statement.get()) == SQLITE_DONE;
}

// Commits the changes in one transaction, or none of them.
StoreStatus commitChanges(sqlite3* db, const std::vector<StoreChange>& changes)
{
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return sqliteFailure(db);
    for (const StoreChange& change : changes) {
        if (!runChange(db, change)) {
            // The reason first: rolling back replaces SQLite's last message.
            StoreStatus failed = sqliteFailure(db);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return failed;
        }
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        StoreStatus failed = sqliteFailure(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return failed;
    }
    return StoreStatus::success();
}

// Overwrites a row's value with zeros of the same length where it lies: the
// row keeps its size, so the page is changed in place and the file needs no
// new page, and the journal no more room than any earlier write gave it.
StoreStatus blankRow(sqlite3* db, const QString& key)
{
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return sqliteFailure(db);
    Statement statement = prepare(db,
        "UPDATE entries SET kind = 0, value = CASE WHEN typeof(value) IN ('text', 'blob') "
        "THEN zeroblob(length(CAST(value AS BLOB))) ELSE 0 END WHERE key = ?1");
    const bool ran
        = statement && bindKey(statement.get(), key.toUtf8()) && sqlite3_step(statement.get()) == SQLITE_DONE;
    statement.reset();
    if (!ran || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        StoreStatus failed = sqliteFailure(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return failed;
    }
    return StoreStatus::success();
}

// The kept journal holds the pages as they were before the last commit,
// removed and replaced values among them: zeroed in place, under the file's
// exclusive lock, so nothing of them stays readable and the journal keeps
// its room.
void scrubJournal(sqlite3* db, const QString& path)
{
    if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    const QString journalPath = path + QStringLiteral("-journal");
    const QByteArray zeros(64 * 1024, '\0');
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(journalPath);
    const int fd = ::open(native.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        struct stat info { };
        if (::fstat(fd, &info) == 0) {
            for (off_t at = 0; at < info.st_size;) {
                const auto size = static_cast<size_t>(std::min<off_t>(zeros.size(), info.st_size - at));
                const ssize_t written = ::pwrite(fd, zeros.constData(), size, at);
                if (written <= 0)
                    break;
                at += written;
            }
            ::fsync(fd);
        }
        ::close(fd);
    }
#else
    // SQLite shares its files for writing there, so a second handle may
    // overwrite the journal it keeps open.
    QFile journal(journalPath);
    if (!QFileInfo(journalPath).isSymLink() && journal.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        const qint64 size = journal.size();
        for (qint64 at = 0; at < size;) {
            const qint64 written = journal.write(zeros.constData(), std::min<qint64>(zeros.size(), size - at));
            if (written <= 0)
                break;
            at += written;
        }
        journal.flush();
        journal.close();
    }
#endif
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

} // namespace

// The one thread that writes to the file: it takes the writes in the order
// they were made and resolves each after its commit.
class KeyValueStore::Writer {
public:
    struct Job {
        std::uint64_t write = 0;
        std::vector<StoreChange> changes;
        bool purge = false;
        // It removes or replaces a value, whose old bytes the kept journal
        // then holds.
        bool replaces = false;
        QPromise<StoreStatus> promise;
    };

    explicit Writer(KeyValueStore& store)
        : store_(store)
        , thread_([this] { run(); })
    {
    }

    // Commits whatever is still queued before it returns.
    ~Writer()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void push(Job job)
    {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

private:
    void run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                const auto ready = [this] { return stopping_ || !queue_.empty(); };
                if (!store_.hasUnfinishedPurges()) {
                    wake_.wait(lock, ready);
                } else if (!wake_.wait_for(lock, kPurgeRetry, ready)) {
                    lock.unlock();
                    store_.retryPurges();
                    continue;
                }
                if (queue_.empty()) {
                    lock.unlock();
                    store_.retryPurges();
                    return;
                }
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            // Before the job: a purge the disk refused stays ahead of every
            // write made after it.
            store_.retryPurges();
            StoreStatus status = StoreStatus::success();
            if (job.purge) {
                status = store_.purgeNow(job.changes);
                // Gone from memory whatever the disk did.
                store_.settle(job.write, job.changes, true);
            } else {
                status = commitChanges(store_.db_, job.changes);
                if (status && job.replaces)
                    scrubJournal(store_.db_, store_.path_);
                // Memory is settled before anyone hears of the outcome.
                store_.settle(job.write, job.changes, status.isOk());
            }
            job.promise.addResult(status);
            job.promise.finish();
        }
    }

    KeyValueStore& store_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

KeyValueStore::KeyValueStore(sqlite3* db, QString path)
    : db_(db)
    , path_(std::move(path))
{
}

KeyValueStore::~KeyValueStore()
{
    writer_.reset();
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
    const int rc = sqlite3_open_v2(
        native.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(db, opened.path));
    if (rc != SQLITE_OK) {
        opened.error = db ? sqliteError(db) : QStringLiteral("out of memory");
        return opened;
    }
    sqlite3_busy_timeout(db, 2000);
    const char* setup
        = "PRAGMA synchronous=FULL;"
          // A removed value (a signed-out token) is overwritten, not left in
          // the file's free pages.
          "PRAGMA secure_delete=ON;"
          // The journal is kept between writes, with the room it has, so a
          // full disk still takes a delete or an in-place change, which
          // need no new space in the file itself; a sign-out depends on it.
          "PRAGMA journal_mode=PERSIST;"
          "PRAGMA journal_size_limit=1048576;"
          "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";
    if (sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
        opened.error = sqliteError(db);
        return opened;
    }
    if (StoreStatus loaded = store->loadAll(); !loaded) {
        opened.error = loaded.error();
        return opened;
    }
    // From here on only the writer's thread uses the connection.
    store->writer_ = std::make_unique<Writer>(*store);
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
        return StoreStatus::failure(sqliteError(db_));
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        const QString key = QString::fromUtf8(columnText(select.get(), 0));
        if (static_cast<Kind>(sqlite3_column_int(select.get(), 1)) == Kind::blanked) {
            // A purge a full disk refused: removed at the first chance.
            unpurged_.insert(key, true);
            continue;
        }
        if (auto value = readRow(select.get()))
            committed_.insert(key, std::move(*value));
        else
            qCWarning(lcStore) << "Skipping an unreadable stored value";
    }
    if (rc != SQLITE_DONE)
        return StoreStatus::failure(sqliteError(db_));
    return StoreStatus::success();
}

std::optional<StoredValue> KeyValueStore::value(const QString& key) const
{
    std::lock_guard lock(mutex_);
    if (const auto pending = pending_.constFind(key); pending != pending_.constEnd())
        return pending->value;
    if (const auto found = committed_.constFind(key); found != committed_.constEnd())
        return found.value();
    return std::nullopt;
}

QStringList KeyValueStore::keys() const
{
    std::lock_guard lock(mutex_);
    QStringList keys;
    for (auto it = committed_.cbegin(); it != committed_.cend(); ++it) {
        if (!pending_.contains(it.key()))
            keys.push_back(it.key());
    }
    for (auto it = pending_.cbegin(); it != pending_.cend(); ++it) {
        if (it->value)
            keys.push_back(it.key());
    }
    return keys;
}

StoreWrite KeyValueStore::apply(std::vector<StoreChange> changes)
{
    Writer::Job job;
    job.promise.start();
    StoreWrite outcome = job.promise.future();
    std::lock_guard lock(mutex_);
    job.write = ++lastWrite_;
    for (const StoreChange& change : changes) {
        job.replaces
            = job.replaces || !change.value || committed_.contains(change.key) || pending_.contains(change.key);
        pending_.insert(change.key, Pending {job.write, change.value});
    }
    job.changes = std::move(changes);
    // Queued under the lock, so the writer commits in the order of the numbers.
    writer_->push(std::move(job));
    return outcome;
}

StoreWrite KeyValueStore::purge(std::vector<QString> keys)
{
    Writer::Job job;
    job.purge = true;
    job.promise.start();
    StoreWrite outcome = job.promise.future();
    std::lock_guard lock(mutex_);
    job.write = ++lastWrite_;
    for (const QString& key : keys) {
        pending_.insert(key, Pending {job.write, std::nullopt});
        job.changes.push_back({key, std::nullopt});
    }
    writer_->push(std::move(job));
    return outcome;
}

StoreStatus KeyValueStore::purgeNow(const std::vector<StoreChange>& changes)
{
    const StoreStatus deleted = commitChanges(db_, changes);
    if (deleted) {
        for (const StoreChange& change : changes)
            unpurged_.remove(change.key);
        scrubJournal(db_, path_);
        return deleted;
    }
    // In the order given, so the first keys are blanked even if the disk
    // refuses the later ones.
    StoreStatus outcome = StoreStatus::success();
    for (const StoreChange& change : changes) {
        const bool wasBlanked = unpurged_.value(change.key, false);
        const StoreStatus blanked = wasBlanked ? StoreStatus::success() : blankRow(db_, change.key);
        unpurged_.insert(change.key, blanked.isOk());
        if (!blanked && outcome)
            outcome = blanked;
    }
    scrubJournal(db_, path_);
    qCWarning(lcStore).noquote() << "The disk refused a removal (" + deleted.error()
            + (outcome ? QStringLiteral("); the values are blanked until it can be made")
                       : QStringLiteral("); it is tried again"));
    return outcome;
}

void KeyValueStore::retryPurges()
{
    if (unpurged_.isEmpty())
        return;
    std::vector<StoreChange> removals;
    for (auto it = unpurged_.cbegin(); it != unpurged_.cend(); ++it)
        removals.push_back({it.key(), std::nullopt});
    if (commitChanges(db_, removals)) {
        unpurged_.clear();
        scrubJournal(db_, path_);
        return;
    }
    bool blankedAny = false;
    for (auto it = unpurged_.begin(); it != unpurged_.end(); ++it) {
        if (!it.value() && blankRow(db_, it.key())) {
            it.value() = true;
            blankedAny = true;
        }
    }
    if (blankedAny)
        scrubJournal(db_, path_);
}

bool KeyValueStore::hasUnfinishedPurges() const
{
    return !unpurged_.isEmpty();
}

StoreWrite KeyValueStore::resolved(StoreStatus status)
{
    return QtFuture::makeReadyFuture(std::move(status));
}

void KeyValueStore::settle(std::uint64_t write, const std::vector<StoreChange>& changes, bool committed)
{
    std::lock_guard lock(mutex_);
    for (const StoreChange& change : changes) {
        // A change the disk refused still holds in memory for the rest of
        // the run (the file keeps what it had): no reader sees a value come
        // back that the app replaced, as a list of seen ids would.
        if (change.value) {
            committed_.insert(change.key, *change.value);
            // The file holds the new value: nothing left to purge.
            if (committed)
                unpurged_.remove(change.key);
        } else {
            committed_.remove(change.key);
        }
        // A newer write of the key keeps showing until it settles itself.
        const auto pending = pending_.find(change.key);
        if (pending != pending_.end() && pending->write == write)
            pending_.erase(pending);
    }
}

} // namespace quorval
