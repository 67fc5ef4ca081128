// The key-value store: typed values that survive a reopen and a killed
// process, writes committed off the caller's thread in their order and
// resolved after their commit, private files, keys that never reach the
// SQL text.

#include "core/key_value_store.h"

#include "shell_test_support.h"
#include "support/full_disk.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <iostream>

#include <gtest/gtest.h>

using quorval::KeyValueStore;
using quorval::StoredValue;
using quorval::StoreWrite;
using shell_testing::TempBaseFolder;

namespace {

// A second connection to the store's file: what another process sees.
class OnDisk {
public:
    explicit OnDisk(const QString& file)
    {
        EXPECT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // The store's own thread may be committing a write just now.
        sqlite3_busy_timeout(db_, 5000);
    }
    ~OnDisk() { sqlite3_close(db_); }
    OnDisk(const OnDisk&) = delete;
    OnDisk& operator=(const OnDisk&) = delete;

    bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // The stored value as text; none when the key is absent.
    std::optional<QString> text(const QString& key) const
    {
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT value FROM entries WHERE key = ?1", -1, &select, nullptr) != SQLITE_OK)
            return std::nullopt;
        const QByteArray name = key.toUtf8();
        sqlite3_bind_text(select, 1, name.constData(), name.size(), SQLITE_TRANSIENT);
        std::optional<QString> value;
        if (sqlite3_step(select) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
        sqlite3_finalize(select);
        return value;
    }

private:
    sqlite3* db_ = nullptr;
};

} // namespace

TEST(KeyValueStore, TypedValuesSurviveAReopen)
{
    TempBaseFolder base;
    {
        KeyValueStore& store = base.store();
        ASSERT_TRUE(store.setString("text", "Grüße, 世界").result());
        ASSERT_TRUE(store.setBool("flag", true).result());
        ASSERT_TRUE(store.setInt("big", std::int64_t {1} << 53).result());
        ASSERT_TRUE(store.setInt("negative", -42).result());
        ASSERT_TRUE(store.setDouble("real", 2.5).result());
        ASSERT_TRUE(store.setStringList("list", {"a", "", "c\"d"}).result());
        ASSERT_TRUE(store.setString("gone", "soon").result());
        ASSERT_TRUE(store.remove("gone").result());
        ASSERT_TRUE(store.setString("text2", "first").result());
        ASSERT_TRUE(store.setBool("text2", false).result()); // a key changes its type
    }
    base.reopen();
    KeyValueStore& store = base.store();
    EXPECT_EQ(store.getString("text").value(), "Grüße, 世界");
    EXPECT_TRUE(store.getBool("flag").value());
    EXPECT_EQ(store.getInt("big").value(), std::int64_t {1} << 53);
    EXPECT_EQ(store.getInt("negative").value(), -42);
    EXPECT_EQ(store.getDouble("real").value(), 2.5);
    EXPECT_EQ(store.getStringList("list").value(), (QStringList {"a", "", "c\"d"}));
    EXPECT_TRUE(store.getString("gone").isAbsent());
    EXPECT_FALSE(store.getBool("text2").value());
}

TEST(KeyValueStore, AWriteIsReadAtOnceAndResolvesOnlyAfterItsCommit)
{
    TempBaseFolder base;
    KeyValueStore& store = base.store();
    ASSERT_TRUE(store.setString("zone", "jp").result());
    OnDisk disk(base.storeFile());
    // Another connection holds the file's write lock, so the commit waits.
    ASSERT_TRUE(disk.exec("BEGIN EXCLUSIVE"));

    const StoreWrite written = store.setString("zone", "sg");
    const StoreWrite removed = store.remove("zone");
    EXPECT_TRUE(store.getString("zone").isAbsent()) << "reads see every write made so far";
    EXPECT_FALSE(store.contains("zone"));
    EXPECT_FALSE(written.isFinished()) << "resolved before it was committed";

    ASSERT_TRUE(disk.exec("ROLLBACK"));
    ASSERT_TRUE(written.result());
    EXPECT_TRUE(removed.result());
    EXPECT_EQ(disk.text("zone"), std::nullopt);
}

TEST(KeyValueStore, WritesAreCommittedInTheOrderTheyWereMade)
{
    TempBaseFolder base;
    KeyValueStore& store = base.store();
    std::vector<StoreWrite> writes;
    for (int i = 0; i < 30; ++i) {
        writes.push_back(store.setInt("counter", i));
        writes.push_back(store.setString(QStringLiteral("k%1").arg(i % 3), QString::number(i)));
        if (i == 15)
            writes.push_back(store.remove("k0"));
    }
    writes.push_back(store.remove("k2"));
    EXPECT_EQ(store.getInt("counter").value(), 29);
    EXPECT_EQ(store.keys().size(), 3);

    writes.back().waitForFinished();
    for (const StoreWrite& write : writes) {
        // Resolved in order: every earlier write is done with the last one.
        ASSERT_TRUE(write.isFinished());
        EXPECT_TRUE(write.result());
    }
    OnDisk disk(base.storeFile());
    EXPECT_EQ(disk.text("counter"), "29");
    EXPECT_EQ(disk.text("k0"), "27");
    EXPECT_EQ(disk.text("k1"), "28");
    EXPECT_EQ(disk.text("k2"), std::nullopt);
}

TEST(KeyValueStore, ChangesAppliedTogetherAreCommittedWholeOrNotAtAll)
{
    TempBaseFolder base;
    KeyValueStore& store = base.store();
    ASSERT_TRUE(store.setString("gone", "soon").result());
    ASSERT_TRUE(store.apply({{"theme", QString("dark")}, {"flag", true}, {"gone", std::nullopt}}).result());
    base.refuseChangesTo("flag");

    EXPECT_FALSE(store.apply({{"theme", QString("light")}, {"flag", false}}).result());
    // Refused by the disk, the changes hold for the run, all of them.
    EXPECT_EQ(store.getString("theme").toOptional(), "light");
    EXPECT_EQ(store.getBool("flag").toOptional(), false);
    base.reopen();
    EXPECT_EQ(base.store().getString("theme").value(), "dark");
    EXPECT_TRUE(base.store().getBool("flag").value());
    EXPECT_TRUE(base.store().getString("gone").isAbsent());
}

TEST(KeyValueStore, AValueOfAnotherTypeIsToldApartFromAnAbsentOne)
{
    TempBaseFolder base;
    KeyValueStore& store = base.store();
    ASSERT_TRUE(store.setString("brenmoor.quorval.v1.show_service_logs", "true").result());
    EXPECT_TRUE(store.getBool("brenmoor.quorval.v1.show_service_logs").isWrongType());
    EXPECT_TRUE(store.getInt("brenmoor.quorval.v1.show_service_logs").isWrongType());
    EXPECT_TRUE(store.getBool("missing").isAbsent());
    ASSERT_TRUE(store.setBool("b", true).result());
    EXPECT_TRUE(store.getString("b").isWrongType());
}

TEST(KeyValueStore, KeysAreDataNotSql)
{
    TempBaseFolder base;
    const QStringList keys = {"'; DROP TABLE entries; --", "a\"b", "x' OR '1'='1", "", "tab\tand\nnewline"};
    for (const QString& key : keys)
        ASSERT_TRUE(base.store().setString(key, "v:" + key).result());
    ASSERT_TRUE(base.store().remove("x' OR '1'='1").result());
    base.reopen();
    for (const QString& key : keys) {
        const auto read = base.store().getString(key);
        if (key == "x' OR '1'='1") {
            EXPECT_TRUE(read.isAbsent());
        } else {
            EXPECT_EQ(read.value(), "v:" + key) << key.toStdString();
        }
    }
}

TEST(KeyValueStore, FolderAndFileAreTheOwnersAlone)
{
    TempBaseFolder base;
    // A folder that already exists with wider permissions is narrowed too.
    ASSERT_TRUE(QDir().mkpath(base.folder()));
    QFile::setPermissions(base.folder(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    ASSERT_TRUE(base.store().setString("brenmoor.quorval.v1.auth_token", "secret").result());

    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const auto filePermissions = QFileInfo(base.storeFile()).permissions();
    EXPECT_EQ(filePermissions & (owner | others | QFileDevice::ExeOwner), owner);
    const auto folderPermissions = QFileInfo(base.folder()).permissions();
    EXPECT_EQ(folderPermissions & others, QFileDevice::Permissions());
    EXPECT_TRUE(folderPermissions & QFileDevice::ExeOwner);
}

// A profile folder that someone else could reach into is refused with its
// reason, before anything is written there, and a link is never followed.
TEST(KeyValueStore, AFolderOrFileOthersCouldReachIsRefusedWithItsReason)
{
    struct Case {
        const char* name;
        // Plants the folder (or what stands at its path); false to skip.
        std::function<bool(const QString& folder, const QString& elsewhere)> plant;
        const char* reason;
    };
    const auto victimFile = [](const QString& elsewhere) { return QDir(elsewhere).filePath("victim"); };
    const std::vector<Case> cases = {
        {"a folder everyone may write to",
            [](const QString& folder, const QString&) {
                return QDir().mkpath(folder) && ::chmod(QFile::encodeName(folder).constData(), 0777) == 0;
            },
            "other users may write to the folder"},
        {"a folder of another user",
            [](const QString& folder, const QString&) {
                // Only a privileged run can hand a folder to someone else.
                return QDir().mkpath(folder) && ::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0;
            },
            "the folder belongs to another user"},
        {"a link to another folder",
            [](const QString& folder, const QString& elsewhere) { return QFile::link(elsewhere, folder); },
            "the folder is a link or not a folder"},
        {"a store file linked to another file",
            [&](const QString& folder, const QString& elsewhere) {
                return QDir().mkpath(folder)
                    && QFile::link(
                        victimFile(elsewhere), QDir(folder).filePath(QString::fromLatin1(KeyValueStore::kFileName)));
            },
            "the file is a link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempBaseFolder base;
        QTemporaryDir elsewhere;
        {
            QFile victim(victimFile(elsewhere.path()));
            ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
            victim.write("the victim's own bytes");
        }
        if (!c.plant(base.folder(), elsewhere.path())) {
            std::cout << "skipped, cannot plant: " << c.name << "\n";
            continue;
        }
        const auto shared = KeyValueStore::shared();
        EXPECT_EQ(shared.store, nullptr);
        EXPECT_EQ(shared.error.toStdString(), c.reason);
        EXPECT_FALSE(QFileInfo::exists(QDir(elsewhere.path()).filePath(QString::fromLatin1(KeyValueStore::kFileName))));
        QFile victim(victimFile(elsewhere.path()));
        ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
        EXPECT_EQ(victim.readAll(), "the victim's own bytes");
    }
}

// A folder whose permissions cannot be narrowed is not taken as narrowed:
// the process's own folders under /proc refuse every change of mode.
TEST(KeyValueStore, AFolderThatCannotBeMadePrivateFailsToOpen)
{
    TempBaseFolder base;
    quorval::setAppBaseFolderOverride(QStringLiteral("/proc/self/fdinfo"));
    const auto shared = KeyValueStore::shared();
    EXPECT_EQ(shared.store, nullptr);
    EXPECT_EQ(shared.error.toStdString(), "cannot make the folder private");
}

// A signed-out token is gone from the file itself, not only from its rows.
// Neither the file nor its kept journal, which holds the pages as the last
// commit found them, keeps a value that was removed or replaced.
TEST(KeyValueStore, ARemovedValueLeavesNoTraceInTheFile)
{
    struct Case {
        const char* name;
        std::optional<StoredValue> after;
    };
    const Case cases[] = {{"removed", std::nullopt}, {"replaced", StoredValue(QStringLiteral("sealed1:AAAA"))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempBaseFolder base;
        const QString token = QStringLiteral("token-4f1c9e2a7b3d4c5e9f00112233445566");
        ASSERT_TRUE(base.store().setString("brenmoor.quorval.v1.auth_token", token).result());
        ASSERT_TRUE(base.store().setString("brenmoor.quorval.v1.theme", "dark").result());
        ASSERT_TRUE(base.store().apply({{"brenmoor.quorval.v1.auth_token", c.after}}).result());

        for (const QString& path : {base.storeFile(), base.storeFile() + "-journal"}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            EXPECT_FALSE(file.readAll().contains(token.toUtf8())) << path.toStdString();
        }
        base.reopen();
        EXPECT_EQ(base.store().value("brenmoor.quorval.v1.auth_token"), c.after);
    }
}

TEST(KeyValueStore, AWriteSurvivesAProcessKilledRightAfterIt)
{
    TempBaseFolder base;
    QProcess writer;
    writer.start(QStringLiteral(KV_WRITER_PATH), {base.folder(), "brenmoor.quorval.v1.encoded_config", "eyJrIjoxfQ=="});
    ASSERT_TRUE(writer.waitForFinished(20000));
    EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit) << "the writer did not die as planned: " << writer.exitCode();

    EXPECT_EQ(base.store().getString("brenmoor.quorval.v1.encoded_config").value(), "eyJrIjoxfQ==");
}

TEST(KeyValueStore, AFileThatIsNotAStoreFailsToOpenWithItsPath)
{
    TempBaseFolder base;
    ASSERT_TRUE(QDir().mkpath(base.folder()));
    QFile file(base.storeFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();

    const auto shared = KeyValueStore::shared();
    EXPECT_EQ(shared.store, nullptr);
    EXPECT_FALSE(shared.error.isEmpty());
    EXPECT_EQ(shared.path, base.storeFile());
}

TEST(KeyValueStore, AFolderThatCannotBeMadeFailsToOpen)
{
    TempBaseFolder base;
    // A file where the folder should be.
    QFile blocker(base.folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(KeyValueStore::shared().store, nullptr);
}

// A change the disk refuses holds for the rest of the run, and the file
// keeps what it had.
TEST(KeyValueStore, AFailedWriteHoldsInMemoryForTheRunAndLeavesTheFileAsItWas)
{
    TempBaseFolder base;
    ASSERT_TRUE(base.store().setString("k", "before").result());
    base.refuseChangesTo("k");
    EXPECT_FALSE(base.store().setString("k", "after").result());
    EXPECT_EQ(base.store().getString("k").toOptional(), "after");
    EXPECT_FALSE(base.store().remove("k").result());
    EXPECT_TRUE(base.store().getString("k").isAbsent());
    EXPECT_FALSE(base.store().setString("k", "again").result());
    EXPECT_EQ(base.store().getString("k").toOptional(), "again");
    EXPECT_TRUE(base.store().setString("other", "fine").result());
    base.reopen();
    EXPECT_EQ(base.store().getString("k").toOptional(), "before");
    EXPECT_EQ(base.store().getString("other").toOptional(), "fine");
}

// A purge on a full disk: absent at once and after a reopen, nothing else
// touched, nothing of the values left readable; with room again the blanked rows go at the next
// write, and a key written again after its purge keeps the new value.
TEST(KeyValueStore, APurgeTheFullDiskRefusesHoldsAndFinishesWithRoom)
{
    testing_support::FullDisk disk;
    TempBaseFolder base;
    const QString filler(900, QLatin1Char('v'));
    // Spread over many pages by writes of their own, so the delete needs
    // more journal than any earlier write left.
    for (const char* name : {"a", "b", "c", "d"}) {
        for (int row = 0; row < 20; ++row)
            ASSERT_TRUE(base.store().setString(QString("%1-%2").arg(name).arg(row), filler).result());
        ASSERT_TRUE(base.store().setString(QString::fromLatin1(name), "secret-value").result());
    }
    disk.fill();
    ASSERT_TRUE(base.store().purge({"a", "b", "c", "d"}).result());
    EXPECT_GT(disk.refusedWrites(), 0);
    for (const char* name : {"a", "b", "c", "d"})
        EXPECT_TRUE(base.store().getString(name).isAbsent()) << name;
    // The kept journal held the pages as they were before the blanking.
    QFile journal(base.storeFile() + "-journal");
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    EXPECT_FALSE(journal.readAll().contains("secret-value"));
    journal.close();

    base.reopen();
    for (const char* name : {"a", "b", "c", "d"})
        EXPECT_TRUE(base.store().getString(name).isAbsent()) << name;
    EXPECT_EQ(base.store().getString("c-7").value(), filler);
    {
        OnDisk file(base.storeFile());
        EXPECT_FALSE(file.text("a").value_or(QString()).contains("secret"));
    }

    disk.makeRoom();
    ASSERT_TRUE(base.store().setString("b", "again").result());
    base.reopen();
    OnDisk file(base.storeFile());
    for (const char* name : {"a", "c", "d"})
        EXPECT_FALSE(file.text(name).has_value()) << name;
    EXPECT_EQ(file.text("b"), QStringLiteral("again"));
}
