#pragma once

// The node and group structure of one configuration, as node selection sees
// it: the servers that can be probed and the groups that lead to them.

#include "core/config_text.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorval {

// A configuration that cannot be read as the app needs it (a non-text ALPN
// entry, a non-text group member); every caller treats it like a
// configuration that does not parse.
class ConfigShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ServerOutbound {
    std::string tag;
    std::string server;
    std::int64_t serverPort = 0;
    std::optional<std::string> sni;
    std::vector<std::string> alpn;
    int index = 0; // position in "outbounds"

    bool operator==(const ServerOutbound&) const = default;
};

struct OutboundGroup {
    std::string tag;
    std::string type; // "selector" or "urltest"
    std::vector<std::string> members;

    bool operator==(const OutboundGroup&) const = default;
};

class OutboundGraph {
public:
    OutboundGraph(std::vector<ServerOutbound> servers, std::vector<OutboundGroup> groups);

    // In "outbounds" order.
    const std::vector<ServerOutbound>& servers() const { return servers_; }
    const std::vector<OutboundGroup>& groups() const { return groups_; }

    const ServerOutbound* server(const std::string& tag) const;
    const OutboundGroup* group(const std::string& tag) const;

private:
    std::vector<ServerOutbound> servers_;
    std::vector<OutboundGroup> groups_;
    std::unordered_map<std::string, std::size_t> serverIndex_;
    std::unordered_map<std::string, std::size_t> groupIndex_;
};

// The server types whose outbounds are nodes.
bool isServerType(const std::string& type);
bool isGroupType(const std::string& type);

// Of one outbound: the server name a TLS probe sends, and the ALPN list.
// resolveAlpn throws ConfigShapeError for a list entry that is not a text.
std::optional<std::string> resolveSni(const Json& outbound);
std::vector<std::string> resolveAlpn(const Json& outbound);

// None for a configuration with a malformed outbound, group list or a
// repeated tag. Throws ConfigShapeError only for the ALPN case above.
std::optional<OutboundGraph> parseOutboundGraph(const Json& config);
// Never throws: every decoding or parsing failure gives none.
std::optional<OutboundGraph> parseEncodedOutboundGraph(const QString& text);

using GroupSkip = std::function<bool(const std::string& groupTag)>;

// The servers behind an entry group, depth first, each once, in the order
// first met; a skipped group is not expanded.
std::vector<ServerOutbound> collectReachableServers(
    const OutboundGraph& graph, const std::string& entryTag, const GroupSkip& skip = {});

} // namespace quorval
