#include "core/session_storage.h"

#include "core/core_logging.h"

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace quorval {

QCoro::Task<> SessionStorage::loadSecret()
{
    if (!credentials_ || secretKey_.isEmpty() || place_ == Place::credentialStore || fellBack_)
        co_return;
    const CredentialAnswer found = co_await credentials_->read(secretKey_);
    if (found.isUnavailable()) {
        fallBack(found.reason);
        co_return;
    }
    const StoreRead<QString> copy = store_->getString(secretKey_);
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
    qCWarning(lcStore).noquote() << "No credential store answers (" + reason
            + "): the session token stays in the private key-value store";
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
    secret_ = value;
    const CredentialAnswer written = co_await credentials_->write(secretKey_, value);
    if (!written.isUnavailable())
        co_return true;
    // Another change fell back first and kept the newest secret then.
    if (place_ != Place::credentialStore)
        co_return true;
    // The credential store stopped answering: the newest secret (this one, or
    // a sign-out made while it was on its way) is kept as before, so that
    // the session outlives the run.
    fallBack(written.reason);
    const StoreStatus kept = co_await keepSecretInFile();
    co_return kept.isOk();
}

QCoro::Task<bool> SessionStorage::removeSecret()
{
    secret_.reset();
    const CredentialAnswer removed = co_await credentials_->remove(secretKey_);
    // A secret kept in the file while this was on its way is a newer one.
    if (place_ != Place::credentialStore)
        co_return !removed.isUnavailable();
    if (removed.isUnavailable()) {
        // Out of the file at least; the credential store may still hold it.
        fallBack(removed.reason);
        co_await keepSecretInFile();
        co_return false;
    }
    // No copy left behind in the file either (one a failed move kept).
    if (store_->contains(secretKey_)) {
        const StoreStatus cleared = co_await store_->remove(secretKey_);
        co_return cleared.isOk();
    }
    co_return true;
}

QCoro::Task<bool> SessionStorage::remove(QString key)
{
    if (isSecret(key)) {
        auto removing = removeSecret();
        co_return co_await std::move(removing);
    }
    const StoreStatus removed = co_await store_->remove(key);
    co_return removed.isOk();
}

QCoro::Task<bool> SessionStorage::purge(std::vector<QString> keys)
{
    bool secretGone = true;
    if (std::any_of(keys.begin(), keys.end(), [this](const QString& key) { return isSecret(key); })) {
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
