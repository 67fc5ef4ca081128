/*
 * Reads the "outbounds" of a configuration into servers and groups that are found by tag, then
 * lists the servers a group leads to. Encoded text is decoded first and takes the same path as
 * JSON; each server's TLS name and ALPN list are resolved while parsing. Group members stay plain
 * tags that parsing does not check against the outbounds, so a tag that names no kept server or
 * group is passed over during the walk.
 */
#include "connection/config/outbound_graph.h"

#include "core/json_read.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>
#include <unordered_set>

namespace quorval {

namespace {

constexpr std::array<std::string_view, 8> kServerTypes
    = {"anytls", "trojan", "vless", "vmess", "shadowsocks", "shadowtls", "http", "socks"};

// TLS set-ups whose handshake a plain probe cannot reproduce: a probe with
// the server name would test something else than the tunnel does.
constexpr std::array<const char*, 5> kPinnedTlsKeys
    = {"certificate", "certificate_path", "certificate_public_key_sha256", "reality", "ech"};

using read::member;
using read::nonEmptyString;

bool isExactlyTrue(const Json* value)
{
    return value && value->is_boolean() && value->get<bool>();
}

bool isIpLiteral(const std::string& host)
{
    if (host.find(':') != std::string::npos)
        return true;
    return std::all_of(host.begin(), host.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

// Only integers written as such count; 443.0 and 4.43e2 are reals here.
std::optional<std::int64_t> portOf(const Json* value)
{
    if (!value || !value->is_number_integer())
        return std::nullopt;
    // is_number_integer holds for unsigned values as well, so each kind is range-checked in its
    // own type before the result becomes a signed number.
    if (value->is_number_unsigned()) {
        const auto port = value->get<std::uint64_t>();
        if (port == 0 || port > 65535)
            return std::nullopt;
        return static_cast<std::int64_t>(port);
    }
    const auto port = value->get<std::int64_t>();
    if (port <= 0 || port > 65535)
        return std::nullopt;
    return port;
}

// Depth-first from the entry, each group expanded once. A chain of groups
// naming one another is flat JSON as long as the answer cap allows, so the
// path is kept on the heap rather than on the stack.
std::vector<ServerOutbound> walk(const OutboundGraph& graph, const std::string& entryTag, const GroupSkip& skip)
{
    struct Frame {
        const OutboundGroup* group;
        std::size_t next;
    };
    std::vector<ServerOutbound> out;
    std::unordered_set<std::string> visitedGroups;
    std::unordered_set<std::string> collected;
    std::vector<Frame> path;
    const auto visit = [&](const std::string& tag) {
        if (const OutboundGroup* group = graph.group(tag)) {
            // The tag is marked before skip is asked, so skip is asked at most once per group and
            // a cycle ends. With A = [B, s1] and B = [A, s2], starting at A collects s2, then s1.
            if (visitedGroups.insert(tag).second && !(skip && skip(tag)))
                path.push_back({group, 0});
            return;
        }
        if (const ServerOutbound* server = graph.server(tag)) {
            if (collected.insert(tag).second)
                out.push_back(*server);
        }
    };
    visit(entryTag);
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.next == frame.group->members.size()) {
            path.pop_back();
            continue;
        }
        // The frame is read before visit may grow the path under it.
        const std::string& memberTag = frame.group->members[frame.next++];
        // memberTag lives in the graph and stays valid when the path grows, but frame may dangle
        // after this call and must not be used again.
        visit(memberTag);
    }
    return out;
}

} // namespace

OutboundGraph::OutboundGraph(std::vector<ServerOutbound> servers, std::vector<OutboundGroup> groups)
    : servers_(std::move(servers))
    , groups_(std::move(groups))
{
    // The maps hold positions rather than pointers, so they still fit when the graph is copied or
    // moved. For a repeated tag the first entry would win, though parseOutboundGraph lets none
    // through.
    for (std::size_t i = 0; i < servers_.size(); ++i)
        serverIndex_.emplace(servers_[i].tag, i);
    for (std::size_t i = 0; i < groups_.size(); ++i)
        groupIndex_.emplace(groups_[i].tag, i);
}

// The pointer leads into the graph's own vector, so it must not outlive the graph.
const ServerOutbound* OutboundGraph::server(const std::string& tag) const
{
    const auto found = serverIndex_.find(tag);
    return found == serverIndex_.end() ? nullptr : &servers_[found->second];
}

const OutboundGroup* OutboundGraph::group(const std::string& tag) const
{
    const auto found = groupIndex_.find(tag);
    return found == groupIndex_.end() ? nullptr : &groups_[found->second];
}

bool isServerType(const std::string& type)
{
    return std::find(kServerTypes.begin(), kServerTypes.end(), type) != kServerTypes.end();
}

bool isGroupType(const std::string& type)
{
    return type == "selector" || type == "urltest";
}

std::optional<std::string> resolveSni(const Json& outbound)
{
    const Json* tls = member(outbound, "tls");
    if (!tls || !tls->is_object() || !isExactlyTrue(member(*tls, "enabled")))
        return std::nullopt;
    if (isExactlyTrue(member(*tls, "insecure")))
        return std::nullopt;
    // The key's presence decides, whatever its value: "ech" set to null or to a disabled object
    // also gives no name.
    for (const char* key : kPinnedTlsKeys) {
        if (tls->contains(key))
            return std::nullopt;
    }
    if (const std::string* name = nonEmptyString(member(*tls, "server_name")))
        return *name;
    const std::string* host = nonEmptyString(member(outbound, "server"));
    if (!host || isIpLiteral(*host))
        return std::nullopt;
    return *host;
}

// "enabled" plays no part here, unlike in resolveSni. A missing list, an empty array and an empty
// text all give an empty list, while empty texts inside an array are kept.
std::vector<std::string> resolveAlpn(const Json& outbound)
{
    const Json* tls = member(outbound, "tls");
    if (!tls || !tls->is_object())
        return {};
    const Json* alpn = member(*tls, "alpn");
    if (!alpn)
        return {};
    if (alpn->is_array()) {
        std::vector<std::string> protocols;
        protocols.reserve(alpn->size());
        for (const Json& entry : *alpn) {
            if (!entry.is_string())
                throw ConfigShapeError("alpn entry is not a string");
            protocols.push_back(entry.get<std::string>());
        }
        return protocols;
    }
    if (const std::string* single = nonEmptyString(alpn))
        return {*single};
    return {};
}

std::optional<OutboundGraph> parseOutboundGraph(const Json& config)
{
    const Json* outbounds = member(config, "outbounds");
    if (!outbounds || !outbounds->is_array())
        return std::nullopt;
    std::vector<ServerOutbound> servers;
    std::vector<OutboundGroup> groups;
    std::unordered_set<std::string> seen;
    int index = 0;
    for (const Json& entry : *outbounds) {
        // Counted before any entry is passed over, so index stays the place in the JSON array: a
        // server after one "direct" outbound gets 1.
        const int position = index++;
        const std::string* tag = nonEmptyString(member(entry, "tag"));
        const Json* type = member(entry, "type");
        // Tags are unique across all outbounds, not just the servers and groups kept here. An
        // entry that is no object has no tag and refuses the whole configuration too.
        if (!tag || !type || !type->is_string() || !seen.insert(*tag).second)
            return std::nullopt;
        const auto& typeName = type->get_ref<const std::string&>();
        if (isGroupType(typeName)) {
            const Json* members = member(entry, "outbounds");
            if (!members || !members->is_array())
                return std::nullopt;
            OutboundGroup group {*tag, typeName, {}};
            group.members.reserve(members->size());
            for (const Json& memberTag : *members) {
                if (!memberTag.is_string())
                    return std::nullopt;
                group.members.push_back(memberTag.get<std::string>());
            }
            groups.push_back(std::move(group));
        } else if (isServerType(typeName)) {
            const std::string* host = nonEmptyString(member(entry, "server"));
            const std::optional<std::int64_t> port = portOf(member(entry, "server_port"));
            // A server without a usable host or port is left out, not refused. Its tag still
            // counts as taken, and groups may go on naming it.
            if (!host || !port)
                continue;
            servers.push_back({*tag, *host, *port, resolveSni(entry), resolveAlpn(entry), position});
        }
    }
    return OutboundGraph(std::move(servers), std::move(groups));
}

std::optional<OutboundGraph> parseEncodedOutboundGraph(const QString& text)
{
    try {
        const DecodedConfig decoded = decodeConfigText(text);
        if (!decoded)
            return std::nullopt;
        return parseOutboundGraph(*decoded.config);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The entry must be a group: a server's tag gives an empty list, although walk itself would accept
// it. An entry group that skip refuses gives an empty list as well.
std::vector<ServerOutbound> collectReachableServers(
    const OutboundGraph& graph, const std::string& entryTag, const GroupSkip& skip)
{
    if (!graph.group(entryTag))
        return {};
    return walk(graph, entryTag, skip);
}

} // namespace quorval
