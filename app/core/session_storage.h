#pragma once

#include "core/credential_store.h"
#include "core/key_value_store.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quorval {

// The service layer's access to the key-value store, over the same instance
// the settings store uses; keys are passed through as the caller gives them,
// but for one: the secret key (the session token), which the platform's
// credential store keeps, so that the profile's files, their backups and
// copies hold no token. Where no credential store answers, the secret stays
// in the key-value store as before.
class SessionStorage {
public:
    explicit SessionStorage(KeyValueStore& store)
        : store_(&store)
    {
    }
    // `what` names the secret in the one warning that no credential store
    // answers ("the session token").
    SessionStorage(KeyValueStore& store, std::shared_ptr<CredentialStore> credentials, QString secretKey,
        QString what = QStringLiteral("the session token"))
        : store_(&store)
        , credentials_(std::move(credentials))
        , secretKey_(std::move(secretKey))
        , what_(std::move(what))
    {
    }

    // Reads the secret from the credential store, once, before the first
    // getString of it. A copy the key-value store holds (an earlier version
    // kept it there, or a run without a credential store) is the newest: it
    // moves to the credential store and leaves the file. A removal the
    // credential store never confirmed (the profile's removal mark) is made
    // now: what the credential store holds is not taken.
    QCoro::Task<> loadSecret();

    // The key-value store's mark that the secret was removed and the
    // credential store has not yet confirmed it.
    static QString removalMarkOf(const QString& secretKey) { return secretKey + QStringLiteral("_signed_out"); }

    // At once, from the store's in-memory copy (the secret's, once loaded);
    // a value of another type is the caller's to treat as a failure.
    StoreRead<QString> getString(const QString& key) const;

    // The secret is asked out of the credential store every time, wherever
    // it was kept in this run; true once it is gone from the file and the
    // credential store confirmed its removal or the removal mark holds.
    QCoro::Task<bool> remove(QString key);
    // Gone for good, whatever the disk does (KeyValueStore::purge); true
    // when the file no longer holds the values readable and the secret is
    // gone as remove says.
    QCoro::Task<bool> purge(std::vector<QString> keys);
    QCoro::Task<bool> setInt(QString key, std::int64_t value);
    QCoro::Task<bool> setString(QString key, QString value);

    KeyValueStore& store() const { return *store_; }
    // The credential store keeps the secret (false before loadSecret, without
    // one, or once it stopped answering).
    bool secretInCredentialStore() const { return place_ == Place::credentialStore; }

private:
    enum class Place { keyValueStore, credentialStore };

    bool isSecret(const QString& key) const { return place_ == Place::credentialStore && key == secretKey_; }
    // From here on the secret is kept in the key-value store; said once.
    void fallBack(const QString& reason);
    // The secret as it stands now, written to (or removed from) the file.
    StoreWrite keepSecretInFile();
    QCoro::Task<bool> writeSecret(QString value);
    // Asks the credential store to delete the secret; true once it is
    // confirmed or marked to be made at the next start.
    QCoro::Task<bool> removeSecret();
    QString removalMark() const { return removalMarkOf(secretKey_); }
    bool mayAskCredentials() const { return credentials_ && !secretKey_.isEmpty(); }

    KeyValueStore* store_;
    std::shared_ptr<CredentialStore> credentials_;
    QString secretKey_;
    QString what_;
    Place place_ = Place::keyValueStore;
    bool fellBack_ = false;
    // The secret as the last change left it, before the credential store
    // has confirmed it.
    std::optional<QString> secret_;
    // Counts the secret's changes, so that the answer to a slow change does
    // not undo a later one (a sign-out made while the token was on its way):
    // only the newest change acts on its answer.
    std::uint64_t secretChanges_ = 0;
    bool loaded_ = false;
};

} // namespace quorval
