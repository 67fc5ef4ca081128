#include "connection/config/core_confinement.h"

#include "connection/config/rule_set_files.h"
#include "connection/connection_logging.h"
#include "core/json_read.h"

#include <QHostAddress>

#include <algorithm>
#include <optional>
#include <string>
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

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Whether the member `key` of an object that stands under `within` (its own
// key, or its list's) names a file or folder of the machine; `hosts`: the
// object is a hosts-file server. A rule's "process_path" names a program to
// match, not one to open; an HTTP path is a "path" too, so that key counts
// only where it names a file.
bool namesLocalFile(std::string_view key, std::string_view within, bool hosts)
{
    if (key == "process_path")
        return false;
    if (endsWith(key, "_path") || endsWith(key, "_directory") || key == "external_ui")
        return true;
    if (key == "output")
        return within == "log";
    if (key == "path")
        return hosts || within == "cache_file" || within == "geoip" || within == "geosite";
    return false;
}

// The loopback form of a listen address, plain ("0.0.0.0") or with its port
// ("0.0.0.0:9090", "[::]:9090", ":9090"); none when it is on loopback
// already. Names count as outside: what they resolve to is not ours.
std::optional<std::string> loopbackForm(const Json& listen)
{
    if (!listen.is_string())
        return std::string(kLoopback);
    const QString text = QString::fromStdString(listen.get<std::string>());
    if (const QHostAddress address(text); !address.isNull())
        return address.isLoopback() ? std::nullopt : std::optional<std::string>(kLoopback);
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    bool numeric = false;
    const QString port = colon < 0 ? QString() : text.mid(colon + 1);
    if (colon < 0 || port.toUInt(&numeric) > 65535 || !numeric)
        return std::string(kLoopback);
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    if (const QHostAddress address(host); !address.isNull() && address.isLoopback())
        return std::nullopt;
    return std::string(kLoopback) + ":" + port.toStdString();
}

bool confineListener(Json& object)
{
    bool changed = false;
    // One with a port listens, on every interface when it names no address;
    // a tunnel inbound has neither.
    if (Json* listen = member(object, "listen")) {
        if (std::optional<std::string> confined = loopbackForm(*listen)) {
            *listen = std::move(*confined);
            changed = true;
        }
    } else if (object.contains("listen_port")) {
        object["listen"] = kLoopback;
        changed = true;
    }
    // An empty controller address is one turned off.
    Json* controller = member(object, "external_controller");
    if (controller && !(controller->is_string() && controller->get_ref<const std::string&>().empty())) {
        if (std::optional<std::string> confined = loopbackForm(*controller)) {
            *controller = std::move(*confined);
            changed = true;
        }
    }
    return changed;
}

// Leaves out the members that name a local file, in one pass: an erase
// by key would search and shift a wide object once for each.
bool dropLocalFiles(Json& object, std::string_view within)
{
    const Json* type = read::member(object, "type");
    const bool hosts = type && type->is_string() && type->get_ref<const std::string&>() == "hosts";
    const auto names = [within, hosts](const auto& entry) { return namesLocalFile(entry.first, within, hosts); };
    auto& members = object.get_ref<Json::object_t&>();
    if (std::none_of(members.begin(), members.end(), names))
        return false;
    Json::object_t kept;
    kept.reserve(members.size());
    for (auto& entry : members) {
        if (!names(entry))
            kept.emplace_back(entry.first, std::move(entry.second));
    }
    members = std::move(kept);
    return true;
}

// Every object of the configuration, wherever it stands: the reader bounds
// the nesting, so the recursion is bounded too.
bool confineEverywhere(Json& value, std::string_view within)
{
    bool changed = false;
    if (value.is_array()) {
        for (Json& element : value)
            changed |= confineEverywhere(element, within);
        return changed;
    }
    if (!value.is_object())
        return false;
    changed |= dropLocalFiles(value, within);
    changed |= confineListener(value);
    for (auto entry = value.begin(); entry != value.end(); ++entry)
        changed |= confineEverywhere(*entry, entry.key());
    return changed;
}

} // namespace

bool confineForCore(Json& config)
{
    if (!config.is_object())
        return false;
    const bool ruleSets = confineRuleSets(config);
    const bool rest = confineEverywhere(config, {});
    return ruleSets || rest;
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
