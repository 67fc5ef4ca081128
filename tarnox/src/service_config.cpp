/*
 * Turns configuration text into the listeners and local rule sets a service needs, or into one
 * reason for refusing it. parseServiceConfig parses the JSON and runs a Checker over it, which
 * first collects the outbound tags and then checks the references to them. The first problem found
 * throws a Failure, which is caught in parseServiceConfig and becomes the error text, so a caller
 * gets either a complete config or none.
 */
#include "service_config.h"

#include <nlohmann/json.hpp>

#include <set>

namespace tarnox {

namespace {

using Json = nlohmann::ordered_json;

// Not derived from std::exception, so a handler for that type does not catch it;
// parseServiceConfig catches it by name.
struct Failure {
    std::string reason;
};

// Never returning is what lets callers dereference a pointer or optional right after the check
// that calls this.
[[noreturn]] void fail(std::string reason)
{
    throw Failure {"decode config: " + std::move(reason)};
}

std::string at(std::string_view list, std::size_t index)
{
    return std::string(list) + "[" + std::to_string(index) + "]";
}

// The pointer leads into the parsed document and is null only for a missing key. A key holding
// JSON null still gives a pointer, so callers test is_null as well.
const Json* member(const Json& object, const char* key)
{
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Missing and null both read as an empty list. The caller supplies the separator in where: "dns."
// and "servers" give "dns.servers: must be a list", whereas textMember adds its own ": ".
const Json& listMember(const Json& object, const char* key, const std::string& where)
{
    // Static, because a reference to it is returned.
    static const Json empty = Json::array();
    const Json* value = member(object, key);
    if (!value || value->is_null())
        return empty;
    if (!value->is_array())
        fail(where + key + ": must be a list");
    return *value;
}

std::optional<std::string> textMember(const Json& object, const char* key, const std::string& where)
{
    const Json* value = member(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        fail(where + ": " + key + ": must be a text");
    return value->get<std::string>();
}

// Good for one run: it refers to the caller's document, which must outlive it, and run moves the
// collected config out.
class Checker {
public:
    explicit Checker(const Json& root)
        : root_(root)
    {
    }

    ServiceConfig run()
    {
        // Must come first. The later checks look tags up in the full set, so a group may name an
        // outbound that stands further down the list.
        readOutbounds();
        checkGroupsAndDetours();
        checkDns();
        checkRoute();
        readInbounds();
        return std::move(config_);
    }

private:
    void requireOutbound(const std::string& tag, const std::string& where)
    {
        if (!outboundTags_.contains(tag))
            fail(where + ": outbound not found: " + tag);
    }

    void readOutbounds()
    {
        const Json* outbounds = member(root_, "outbounds");
        // The only list that is required. An empty one passes, but then any reference to an
        // outbound is refused.
        if (!outbounds || !outbounds->is_array())
            fail("outbounds: missing or not a list");
        for (std::size_t i = 0; i < outbounds->size(); ++i) {
            const Json& outbound = (*outbounds)[i];
            const std::string where = at("outbounds", i);
            if (!outbound.is_object())
                fail(where + ": must be an object");
            const auto tag = textMember(outbound, "tag", where);
            if (!tag || tag->empty())
                fail(where + ": missing tag");
            if (!outboundTags_.insert(*tag).second)
                fail(where + ": duplicate outbound tag: " + *tag);
        }
    }

    void checkGroupsAndDetours()
    {
        // Reading a const JSON object with [] needs the key to exist; readOutbounds has already
        // made sure of that, and that each entry is an object.
        const Json& outbounds = root_["outbounds"];
        for (std::size_t i = 0; i < outbounds.size(); ++i) {
            const Json& outbound = outbounds[i];
            const std::string where = at("outbounds", i);
            const auto type = textMember(outbound, "type", where).value_or("");
            if (type == "selector" || type == "urltest") {
                const Json& members = listMember(outbound, "outbounds", where + ".");
                // A group needs at least one entry, so a missing or null list is refused here too.
                if (members.empty())
                    fail(where + ": group without outbounds");
                for (const Json& entry : members) {
                    if (!entry.is_string())
                        fail(where + ": outbounds: must be texts");
                    requireOutbound(entry.get<std::string>(), where);
                }
                if (auto preferred = textMember(outbound, "default", where))
                    requireOutbound(*preferred, where);
            }
            if (auto detour = textMember(outbound, "detour", where))
                requireOutbound(*detour, where);
        }
    }

    void checkDns()
    {
        const Json* dns = member(root_, "dns");
        if (!dns || dns->is_null())
            return;
        if (!dns->is_object())
            fail("dns: must be an object");
        const Json& servers = listMember(*dns, "servers", "dns.");
        for (std::size_t i = 0; i < servers.size(); ++i) {
            const std::string where = at("dns.servers", i);
            if (!servers[i].is_object())
                fail(where + ": must be an object");
            if (auto detour = textMember(servers[i], "detour", where))
                requireOutbound(*detour, where);
        }
    }

    void checkRoute()
    {
        const Json* route = member(root_, "route");
        if (!route || route->is_null())
            return;
        if (!route->is_object())
            fail("route: must be an object");
        const Json& rules = listMember(*route, "rules", "route.");
        for (std::size_t i = 0; i < rules.size(); ++i) {
            const std::string where = at("route.rules", i);
            if (!rules[i].is_object())
                fail(where + ": must be an object");
            if (auto outbound = textMember(rules[i], "outbound", where))
                requireOutbound(*outbound, where);
        }
        // Unlike the rules, this is a single text on the route itself; leaving it out is accepted.
        if (auto final = textMember(*route, "final", "route"))
            requireOutbound(*final, "route.final");
        readRuleSets(*route);
    }

    void readRuleSets(const Json& route)
    {
        const Json& ruleSets = listMember(route, "rule_set", "route.");
        // Local to this list, so a rule set may share its tag with an outbound but not with
        // another rule set.
        std::set<std::string> tags;
        for (std::size_t i = 0; i < ruleSets.size(); ++i) {
            const Json& ruleSet = ruleSets[i];
            const std::string where = at("route.rule_set", i);
            if (!ruleSet.is_object())
                fail(where + ": must be an object");
            const auto tag = textMember(ruleSet, "tag", where);
            if (!tag || tag->empty())
                fail(where + ": missing tag");
            if (!tags.insert(*tag).second)
                fail(where + ": duplicate rule-set tag: " + *tag);
            // A missing type becomes an empty text and is refused below as unknown.
            const auto type = textMember(ruleSet, "type", where).value_or("");
            if (type == "local") {
                const auto path = textMember(ruleSet, "path", where);
                if (!path || path->empty())
                    fail(where + ": local rule-set without path");
                // Only local sets are kept, for the file check at start; a remote one needs just a
                // unique tag to pass.
                config_.localRuleSets.push_back({*tag, *path});
            } else if (type != "remote") {
                fail(where + ": unknown rule-set type: " + type);
            }
        }
    }

    void readInbounds()
    {
        const Json& inbounds = listMember(root_, "inbounds", "");
        for (std::size_t i = 0; i < inbounds.size(); ++i) {
            const Json& inbound = inbounds[i];
            const std::string where = at("inbounds", i);
            if (!inbound.is_object())
                fail(where + ": must be an object");
            const Json* port = member(inbound, "listen_port");
            // Without a port there is nothing to bind, so the entry is skipped and its other keys
            // are not looked at.
            if (!port || port->is_null())
                continue;
            // The range is checked before the cast to 16 bits, which would turn 65536 into 0. The
            // type test comes first, so the text "8080" and the fraction 8080.5 are refused
            // without being converted. Port 0 is accepted.
            if (!port->is_number_integer() || port->get<std::int64_t>() < 0 || port->get<std::int64_t>() > 65535)
                fail(where + ": listen_port: must be a port number");
            InboundListener listener;
            listener.type = textMember(inbound, "type", where).value_or("");
            // Falls back to the type when there is no tag; inbound tags are not checked for
            // duplicates.
            listener.tag = textMember(inbound, "tag", where).value_or(listener.type);
            const auto listen = textMember(inbound, "listen", where).value_or("127.0.0.1");
            listener.address = (listen == "::" || listen == "::1") ? "::1" : "127.0.0.1";
            listener.port = static_cast<std::uint16_t>(port->get<std::int64_t>());
            config_.listeners.push_back(std::move(listener));
        }
    }

    const Json& root_;
    std::set<std::string> outboundTags_;
    ServiceConfig config_;
};

} // namespace

ParsedConfig parseServiceConfig(std::string_view text)
{
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& error) {
        // The parser's own message quotes the text around the fault, and the
        // configuration carries credentials: report the position only.
        return {std::nullopt, "decode config: invalid JSON at byte " + std::to_string(error.byte)};
    }
    if (!root.is_object())
        return {std::nullopt, "decode config: must be a JSON object"};
    try {
        // The temporary Checker lives until the result is built, and run has moved the config out
        // by then.
        return {Checker(root).run(), {}};
    } catch (const Failure& failure) {
        return {std::nullopt, failure.reason};
    }
}

} // namespace tarnox
