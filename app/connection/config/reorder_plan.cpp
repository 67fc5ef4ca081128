/*
 * Moves promoted servers to the front of each "urltest" group and failed ones to the back, working
 * on a copy of the configuration. The graph parsed from the input supplies the groups, Ranker
 * gives each member its rank, and sortedMembers turns the ranks into a new order. The copy is
 * handed out only after it has been compared with the input and validated. Groups of the other
 * type keep their order, but ranks are still found through them.
 */
#include "connection/config/reorder_plan.h"

#include "connection/config/config_validation.h"
#include "connection/config/outbound_graph.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace quorval {

namespace {

using Rank = std::optional<int>;

// A rank is a place in plan.promoted, lower being better, and none means no promoted server. The
// graph and the plan are held by reference and must outlive the ranker.
class Ranker {
public:
    Ranker(const OutboundGraph& graph, const ReorderPlan& plan)
        : graph_(graph)
        , plan_(plan)
    {
        // Tags that are no server of this graph leave gaps, which do no harm as ranks are only
        // compared: with {a, x, b} and x unknown, a gets 0 and b gets 2. A repeated tag keeps its
        // first, better rank.
        for (std::size_t i = 0; i < plan.promoted.size(); ++i) {
            if (graph.server(plan.promoted[i]))
                serverRanks_.emplace(plan.promoted[i], static_cast<int>(i));
        }
        // At stage 2, or with no promoted server present, nested groups get no rank and the walk
        // through them is spared.
        nestedGroups_ = (plan.stage == 0 || plan.stage == 1) && !serverRanks_.empty();
    }

    Rank serverRank(const std::string& tag) const
    {
        const auto found = serverRanks_.find(tag);
        return found == serverRanks_.end() ? Rank {} : Rank {found->second};
    }

    // The best rank reachable through a nested group; none when nested
    // groups take no part.
    Rank nestedGroupRank(const std::string& tag)
    {
        if (!nestedGroups_)
            return {};
        return groupRank(tag);
    }

private:
    static void keepBest(Rank& best, const Rank& rank)
    {
        if (rank && (!best || *rank < *best))
            best = rank;
    }

    // The best rank through a group's members, nested groups included, each
    // group's answer kept. Depth-first with the path on the heap: a chain of
    // groups naming one another can be as long as the configuration allows.
    Rank groupRank(const std::string& tag)
    {
        struct Frame {
            const std::string* tag;
            const OutboundGroup* group;
            std::size_t next;
            Rank best;
        };
        std::vector<Frame> path;
        std::unordered_set<std::string> onPath;
        // The rank of `memberTag` when it is known at once; otherwise its
        // frame is pushed and its rank reaches its parent when it is done.
        const auto enter = [&](const std::string& memberTag) -> std::optional<Rank> {
            // Two levels of optional: an empty outer one means the group was pushed and its answer
            // is pending, an empty inner one means the answer is known and there is no rank.
            if (const auto memo = memo_.find(memberTag); memo != memo_.end())
                return memo->second;
            const OutboundGroup* group = graph_.group(memberTag);
            // A locked group, an unknown tag and a group already being walked all add nothing; the
            // last of these is what ends a cycle.
            if (!group || plan_.lockedGroups.contains(memberTag) || onPath.contains(memberTag))
                return Rank {};
            onPath.insert(memberTag);
            // The frame keeps a pointer to the tag, which is the caller's string or one in the
            // graph's member lists, so it outlives the frame.
            path.push_back({&memberTag, group, 0, {}});
            return std::nullopt;
        };
        if (const std::optional<Rank> known = enter(tag))
            return *known;
        Rank result;
        while (!path.empty()) {
            Frame& frame = path.back();
            if (frame.next < frame.group->members.size()) {
                const std::string& memberTag = frame.group->members[frame.next++];
                if (graph_.server(memberTag)) {
                    // When enter pushes a frame, the reference to the current one may dangle, so
                    // only the branches where nothing was pushed touch frame.best.
                    keepBest(frame.best, serverRank(memberTag));
                } else if (const std::optional<Rank> known = enter(memberTag)) {
                    keepBest(frame.best, *known);
                }
                continue;
            }
            // Copied out, and the tag used, before pop_back destroys the frame that holds them.
            const Rank best = frame.best;
            onPath.erase(*frame.tag);
            memo_[*frame.tag] = best;
            path.pop_back();
            if (path.empty())
                result = best;
            else
                keepBest(path.back().best, best);
        }
        return result;
    }

    const OutboundGraph& graph_;
    const ReorderPlan& plan_;
    std::unordered_map<std::string, int> serverRanks_;
    std::unordered_map<std::string, Rank> memo_;
    bool nestedGroups_ = false;
};

// Members sort by class (0 promoted, 1 neither, 2 failed), then rank, then old position. For [a,
// b, c] with c promoted and a failed, the keys are (2,0,0), (1,0,1) and (0,0,2), giving [c, b, a].
std::vector<std::string> sortedMembers(
    const OutboundGroup& group, const OutboundGraph& graph, Ranker& ranker, const ReorderPlan& plan)
{
    using Key = std::tuple<int, int, std::size_t>;
    std::vector<std::pair<Key, std::string>> keyed;
    keyed.reserve(group.members.size());
    for (std::size_t position = 0; position < group.members.size(); ++position) {
        const std::string& tag = group.members[position];
        // The position makes every key distinct, so members that tie keep their old order although
        // std::sort is not stable.
        Key key {1, 0, position};
        if (graph.server(tag)) {
            // Promotion is looked up first, so a server that is both promoted and failed goes to
            // the front.
            if (const Rank rank = ranker.serverRank(tag))
                key = {0, *rank, position};
            else if (plan.failedLast.contains(tag))
                key = {2, 0, position};
        } else if (const Rank rank = ranker.nestedGroupRank(tag)) {
            // A nested group shares the rank of its best server, so the two can tie; whichever
            // stood first stays first.
            key = {0, *rank, position};
        }
        keyed.emplace_back(key, tag);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> members;
    members.reserve(keyed.size());
    for (auto& entry : keyed)
        members.push_back(std::move(entry.second));
    return members;
}

bool isUrltest(const Json& outbound)
{
    const auto type = outbound.find("type");
    return type != outbound.end() && type->is_string() && type->get_ref<const std::string&>() == "urltest";
}

// Compares sorted texts, so repeats count: ["a", "a", "b"] and ["a", "b", "b"] differ.
bool sameMembersInAnyOrder(const Json& a, const Json& b)
{
    if (!a.is_array() || !b.is_array() || a.size() != b.size())
        return false;
    std::vector<std::string> left;
    std::vector<std::string> right;
    for (const Json& tag : a)
        left.push_back(tag.dump());
    for (const Json& tag : b)
        right.push_back(tag.dump());
    std::sort(left.begin(), left.end());
    std::sort(right.begin(), right.end());
    return left == right;
}

// The copy keeps every key in its place, so the two objects are walked side
// by side: a look-up by key would cost the object's width for every member.
// Calls `same` with each pair of values under the same key; false when the
// keys differ at any place or `same` says so.
template <typename Same> bool sameMembers(const Json& a, const Json& b, Same same)
{
    if (!a.is_object() || !b.is_object() || a.size() != b.size())
        return false;
    // The sizes are equal by now, so right cannot run past its end while left has members.
    for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right) {
        if (left.key() != right.key() || !same(left.key(), *left, *right))
            return false;
    }
    return true;
}

bool sameOutbound(const Json& before, const Json& after)
{
    if (!before.is_object() || !after.is_object())
        return before.dump() == after.dump();
    if (before.value("tag", Json()) != after.value("tag", Json()))
        return false;
    // Both sides must be urltest for the order to be free; a changed "type" still fails, as its
    // own values are compared below.
    const bool urltest = isUrltest(before) && isUrltest(after);
    return sameMembers(before, after, [urltest](const std::string& key, const Json& value, const Json& other) {
        if (urltest && key == "outbounds")
            return sameMembersInAnyOrder(value, other);
        return value.dump() == other.dump();
    });
}

// The reordered copy may differ from its input in urltest member order
// only, and may not bring a problem the input did not have.
bool isEquivalent(const Json& before, const Json& after)
{
    const bool sameSections
        = sameMembers(before, after, [](const std::string& key, const Json& value, const Json& other) {
              return key == "outbounds" || value.dump() == other.dump();
          });
    if (!sameSections)
        return false;
    // at() finds the key because applyReorder has already parsed a graph from this input, and the
    // key comparison above carries that over to the copy.
    const Json& outbounds = before.at("outbounds");
    const Json& reordered = after.at("outbounds");
    if (!reordered.is_array() || outbounds.size() != reordered.size())
        return false;
    for (std::size_t i = 0; i < outbounds.size(); ++i) {
        if (!sameOutbound(outbounds[i], reordered[i]))
            return false;
    }
    // Problems are matched by their text, so an input that already had some can still be
    // reordered, and only a text not seen before refuses the copy.
    const std::vector<std::string> known = validateConfig(before);
    const std::unordered_set<std::string> knownSet(known.begin(), known.end());
    const std::vector<std::string> problems = validateConfig(after);
    return std::all_of(
        problems.begin(), problems.end(), [&](const std::string& problem) { return knownSet.contains(problem); });
}

} // namespace

AppliedReorder applyReorder(const Json& config, const ReorderPlan& plan)
{
    if (!plan.ok)
        return AppliedReorder::refused();
    const std::optional<OutboundGraph> graph = parseOutboundGraph(config);
    if (!graph)
        return AppliedReorder::refused();

    // One ranker serves all groups, so a nested group's rank is reused from one urltest group to
    // the next.
    Ranker ranker(*graph, plan);
    std::unordered_map<std::string, std::vector<std::string>> changed;
    for (const OutboundGroup& group : graph->groups()) {
        if (group.type != "urltest")
            continue;
        std::vector<std::string> members = sortedMembers(group, *graph, ranker, plan);
        // Only groups whose order really moves are noted, so an empty map means unchanged and the
        // configuration is not copied at all.
        if (members != group.members)
            changed.emplace(group.tag, std::move(members));
    }
    if (changed.empty())
        return AppliedReorder::unchanged();

    Json copy = config;
    for (Json& outbound : copy.at("outbounds")) {
        if (!isUrltest(outbound))
            continue;
        // at("tag") and the text read cannot fail here: parsing refused any outbound without a
        // text tag.
        const auto found = changed.find(outbound.at("tag").get<std::string>());
        if (found != changed.end())
            outbound["outbounds"] = found->second;
    }
    if (!isEquivalent(config, copy))
        return AppliedReorder::refused();
    return AppliedReorder::reordered(std::move(copy));
}

} // namespace quorval
