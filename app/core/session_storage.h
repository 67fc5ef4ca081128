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
    SessionStorage(KeyValueStore& store, std::shared_ptr<CredentialStore> credentials, QString secretKey)
        : store_(&store)
        , credentials_(std::move(credentials))
        , secretKey_(std::move(secretKey))
    {
    }

    // Reads the secret from the credential store, once, before the first
    // getString of it. A copy the key-value store holds (an earlier version
    // kept it there, or a run without a credential store) is the newest: it
    // moves to the credential store and leaves the file.
    QCoro::Task<> loadSecret();

    // At once, from the store's in-memory copy (the secret's, once loaded);
    // a value of another type is the caller's to treat as a failure.
    StoreRead<QString> getString(const QString& key) const;

    QCoro::Task<bool> remove(QString key);
    // Gone for good, whatever the disk does (KeyValueStore::purge); true
    // when the file no longer holds the values readable.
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
    QCoro::Task<bool> removeSecret();

    KeyValueStore* store_;
    std::shared_ptr<CredentialStore> credentials_;
    QString secretKey_;
    Place place_ = Place::keyValueStore;
    bool fellBack_ = false;
    // The secret as the last change left it, before the credential store
    // has confirmed it.
    std::optional<QString> secret_;
    // Counts the secret's changes, so that a slow write does not undo a
    // later one (a sign-out made while the token was on its way).
    std::uint64_t secretChanges_ = 0;
};

} // namespace quorval
