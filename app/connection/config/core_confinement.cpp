#include "connection/config/core_confinement.h"

#include "connection/config/rule_set_files.h"
#include "connection/connection_logging.h"

#include <QHostAddress>

#include <string_view>

namespace quorval {

namespace {

constexpr char kLoopback[] = "127.0.0.1";

// The last segment of a path by either separator.
std::string_view fileNameOf(std::string_view path)
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool isLoopback(const Json& listen)
{
    if (!listen.is_string())
        return false;
    const QHostAddress address(QString::fromStdString(listen.get<std::string>()));
    return !address.isNull() && address.isLoopback();
}

Json* member(Json& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

bool confineRuleSets(Json& config)
{
    Json* route = member(config, "route");
    Json* ruleSets = route && route->is_object() ? member(*route, "rule_set") : nullptr;
    if (!ruleSets || !ruleSets->is_array())
        return false;
    bool changed = false;
    for (auto entry = ruleSets->begin(); entry != ruleSets->end();) {
        Json* type = entry->is_object() ? member(*entry, "type") : nullptr;
        if (!type || !type->is_string() || type->get_ref<const std::string&>() != "local") {
            ++entry;
            continue;
        }
        const Json* path = member(*entry, "path");
        const std::string name
            = path && path->is_string() ? std::string(fileNameOf(path->get_ref<const std::string&>())) : std::string();
        if (!isRuleSetFileName(name)) {
            qCWarning(lcConnectionConfig) << "A local rule set without a rule-set file name was left out";
            entry = ruleSets->erase(entry);
            changed = true;
            continue;
        }
        // The core resolves this against its base folder, the folder that
        // holds "rules".
        const std::string confined = "rules/" + name;
        if (path->get_ref<const std::string&>() != confined) {
            (*entry)["path"] = confined;
            changed = true;
        }
        ++entry;
    }
    return changed;
}

bool confineFiles(Json& config)
{
    bool changed = false;
    if (Json* log = member(config, "log"); log && log->is_object())
        changed |= log->erase("output") > 0;
    if (Json* experimental = member(config, "experimental"); experimental && experimental->is_object()) {
        if (Json* cache = member(*experimental, "cache_file"); cache && cache->is_object())
            changed |= cache->erase("path") > 0;
    }
    return changed;
}

bool confineListeners(Json& config)
{
    Json* inbounds = member(config, "inbounds");
    if (!inbounds || !inbounds->is_array())
        return false;
    bool changed = false;
    for (Json& inbound : *inbounds) {
        if (!inbound.is_object())
            continue;
        // A tunnel inbound listens on no address; one with a port does,
        // on every interface when it names none.
        const Json* listen = member(inbound, "listen");
        if (!listen && !inbound.contains("listen_port"))
            continue;
        if (listen && isLoopback(*listen))
            continue;
        inbound["listen"] = kLoopback;
        changed = true;
    }
    return changed;
}

} // namespace

bool confineForCore(Json& config)
{
    if (!config.is_object())
        return false;
    const bool ruleSets = confineRuleSets(config);
    const bool files = confineFiles(config);
    const bool listeners = confineListeners(config);
    return ruleSets || files || listeners;
}

std::optional<QString> confinedConfigText(const QString& text)
{
    DecodedConfig decoded = decodeConfigText(text);
    if (!decoded)
        return std::nullopt;
    if (!confineForCore(*decoded.config))
        return text;
    return encodeConfigText(*decoded.config);
}

} // namespace quorval
