// The key-value store: typed values that survive a reopen and a killed
// process, private files, keys that never reach the SQL text.

#include "core/key_value_store.h"

#include "shell_test_support.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using quorval::KeyValueStore;
using shell_testing::TempBaseFolder;

TEST(KeyValueStore, TypedValuesSurviveAReopen)
{
    TempBaseFolder base;
    {
        KeyValueStore& store = base.store();
        ASSERT_TRUE(store.setString("text", "Grüße, 世界"));
        ASSERT_TRUE(store.setBool("flag", true));
        ASSERT_TRUE(store.setInt("big", std::int64_t {1} << 53));
        ASSERT_TRUE(store.setInt("negative", -42));
        ASSERT_TRUE(store.setDouble("real", 2.5));
        ASSERT_TRUE(store.setStringList("list", {"a", "", "c\"d"}));
        ASSERT_TRUE(store.setString("gone", "soon"));
        ASSERT_TRUE(store.remove("gone"));
        ASSERT_TRUE(store.setString("text2", "first"));
        ASSERT_TRUE(store.setBool("text2", false)); // a key changes its type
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

TEST(KeyValueStore, AValueOfAnotherTypeIsToldApartFromAnAbsentOne)
{
    TempBaseFolder base;
    KeyValueStore& store = base.store();
    ASSERT_TRUE(store.setString("brenmoor.quorval.v1.show_service_logs", "true"));
    EXPECT_TRUE(store.getBool("brenmoor.quorval.v1.show_service_logs").isWrongType());
    EXPECT_TRUE(store.getInt("brenmoor.quorval.v1.show_service_logs").isWrongType());
    EXPECT_TRUE(store.getBool("missing").isAbsent());
    ASSERT_TRUE(store.setBool("b", true));
    EXPECT_TRUE(store.getString("b").isWrongType());
}

TEST(KeyValueStore, KeysAreDataNotSql)
{
    TempBaseFolder base;
    const QStringList keys = {"'; DROP TABLE entries; --", "a\"b", "x' OR '1'='1", "", "tab\tand\nnewline"};
    for (const QString& key : keys)
        ASSERT_TRUE(base.store().setString(key, "v:" + key));
    ASSERT_TRUE(base.store().remove("x' OR '1'='1"));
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
    ASSERT_TRUE(base.store().setString("brenmoor.quorval.v1.auth_token", "secret"));

    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const auto filePermissions = QFileInfo(base.storeFile()).permissions();
    EXPECT_EQ(filePermissions & (owner | others | QFileDevice::ExeOwner), owner);
    const auto folderPermissions = QFileInfo(base.folder()).permissions();
    EXPECT_EQ(folderPermissions & others, QFileDevice::Permissions());
    EXPECT_TRUE(folderPermissions & QFileDevice::ExeOwner);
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

TEST(KeyValueStore, AFailedWriteLeavesMemoryAsOnDisk)
{
    TempBaseFolder base;
    ASSERT_TRUE(base.store().setString("k", "before"));
    base.refuseChangesTo("k");
    EXPECT_FALSE(base.store().setString("k", "after"));
    EXPECT_FALSE(base.store().remove("k"));
    EXPECT_EQ(base.store().getString("k").value(), "before");
    EXPECT_TRUE(base.store().setString("other", "fine"));
}
