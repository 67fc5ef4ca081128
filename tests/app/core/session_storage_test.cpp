// Where the session storage keeps the session token: the credential store
// (here one in memory), an earlier version's copy moved out of the file,
// and the file itself only where no credential store answers.

#include "app/core/credential_fake.h"
#include "log_capture.h"
#include "shell_test_support.h"

#include "core/session_storage.h"

#include "support/test_support.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using quorval::SessionStorage;
using shell_testing::LogCapture;
using shell_testing::TempBaseFolder;

const QString kTokenKey = QStringLiteral("brenmoor.quorval.v1.auth_token");
const QString kOldToken = QStringLiteral("qv-old-7c1f0a9e2b4d4e6f8a1b2c3d4e5f6071");
const QString kNewToken = QStringLiteral("qv-new-9d2e1b0a3c5f4a7b9c0d1e2f3a4b5c60");
const QString kFallBackLine = QStringLiteral("No credential store answers");

// The store file's own bytes, as a backup or a profile copy takes them.
QByteArray fileBytes(TempBaseFolder& base)
{
    base.reopen();
    QFile file(base.storeFile());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The token at start, its move out of the file, and a new token's place,
// for each state a profile and its credential store can be found in.
TEST(SessionStorage, TheTokenIsKeptInTheCredentialStoreAndMovedOutOfTheFile)
{
    struct Case {
        const char* name;
        std::optional<QString> inCredentials;
        std::optional<QString> inFile;
        bool reachable;
        std::optional<QString> readAtStart;
        // Where the token is kept: the credential store, or the file where
        // none answers.
        bool keptInFile;
    };
    const std::vector<Case> cases = {
        {"a fresh profile", std::nullopt, std::nullopt, true, std::nullopt, false},
        {"the credential store's token", kOldToken, std::nullopt, true, kOldToken, false},
        {"an earlier version's token in the file", std::nullopt, kOldToken, true, kOldToken, false},
        // Kept in the file by a run without a credential store, after the
        // credential store's own.
        {"a newer token in the file", QStringLiteral("qv-older-than-the-file"), kOldToken, true, kOldToken, false},
        {"no credential store answers", std::nullopt, kOldToken, false, kOldToken, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempBaseFolder base;
        LogCapture log(QStringLiteral("quorval.store"));
        if (c.inCredentials)
            base.credentials().entries.insert(kTokenKey, *c.inCredentials);
        if (c.inFile) {
            ASSERT_TRUE(base.store().setString(kTokenKey, *c.inFile).result());
        }
        base.credentials().reachable = c.reachable;

        SessionStorage storage(base.store(), quorval::CredentialStore::shared(), kTokenKey);
        ASSERT_TRUE(testing_support::runTask(storage.loadSecret()));
        EXPECT_EQ(storage.getString(kTokenKey).toOptional(), c.readAtStart);
        EXPECT_EQ(storage.secretInCredentialStore(), !c.keptInFile);
        if (!c.keptInFile) {
            EXPECT_EQ(base.credentials().entries.value(kTokenKey), c.readAtStart.value_or(QString()));
        }

        // A new sign-in's token, then the time it was saved beside it.
        EXPECT_TRUE(testing_support::runTask(storage.setString(kTokenKey, kNewToken)).value_or(false));
        EXPECT_TRUE(testing_support::runTask(storage.setInt(kTokenKey + "_timestamp", 1)).value_or(false));
        EXPECT_EQ(storage.getString(kTokenKey).toOptional(), kNewToken);
        EXPECT_EQ(base.credentials().entries.value(kTokenKey), c.keptInFile ? QString() : kNewToken);
        EXPECT_EQ(base.store().getString(kTokenKey).toOptional(), c.keptInFile ? kNewToken : std::optional<QString>());

        const QByteArray bytes = fileBytes(base);
        EXPECT_FALSE(bytes.contains(kOldToken.toUtf8()));
        EXPECT_EQ(bytes.contains(kNewToken.toUtf8()), c.keptInFile);
        // Said once, however often the token is written.
        EXPECT_EQ(log.lines().filter(kFallBackLine).size(), c.keptInFile ? 1 : 0)
            << log.lines().join("\n").toStdString();
        for (const QString& line : log.lines())
            EXPECT_FALSE(line.contains(kOldToken) || line.contains(kNewToken)) << line.toStdString();
    }
}

// A sign-out deletes the token wherever it is kept, and the file keeps no
// trace of it.
TEST(SessionStorage, ASignOutDeletesTheTokenFromTheCredentialStore)
{
    for (const bool reachable : {true, false}) {
        SCOPED_TRACE(reachable ? "kept in the credential store" : "kept in the file");
        TempBaseFolder base;
        base.credentials().reachable = reachable;
        SessionStorage storage(base.store(), quorval::CredentialStore::shared(), kTokenKey);
        ASSERT_TRUE(testing_support::runTask(storage.loadSecret()));
        ASSERT_TRUE(testing_support::runTask(storage.setString(kTokenKey, kNewToken)).value_or(false));
        ASSERT_EQ(base.credentials().entries.contains(kTokenKey), reachable);

        EXPECT_TRUE(testing_support::runTask(storage.remove(kTokenKey)).value_or(false));
        EXPECT_TRUE(storage.getString(kTokenKey).isAbsent());
        EXPECT_FALSE(base.credentials().entries.contains(kTokenKey));
        EXPECT_FALSE(base.store().contains(kTokenKey));
        EXPECT_FALSE(fileBytes(base).contains(kNewToken.toUtf8()));
    }
}

// The credential store stops answering while a change is on its way: the
// newest change is the one kept, in the file, and said once.
TEST(SessionStorage, AChangeOnItsWayWhenTheCredentialStoreGoesAwayLeavesTheNewestInTheFile)
{
    struct Case {
        const char* name;
        std::function<void(SessionStorage&, std::vector<QCoro::Task<bool>>&)> changes;
        std::optional<QString> kept;
    };
    const std::vector<Case> cases = {
        {"a new token", [](SessionStorage& s, auto& tasks) { tasks.push_back(s.setString(kTokenKey, kNewToken)); },
            kNewToken},
        {"a sign-out while the new token is on its way",
            [](SessionStorage& s, auto& tasks) {
                tasks.push_back(s.setString(kTokenKey, kNewToken));
                tasks.push_back(s.remove(kTokenKey));
            },
            std::nullopt},
        {"a new sign-in while the sign-out is on its way",
            [](SessionStorage& s, auto& tasks) {
                tasks.push_back(s.remove(kTokenKey));
                tasks.push_back(s.setString(kTokenKey, kNewToken));
            },
            kNewToken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempBaseFolder base;
        LogCapture log(QStringLiteral("quorval.store"));
        base.credentials().entries.insert(kTokenKey, kOldToken);
        SessionStorage storage(base.store(), quorval::CredentialStore::shared(), kTokenKey);
        ASSERT_TRUE(testing_support::runTask(storage.loadSecret()));

        base.credentials().hold();
        std::vector<QCoro::Task<bool>> tasks;
        c.changes(storage, tasks);
        // Reads see the change at once, before any answer.
        EXPECT_EQ(storage.getString(kTokenKey).toOptional(), c.kept);
        base.credentials().reachable = false;
        base.credentials().release();
        for (QCoro::Task<bool>& task : tasks)
            ASSERT_TRUE(testing_support::runTask(std::move(task)).has_value());

        EXPECT_FALSE(storage.secretInCredentialStore());
        EXPECT_EQ(storage.getString(kTokenKey).toOptional(), c.kept);
        EXPECT_EQ(base.store().getString(kTokenKey).toOptional(), c.kept);
        base.reopen();
        EXPECT_EQ(base.store().getString(kTokenKey).toOptional(), c.kept);
        EXPECT_EQ(log.lines().filter(kFallBackLine).size(), 1);
    }
}

} // namespace
