/*
 * Checks that the tags a configuration refers to exist and that its groups are sound, and collects
 * each problem as a line of text. A first pass over the outbounds gathers the known tags and the
 * member lists of groups, and endpoint tags join them. Only then are groups, detours, cycles and
 * the route, DNS and other sections checked, since a reference may point forward. The helpers
 * share one problem list and hold references to it and to the tag data, so they must not outlive
 * the call.
 */
#include "connection/config/config_validation.h"

#include "connection/config/outbound_graph.h"
#include "core/json_read.h"

#include <unordered_map>
#include <unordered_set>

namespace quorval {

namespace {

using TagSet = std::unordered_set<std::string>;

struct RecordedGroups {
    std::vector<std::string> order; // first recording of each tag
    std::unordered_map<std::string, std::vector<std::string>> members;

    void record(const std::string& tag, std::vector<std::string> list)
    {
        // A repeated tag keeps its first place in `order`, so cycles are searched once for it,
        // while its newest member list replaces the older one.
        if (!members.contains(tag))
            order.push_back(tag);
        members[tag] = std::move(list);
    }
    const std::vector<std::string>* find(const std::string& tag) const
    {
        const auto found = members.find(tag);
        return found == members.end() ? nullptr : &found->second;
    }
};

using read::member;
using read::nonEmptyString;

// A missing or odd "outbounds" gives an empty list, which is later reported as an empty group. A
// member that is not a string throws instead.
std::vector<std::string> memberList(const Json& outbound)
{
    std::vector<std::string> list;
    const Json* members = member(outbound, "outbounds");
    if (!members || !members->is_array())
        return list;
    list.reserve(members->size());
    for (const Json& tag : *members) {
        if (!tag.is_string())
            throw ConfigShapeError("group member is not a string");
        list.push_back(tag.get<std::string>());
    }
    return list;
}

void checkGroup(const std::string& tag, const std::vector<std::string>& members, const Json& outbound,
    const TagSet& known, std::vector<std::string>& problems)
{
    if (members.empty())
        problems.push_back("empty-group:" + tag);
    TagSet seen;
    bool repeated = false;
    // The insert stands first on purpose: with `repeated` in front, the short circuit would stop
    // filling `seen` after the first repeat, and the default check below relies on the full set.
    // Members a, b, a, a give one "duplicate-member" line, not two.
    for (const std::string& memberTag : members)
        repeated = !seen.insert(memberTag).second || repeated;
    if (repeated)
        problems.push_back("duplicate-member:" + tag);
    for (const std::string& memberTag : members) {
        if (!known.contains(memberTag))
            problems.push_back("missing-member:" + tag + "->" + memberTag);
    }
    if (const std::string* defaultTag = nonEmptyString(member(outbound, "default"))) {
        if (!seen.contains(*defaultTag))
            problems.push_back("default-not-a-member:" + tag + "->" + *defaultTag);
    }
}

// Searches depth first from each group in recording order. States are kept between starts, so a
// group that is done is not walked again and the work stays in proportion to the groups and their
// members.
class CycleFinder {
public:
    CycleFinder(const RecordedGroups& groups, std::vector<std::string>& problems)
        : groups_(groups)
        , problems_(problems)
    {
    }

    void run()
    {
        for (const std::string& tag : groups_.order)
            visit(tag);
    }

private:
    enum class State { unvisited, onPath, done };

    // Three states per group; the path lives on the heap, as a chain of
    // groups can be as long as the configuration allows.
    void visit(const std::string& tag)
    {
        struct Frame {
            const std::string* tag;
            const std::vector<std::string>* members;
            std::size_t next;
        };
        std::vector<Frame> path;
        const auto enter = [&](const std::string& groupTag) {
            // A tag seen for the first time gets a fresh entry, which is `unvisited` because that
            // is the enum's zero value.
            State& state = states_[groupTag];
            if (state == State::done)
                return;
            // Meeting a group that is still on the path closes a loop. With A holding B and B
            // holding A, the walk enters A, then B, then meets A again and reports "cycle:A". A
            // group that holds itself is reported the same way.
            if (state == State::onPath) {
                problems_.push_back("cycle:" + groupTag);
                return;
            }
            state = State::onPath;
            // The frame keeps pointers into `groups_`, which must not change during the run.
            path.push_back({&groupTag, groups_.find(groupTag), 0});
        };
        enter(tag);
        while (!path.empty()) {
            Frame& frame = path.back();
            if (frame.next == frame.members->size()) {
                states_[*frame.tag] = State::done;
                path.pop_back();
                continue;
            }
            // The index moves on before `enter`, whose push may reallocate `path` and leave
            // `frame` dangling. `memberTag` belongs to the recorded groups and survives that.
            const std::string& memberTag = (*frame.members)[frame.next++];
            // Tags that are no group end the walk here, so `enter` always finds a member list for
            // its frame.
            if (groups_.find(memberTag))
                enter(memberTag);
        }
    }

    const RecordedGroups& groups_;
    std::vector<std::string>& problems_;
    std::unordered_map<std::string, State> states_;
};

class ReferenceChecker {
public:
    ReferenceChecker(const TagSet& known, std::vector<std::string>& problems)
        : known_(known)
        , problems_(problems)
    {
    }

    void single(const Json* value, const std::string& path)
    {
        const std::string* tag = nonEmptyString(value);
        if (tag && !known_.contains(*tag))
            problems_.push_back("dangling:" + path + "->" + *tag);
    }

    void rules(const Json* list, const std::string& label)
    {
        if (!list || !list->is_array())
            return;
        for (const Json& rule : *list) {
            if (!rule.is_object())
                continue;
            single(member(rule, "outbound"), label + ".outbound");
            // Nested rules keep the label of the outer list, so a miss at any depth reads like
            // "dangling:route.rules.outbound->x".
            rules(member(rule, "rules"), label);
        }
    }

    void detours(const Json* list, const std::string& label)
    {
        if (!list || !list->is_array())
            return;
        for (const Json& entry : *list) {
            if (!entry.is_object())
                continue;
            single(member(entry, "detour"), label + ".detour");
            single(member(entry, "download_detour"), label + ".download_detour");
        }
    }

private:
    const TagSet& known_;
    std::vector<std::string>& problems_;
};

} // namespace

std::vector<std::string> validateConfig(const Json& config)
{
    const Json* outbounds = member(config, "outbounds");
    if (!outbounds || !outbounds->is_array())
        return {"outbounds-missing"};

    std::vector<std::string> problems;
    TagSet known;
    RecordedGroups groups;
    for (const Json& outbound : *outbounds) {
        const Json* tag = member(outbound, "tag");
        if (!tag || !tag->is_string()) {
            problems.push_back("outbound-malformed");
            continue;
        }
        const auto& tagText = tag->get_ref<const std::string&>();
        // A repeated tag is reported but still processed, so its group is recorded too.
        if (!known.insert(tagText).second)
            problems.push_back("duplicate-tag:" + tagText);
        const Json* type = member(outbound, "type");
        if (type && type->is_string() && isGroupType(type->get_ref<const std::string&>()))
            groups.record(tagText, memberList(outbound));
    }

    // Endpoints can be referred to like outbounds. The insert result is ignored, so an endpoint
    // that shares a tag with an outbound is not reported.
    if (const Json* endpoints = member(config, "endpoints"); endpoints && endpoints->is_array()) {
        for (const Json& endpoint : *endpoints) {
            const Json* tag = member(endpoint, "tag");
            if (tag && tag->is_string())
                known.insert(tag->get<std::string>());
        }
    }

    for (const Json& outbound : *outbounds) {
        const Json* tag = member(outbound, "tag");
        if (!tag || !tag->is_string())
            continue;
        const auto& tagText = tag->get_ref<const std::string&>();
        if (const std::vector<std::string>* members = groups.find(tagText))
            checkGroup(tagText, *members, outbound, known, problems);
        if (const std::string* detour = nonEmptyString(member(outbound, "detour"))) {
            if (!known.contains(*detour))
                problems.push_back("missing-detour:" + tagText + "->" + *detour);
        }
    }

    // Runs after the loop above, so cycle lines follow the group and detour lines of all
    // outbounds.
    CycleFinder(groups, problems).run();

    ReferenceChecker references(known, problems);
    const Json* route = member(config, "route");
    if (route && route->is_object()) {
        references.single(member(*route, "final"), "route.final");
        references.rules(member(*route, "rules"), "route.rules");
        references.detours(member(*route, "rule_set"), "route.rule_set");
    }
    const Json* dns = member(config, "dns");
    if (dns && dns->is_object()) {
        references.detours(member(*dns, "servers"), "dns.servers");
        references.rules(member(*dns, "rules"), "dns.rules");
    }
    // The section name doubles as the label, giving for example "dangling:inbounds.detour->x".
    for (const char* section : {"endpoints", "inbounds", "services"})
        references.detours(member(config, section), section);
    const Json* ntp = member(config, "ntp");
    if (ntp && ntp->is_object())
        references.single(member(*ntp, "detour"), "ntp.detour");
    return problems;
}

} // namespace quorval
