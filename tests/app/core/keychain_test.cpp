// The session token against a real Secret Service: tests/scripts/
// with-secret-service runs this on a private D-Bus session bus, with an
// unlocked gnome-keyring of its own (SecretService.*) or with none on the
// bus (NoSecretService.*).

#include "log_capture.h"

#include "core/key_value_store.h"
#include "core/keychain_credential_store.h"
#include "core/session_storage.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using quorval::CredentialAnswer;
using quorval::KeychainCredentialStore;
using quorval::KeyValueStore;
using quorval::SessionStorage;

// The same name is the token's key in the store file and its entry in the Secret Service, so a
// test can look for it in both places.
const QString kTokenKey = QStringLiteral("brenmoor.quorval.v1.auth_token");
const QString kToken = QStringLiteral("qv-keychain-3e8a1c5b7d9f4b2a8c6e0f1a2b3c4d5e");

// A profile folder of its own, its store opened and reopened as a new run
// would, and the Secret Service reached only on the private bus.
class KeychainFixture : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the store is closed before its folder is deleted.
    QTemporaryDir dir;
    std::unique_ptr<KeyValueStore> store;
    std::shared_ptr<KeychainCredentialStore> keychain = std::make_shared<KeychainCredentialStore>();

    void requireBus(const char* service)
    {
        // This compares the text, not the pointers. An unset variable reads as empty and so
        // matches neither kind of run.
        if (qgetenv("QUORVAL_PRIVATE_SECRET_SERVICE") != service)
            FAIL() << "run through tests/scripts/with-secret-service"
                   << (std::string(service) == "none" ? " --none" : "")
                   << ", which keeps the user's own keyring out of reach";
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        reopen();
    }
    QString folder() const { return dir.filePath(QStringLiteral("com.brenmoor.quorval")); }
    void reopen()
    {
        // The old store is closed before the same folder is opened again, as between two runs. A
        // SessionStorage built on it must be gone by then, which is why tests that go on to call
        // fileBytes() keep theirs in an inner block.
        store.reset();
        KeyValueStore::Opened opened = KeyValueStore::open(folder());
        ASSERT_TRUE(opened.store) << opened.error.toStdString();
        store = std::move(opened.store);
    }
    // A run's start: the token read as ApiService reads it.
    std::unique_ptr<SessionStorage> startRun()
    {
        // This does not reopen the store; it builds a new storage on the one that is open. The
        // secret has to be loaded before the token is asked for, and the check fails if the load
        // takes longer than 20 seconds.
        auto storage = std::make_unique<SessionStorage>(*store, keychain, kTokenKey);
        EXPECT_TRUE(testing_support::runTask(storage->loadSecret(), std::chrono::seconds(20)));
        return storage;
    }
    // The store file's own bytes, as a backup or a profile copy takes them.
    QByteArray fileBytes()
    {
        // The raw bytes are searched instead of the rows because SQLite can leave a deleted value
        // in the file where no query would show it.
        reopen();
        QFile file(QDir(folder()).filePath(QString::fromLatin1(KeyValueStore::kFileName)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    // What the Secret Service holds, asked afresh.
    CredentialAnswer inSecretService()
    {
        // A new object cannot answer from anything the shared one remembers. A timeout turns into
        // an unavailable answer, so the caller's comparison fails instead of reading an empty
        // optional.
        KeychainCredentialStore fresh;
        return testing_support::runTask(fresh.read(kTokenKey), std::chrono::seconds(20))
            .value_or(CredentialAnswer::unavailable(QStringLiteral("no answer")));
    }
    bool run(QCoro::Task<bool> task)
    {
        // False stands both for a task that answered false and for one that did not finish in
        // time.
        return testing_support::runTask(std::move(task), std::chrono::seconds(20)).value_or(false);
    }
};

class SecretService : public KeychainFixture {
protected:
    void SetUp() override
    {
        requireBus("private");
        KeychainFixture::SetUp();
        // Each test starts from a keyring without the token.
        ASSERT_EQ(testing_support::runTask(keychain->remove(kTokenKey), std::chrono::seconds(20))->state,
            CredentialAnswer::State::done);
    }
};

class NoSecretService : public KeychainFixture {
protected:
    void SetUp() override
    {
        requireBus("none");
        KeychainFixture::SetUp();
    }
};

TEST_F(SecretService, ASavedTokenIsInTheSecretServiceAndNotInTheFile)
{
    {
        auto storage = startRun();
        // Without this check, a fallback to the file would only show up later as a token found in
        // the wrong place.
        ASSERT_TRUE(storage->secretInCredentialStore());
        ASSERT_TRUE(run(storage->setString(kTokenKey, kToken)));
    }
    EXPECT_FALSE(fileBytes().contains(kToken.toUtf8()));
    const CredentialAnswer kept = inSecretService();
    EXPECT_EQ(kept.state, CredentialAnswer::State::done) << kept.reason.toStdString();
    EXPECT_EQ(kept.secret, kToken);
    // The next run signs the same account in.
    EXPECT_EQ(startRun()->getString(kTokenKey).toOptional(), kToken);
}

TEST_F(SecretService, AnEarlierVersionsTokenMovesAtFirstReadAndLeavesTheFile)
{
    // Writing straight to the store bypasses SessionStorage and leaves the token in the file as
    // plain text. Finding it there first also proves that the byte search can see a token, so its
    // absence later means something.
    ASSERT_TRUE(store->setString(kTokenKey, kToken).result());
    ASSERT_TRUE(fileBytes().contains(kToken.toUtf8()));
    {
        auto storage = startRun();
        EXPECT_EQ(storage->getString(kTokenKey).toOptional(), kToken);
    }
    EXPECT_FALSE(fileBytes().contains(kToken.toUtf8()));
    // The row must be gone as well as the bytes; a row left behind with other content would pass
    // the byte search alone.
    EXPECT_FALSE(store->contains(kTokenKey));
    EXPECT_EQ(inSecretService().secret, kToken);
}

TEST_F(SecretService, ASignOutDeletesTheTokenFromTheSecretService)
{
    auto storage = startRun();
    ASSERT_TRUE(run(storage->setString(kTokenKey, kToken)));
    // This makes sure there was a token to delete, or the absence below would prove nothing.
    ASSERT_EQ(inSecretService().secret, kToken);

    EXPECT_TRUE(run(storage->remove(kTokenKey)));
    EXPECT_EQ(inSecretService().state, CredentialAnswer::State::absent);
    // A new storage looks again from the start, so a copy left in either place would show up as a
    // token.
    EXPECT_TRUE(startRun()->getString(kTokenKey).isAbsent());
}

TEST_F(NoSecretService, TheTokenStaysInThePrivateFileAndThatIsSaidOnce)
{
    // The capture starts before the first load, so a line logged while the token is read is
    // counted too.
    shell_testing::LogCapture log(QStringLiteral("quorval.store"));
    ASSERT_TRUE(store->setString(kTokenKey, kToken).result());
    {
        auto storage = startRun();
        EXPECT_FALSE(storage->secretInCredentialStore());
        EXPECT_EQ(storage->getString(kTokenKey).toOptional(), kToken);
        // Loading, replacing, removing and saving again each meet the missing service, and
        // together they may log its absence only once.
        const QString next = kToken + QStringLiteral("-next");
        ASSERT_TRUE(run(storage->setString(kTokenKey, next)));
        EXPECT_EQ(storage->getString(kTokenKey).toOptional(), next);
        EXPECT_TRUE(run(storage->remove(kTokenKey)));
        // The removal just before left no token, so it is saved again for the byte search below to
        // find.
        ASSERT_TRUE(run(storage->setString(kTokenKey, kToken)));
    }
    EXPECT_TRUE(fileBytes().contains(kToken.toUtf8()));
    const auto permissions = QFile::permissions(QDir(folder()).filePath(QString::fromLatin1(KeyValueStore::kFileName)));
    // Qt also reports the current user's own rights next to the owner's, so those two bits are
    // masked out. What remains must be the owner's read and write alone, mode 0600.
    EXPECT_EQ(permissions & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(log.lines().filter(QStringLiteral("No credential store answers")).size(), 1)
        << log.lines().join(QStringLiteral("\n")).toStdString();
}

} // namespace
