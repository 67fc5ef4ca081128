#include "core/session_storage.h"

#include "core/core_logging.h"

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace quorval {

QCoro::Task<> SessionStorage::loadSecret()
{
    if (!mayAskCredentials() || loaded_)
        co_return;
    loaded_ = true;
    const StoreRead<QString> copy = store_->getString(secretKey_);
    if (store_->contains(removalMark()) && !copy.hasValue()) {
        // The last removal was never confirmed: whatever the credential
        // store holds is a removed secret (a write that outlived its limit
        // landed after all), deleted now instead of taken.
        const CredentialAnswer removed = co_await credentials_->remove(secretKey_);
        if (removed.isUnavailable()) {
            fallBack(removed.reason);
            co_return;
        }
        place_ = Place::credentialStore;
        co_await store_->remove(removalMark());
        co_return;
    }
    const CredentialAnswer found = co_await credentials_->read(secretKey_);
    if (found.isUnavailable()) {
        fallBack(found.reason);
        co_return;
    }
    if (!copy.hasValue()) {
        secret_ = found.secret;
        place_ = Place::credentialStore;
        co_return;
    }
    // Moved, not copied: nobody is signed out by the move, and the file
    // keeps no token once the credential store holds it.
    const CredentialAnswer moved = co_await credentials_->write(secretKey_, copy.value());
    if (moved.isUnavailable()) {
        fallBack(moved.reason);
        co_return;
    }
    secret_ = copy.value();
    place_ = Place::credentialStore;
    co_await store_->remove(secretKey_);
    // The credential store holds the newest secret: no removal is owed.
    if (store_->contains(removalMark()))
        co_await store_->remove(removalMark());
}

StoreRead<QString> SessionStorage::getString(const QString& key) const
{
    if (isSecret(key))
        return secret_ ? StoreRead<QString>::of(*secret_) : StoreRead<QString>::absent();
    return store_->getString(key);
}

void SessionStorage::fallBack(const QString& reason)
{
    place_ = Place::keyValueStore;
    if (fellBack_)
        return;
    fellBack_ = true;
    qCWarning(lcStore).noquote() << "No credential store answers (" + reason + "): " + what_
            + " stays in the private key-value store";
}

StoreWrite SessionStorage::keepSecretInFile()
{
    // A named future, not one in a conditional under co_await: GCC 12 ends
    // such a temporary twice.
    StoreWrite keeping = secret_ ? store_->setString(secretKey_, *secret_) : store_->remove(secretKey_);
    return keeping;
}

QCoro::Task<bool> SessionStorage::writeSecret(QString value)
{
    const std::uint64_t change = ++secretChanges_;
    secret_ = value;
    const CredentialAnswer written = co_await credentials_->write(secretKey_, value);
    // A later change (a sign-out made while this was on its way) acts on
    // its own answer, which the credential store gives after this one.
    if (change != secretChanges_)
        co_return true;
    if (!written.isUnavailable()) {
        // The credential store holds the newest secret: no removal is owed.
        if (store_->contains(removalMark()))
            co_await store_->remove(removalMark());
        co_return true;
    }
    // Another change fell back first and kept the newest secret then.
    if (place_ != Place::credentialStore)
        co_return true;
    // The credential store stopped answering: the newest secret is kept as
    // before, so that the session outlives the run. Should the write land
    // after all, the next removal still asks the credential store.
    fallBack(written.reason);
    const StoreStatus kept = co_await keepSecretInFile();
    co_return kept.isOk();
}

QCoro::Task<bool> SessionStorage::removeSecret()
{
    const std::uint64_t change = ++secretChanges_;
    secret_.reset();
    // Marked before the credential store is asked: a removal it does not
    // confirm is made at the next start, and nothing there is taken then.
    const StoreStatus marked = co_await store_->setBool(removalMark(), true);
    const CredentialAnswer removed = co_await credentials_->remove(secretKey_);
    if (change != secretChanges_)
        co_return marked.isOk() || !removed.isUnavailable();
    if (removed.isUnavailable()) {
        fallBack(removed.reason);
        // Out of the file at least; the mark has the rest made later.
        const StoreStatus cleared = co_await keepSecretInFile();
        co_return cleared.isOk() && marked.isOk();
    }
    // No copy left behind in the file either (one a failed move kept).
    bool cleared = true;
    if (store_->contains(secretKey_)) {
        const StoreStatus removedCopy = co_await store_->remove(secretKey_);
        cleared = removedCopy.isOk();
    }
    if (change == secretChanges_)
        co_await store_->remove(removalMark());
    co_return cleared;
}

QCoro::Task<bool> SessionStorage::remove(QString key)
{
    if (mayAskCredentials() && key == secretKey_) {
        auto removing = removeSecret();
        co_return co_await std::move(removing);
    }
    const StoreStatus removed = co_await store_->remove(key);
    co_return removed.isOk();
}

QCoro::Task<bool> SessionStorage::purge(std::vector<QString> keys)
{
    bool secretGone = true;
    if (mayAskCredentials()
        && std::any_of(keys.begin(), keys.end(), [this](const QString& key) { return key == secretKey_; })) {
        auto removing = removeSecret();
        secretGone = co_await std::move(removing);
    }
    // The file's copy of each key goes for good, the secret's too: one a
    // failed move or a run without a credential store left there.
    const StoreStatus purged = co_await store_->purge(std::move(keys));
    co_return purged.isOk() && secretGone;
}

QCoro::Task<bool> SessionStorage::setInt(QString key, std::int64_t value)
{
    const StoreStatus written = co_await store_->setInt(key, value);
    co_return written.isOk();
}

QCoro::Task<bool> SessionStorage::setString(QString key, QString value)
{
    if (isSecret(key)) {
        auto writing = writeSecret(std::move(value));
        co_return co_await std::move(writing);
    }
    const StoreStatus written = co_await store_->setString(key, value);
    co_return written.isOk();
}

} // namespace quorval
