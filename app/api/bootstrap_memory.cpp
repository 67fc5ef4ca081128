// The memory of endpoints that have no start-up batch: kept in the
// key-value store across runs, 24 h per endpoint.

#include "api/network_manager.h"

#include "core/json_read.h"
#include "core/key_value_store.h"

namespace quorval {

// The stored text is one JSON object that maps a base URL to the time in milliseconds at which its
// memory ends. No store, empty text, text that does not parse or JSON that is not an object all
// give an empty map, so the callers treat damaged data as nothing remembered.
std::map<QString, std::int64_t> NetworkManager::loadBootstrapUnsupported() const
{
    std::map<QString, std::int64_t> memory;
    if (!store_)
        return memory;
    const StoreRead<QString> text = store_->getString(kBootstrapUnsupportedKey);
    if (!text.hasValue() || text.value().isEmpty())
        return memory;
    const std::optional<Json> parsed = parseJsonText(text.value().toStdString());
    if (!parsed || !parsed->is_object())
        return memory;
    // One entry with a wrong type is passed over and the others are kept.
    for (const auto& [url, end] : parsed->items())
        if (end.is_number_integer())
            memory[QString::fromStdString(url)] = end.get<std::int64_t>();
    return memory;
}

bool NetworkManager::isBootstrapUnsupported(const QString& baseUrl)
{
    const std::map<QString, std::int64_t> memory = loadBootstrapUnsupported();
    const auto found = memory.find(baseUrl);
    if (found == memory.end())
        return false;
    const std::int64_t now = nowMs();
    // An end is written as now + kBootstrapMemoryMs, so a later one means the clock has since been
    // set back. Trusting it would block the endpoint for longer than the window.
    if (found->second > now + kBootstrapMemoryMs) {
        forgetBootstrapUnsupported(baseUrl);
        log(QStringLiteral("[Bootstrap] Dropping a \"no bootstrap\" memory that ends implausibly far in the future"));
        return false;
    }
    // An end equal to now has already expired.
    return found->second > now;
}

void NetworkManager::rememberBootstrapUnsupported(const QString& baseUrl)
{
    if (!store_)
        return;
    const std::int64_t now = nowMs();
    Json stored = Json::object();
    // The whole object is rewritten, so expired entries are pruned here and the stored text does
    // not keep old endpoints.
    for (const auto& [url, end] : loadBootstrapUnsupported())
        if (end > now && end <= now + kBootstrapMemoryMs)
            stored[url.toStdString()] = end;
    // Set after the loop, so the new end replaces one carried over for the same URL.
    stored[baseUrl.toStdString()] = now + kBootstrapMemoryMs;
    // Reads see the write at once; its commit is the store's.
    store_->setString(kBootstrapUnsupportedKey, QString::fromStdString(stored.dump()));
    log(QStringLiteral("[Bootstrap] ") + baseUrl + QStringLiteral(" has no bootstrap route - remembered for 24 h"));
}

void NetworkManager::forgetBootstrapUnsupported(const QString& baseUrl)
{
    if (!store_)
        return;
    std::map<QString, std::int64_t> memory = loadBootstrapUnsupported();
    memory.erase(baseUrl);
    // With the last entry gone the key is removed, not left holding an empty object.
    if (memory.empty()) {
        store_->remove(kBootstrapUnsupportedKey);
        return;
    }
    Json stored = Json::object();
    for (const auto& [url, end] : memory)
        stored[url.toStdString()] = end;
    store_->setString(kBootstrapUnsupportedKey, QString::fromStdString(stored.dump()));
}

} // namespace quorval
