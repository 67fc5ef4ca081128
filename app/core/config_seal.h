#pragma once

#include "core/credential_store.h"
#include "core/session_storage.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace quorval {

class KeyValueStore;

// The stored configuration's encryption: AES-256-GCM under a random key
// that the credential store keeps, so that the profile's files, their
// backups and copies hold no node credential. The key follows the session
// token's rules: where no credential store answers, it stays in the private
// key-value store and one warning says so.
class ConfigSeal : public std::enable_shared_from_this<ConfigSeal> {
public:
    // The credential store's name of the key (and its key in the file where
    // no credential store answers).
    static const QString kKeyName;

    ConfigSeal(KeyValueStore& store, std::shared_ptr<CredentialStore> credentials);

    // Whether a stored text is sealed (an earlier version stored it plain).
    static bool isSealed(const QString& stored);

    // Reads the key, or makes and keeps one when there is none; false when
    // no key can be had (no random bytes). Once; later calls answer at once.
    // The seal is owned by a shared pointer, which the load holds on to.
    QCoro::Task<bool> load();
    bool isLoaded() const { return !key_.isEmpty(); }

    // None without a key, or when the text cannot be sealed or opened (a
    // sealed text made under another key, or changed since).
    std::optional<QString> seal(const QString& plain) const;
    std::optional<QString> open(const QString& sealed) const;

    // The same, under a given key of 32 bytes.
    static std::optional<QString> sealWith(const QByteArray& key, const QString& plain);
    static std::optional<QString> openWith(const QByteArray& key, const QString& sealed);

private:
    SessionStorage keys_;
    QByteArray key_;
    bool loading_ = false;
};

} // namespace quorval
