/*
 * Encrypts and decrypts the configuration text with AES-256-GCM. seal() and open() give nothing
 * until load() has set key_, either from what keys_ holds or from fresh random bytes that it hands
 * to keys_ first. Both then pass key_ to the static sealWith() and openWith(), which must agree on
 * the prefix, the purpose text and the order of nonce, cipher text and tag; changing one side
 * alone makes stored texts unreadable.
 */
#include "core/config_seal.h"

#include "core/core_logging.h"
#include "core/secret_wipe.h"
#include "core/settings_keys.h"

#include <QCoro/QCoroTimer>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <chrono>

namespace quorval {

namespace {

constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
// Marks a sealed text, and the layout of what follows: base64 of the nonce,
// the cipher text and the tag.
constexpr char kSealedPrefix[] = "sealed1:";
// Bound into the tag: a sealed text is only ever opened as a configuration.
constexpr char kPurpose[] = "brenmoor.quorval.v1.encoded_config";

// Frees the context on every return path, so the early returns below need no cleanup of their own.
struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

unsigned char* bytes(QByteArray& array)
{
    return reinterpret_cast<unsigned char*>(array.data());
}
const unsigned char* bytes(const QByteArray& array)
{
    return reinterpret_cast<const unsigned char*>(array.constData());
}

} // namespace

const QString ConfigSeal::kKeyName = settings_keys::key("encoded_config_key");

ConfigSeal::ConfigSeal(KeyValueStore& store, std::shared_ptr<CredentialStore> credentials)
    : keys_(store, std::move(credentials), kKeyName, QStringLiteral("the stored configuration's key"))
{
}

bool ConfigSeal::isSealed(const QString& stored)
{
    return stored.startsWith(QLatin1String(kSealedPrefix));
}

QCoro::Task<bool> ConfigSeal::load()
{
    // Keeps the seal alive across the waits below, even if the caller drops its last reference. It
    // needs an owning shared pointer; without one shared_from_this() throws.
    const std::shared_ptr<ConfigSeal> keep = shared_from_this();
    // One load at a time: a second caller waits for the first one's key.
    while (loading_)
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    // Checked after the wait: a waiter finds the first caller's key here, or makes its own attempt
    // if that load failed.
    if (isLoaded())
        co_return true;
    loading_ = true;
    co_await keys_.loadSecret();
    const StoreRead<QString> stored = keys_.getString(kKeyName);
    QByteArray key;
    if (stored.hasValue())
        key = QByteArray::fromBase64(stored.value().toLatin1());
    // No stored value, and one that does not decode to 32 bytes, both end here and get a new key.
    // Texts sealed under a different key do not open with it.
    if (key.size() != kKeyBytes) {
        key = QByteArray(kKeyBytes, '\0');
        if (RAND_bytes(bytes(key), kKeyBytes) != 1) {
            loading_ = false;
            qCWarning(lcStore) << "No random bytes for the stored configuration's key";
            co_return false;
        }
        // Not wiped after: the credential store's write and the session
        // storage's copy share this text.
        co_await keys_.setString(kKeyName, QString::fromLatin1(key.toBase64()));
    }
    // Set only after the key was handed to keys_, so isLoaded() stays false while that write is
    // pending.
    key_ = key;
    loading_ = false;
    co_return true;
}

std::optional<QString> ConfigSeal::seal(const QString& plain) const
{
    return isLoaded() ? sealWith(key_, plain) : std::nullopt;
}

std::optional<QString> ConfigSeal::open(const QString& sealed) const
{
    return isLoaded() ? openWith(key_, sealed) : std::nullopt;
}

std::optional<QString> ConfigSeal::sealWith(const QByteArray& key, const QString& plain)
{
    if (key.size() != kKeyBytes)
        return std::nullopt;
    // A new nonce for each text: GCM loses its protection when one repeats under the same key.
    // Sealing the same text twice therefore gives different results.
    QByteArray nonce(kNonceBytes, '\0');
    if (RAND_bytes(bytes(nonce), kNonceBytes) != 1)
        return std::nullopt;
    QByteArray text = plain.toUtf8();
    const QByteArray purpose(kPurpose);
    // GCM's cipher text is as long as the plain text, and the extra 16 bytes take the tag. A text
    // of 100 bytes makes 116 here, 128 with the nonce and 172 characters of base64.
    QByteArray sealed(text.size() + kTagBytes, '\0');
    Cipher cipher(EVP_CIPHER_CTX_new());
    int written = 0;
    int finished = 0;
    // The first failing step ends the chain. The nonce length has to be set before the nonce
    // itself, and the update without an output buffer feeds the purpose into the tag without
    // encrypting it.
    const bool ok = cipher && EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1
        && EVP_EncryptInit_ex(cipher.get(), nullptr, nullptr, bytes(key), bytes(nonce)) == 1
        && EVP_EncryptUpdate(cipher.get(), nullptr, &written, bytes(purpose), purpose.size()) == 1
        && EVP_EncryptUpdate(cipher.get(), bytes(sealed), &written, bytes(text), text.size()) == 1
        && EVP_EncryptFinal_ex(cipher.get(), bytes(sealed) + written, &finished) == 1
        && EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, bytes(sealed) + text.size()) == 1;
    // Comes before the check of the result, so that a failed encryption wipes its plain copy too.
    wipeSecret(text);
    if (!ok)
        return std::nullopt;
    return QLatin1String(kSealedPrefix) + QString::fromLatin1((nonce + sealed).toBase64());
}

std::optional<QString> ConfigSeal::openWith(const QByteArray& key, const QString& sealed)
{
    if (key.size() != kKeyBytes || !isSealed(sealed))
        return std::nullopt;
    // sizeof counts the prefix's closing zero, hence the minus one. A character outside base64
    // gives an empty array, which the length check then refuses.
    const QByteArray raw = QByteArray::fromBase64(
        sealed.mid(int(sizeof(kSealedPrefix) - 1)).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Exactly 28 bytes are enough: that is a sealed empty text.
    if (raw.size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    const QByteArray nonce = raw.left(kNonceBytes);
    const QByteArray body = raw.mid(kNonceBytes, raw.size() - kNonceBytes - kTagBytes);
    QByteArray tag = raw.right(kTagBytes);
    const QByteArray purpose(kPurpose);
    QByteArray text(body.size(), '\0');
    Cipher cipher(EVP_CIPHER_CTX_new());
    int written = 0;
    int finished = 0;
    // The tag has to be set before the final call, which compares it. A different key, purpose,
    // nonce or cipher text makes that call fail.
    const bool ok = cipher && EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1
        && EVP_DecryptInit_ex(cipher.get(), nullptr, nullptr, bytes(key), bytes(nonce)) == 1
        && EVP_DecryptUpdate(cipher.get(), nullptr, &written, bytes(purpose), purpose.size()) == 1
        && EVP_DecryptUpdate(cipher.get(), bytes(text), &written, bytes(body), body.size()) == 1
        && EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, bytes(tag)) == 1
        && EVP_DecryptFinal_ex(cipher.get(), bytes(text) + written, &finished) == 1;
    // The buffer can already hold decrypted bytes when the tag turns out not to match, so they are
    // wiped and never returned.
    if (!ok) {
        wipeSecret(text);
        return std::nullopt;
    }
    QString plain = QString::fromUtf8(text);
    wipeSecret(text);
    return plain;
}

} // namespace quorval
