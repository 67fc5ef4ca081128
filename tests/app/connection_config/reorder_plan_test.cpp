// Reordering urltest members under a plan, and the checks that the copy
// differs from its input in member order only.

#include "config_test_support.h"

#include "connection/config/outbound_graph.h"
#include "connection/config/reorder_plan.h"

#include <gtest/gtest.h>

using namespace quorval;
using config_test::parse;

namespace {

// Applies reorder plans to small configurations and checks the member order of the groups, or that
// the plan is refused. plan, server and config build the inputs, and membersOf reads one group's
// order back out of the result. applyReorder answers in one of three kinds: reordered, unchanged,
// or refused when the plan is not ok, the input has no graph or the copy would bring a new
// problem. A malformed ALPN list is the exception and is thrown.
ReorderPlan plan(std::vector<std::string> promoted, std::set<std::string> failedLast = {}, int stage = 0,
    std::set<std::string> locked = {})
{
    return ReorderPlan {true, "ok", stage, std::move(promoted), std::move(failedLast), std::move(locked)};
}

// The host is made from the tag, so s1 gets s1.example and each server differs from the others.
std::string server(const std::string& tag)
{
    return R"({"type":"trojan","tag":")" + tag + R"(","server":")" + tag + R"(.example","server_port":443})";
}

// Each server is written with a comma before it, so groups must not be empty. The extra and route
// keys around the outbounds are there to show that a reorder leaves the rest of the configuration
// alone.
Json config(const std::string& groups, const std::vector<std::string>& servers)
{
    std::string text = R"({"extra":{"mode":"quiet"},"outbounds":[)" + groups;
    for (const auto& tag : servers)
        text += "," + server(tag);
    text += R"(],"route":{"final":"Proxy"}})";
    return parse(text);
}

// Gives an empty list when no outbound has the tag, so a group lost from the copy fails the
// comparison.
std::vector<std::string> membersOf(const Json& config, const std::string& tag)
{
    for (const Json& outbound : config.at("outbounds")) {
        if (outbound.at("tag") == tag)
            return outbound.at("outbounds").get<std::vector<std::string>>();
    }
    return {};
}

} // namespace

TEST(ApplyReorder, SortsUrltestMembersByClassRankAndPlace)
{
    const std::string groups
        = R"({"type":"selector","tag":"Proxy","outbounds":["auto","s1","s2","s3","s4"]},)"
          R"({"type":"urltest","tag":"auto","outbounds":["s1","s2","s3","s4","direct-out"]},{"type":"direct","tag":"direct-out"})";
    const Json input = config(groups, {"s1", "s2", "s3", "s4"});

    struct Case {
        const char* name;
        ReorderPlan plan;
        std::vector<std::string> autoMembers; // empty: unchanged
    };
    // Members fall into three classes: promoted in the plan's order, then those the plan does not
    // name, then failed. Within the last two the old place decides. In the first row s3 is
    // promoted and s1 failed, so s2, s4 and direct-out keep their order between them. A server in
    // both lists counts as promoted: s4 leads and only s2 goes last. A plan whose result equals
    // the input gives unchanged, not reordered.
    const Case cases[] = {
        {"promoted first, failed last", plan({"s3"}, {"s1"}), {"s3", "s2", "s4", "direct-out", "s1"}},
        {"promoted keep their rank order", plan({"s4", "s2"}), {"s4", "s2", "s1", "s3", "direct-out"}},
        {"promoted tag that is no server is ignored", plan({"ghost", "s2"}), {"s2", "s1", "s3", "s4", "direct-out"}},
        {"failed but promoted is promoted", plan({"s4"}, {"s4", "s2"}), {"s4", "s1", "s3", "direct-out", "s2"}},
        {"nothing to move", plan({}, {}), {}},
        {"already in order", plan({"s1"}), {}},
    };
    for (const Case& c : cases) {
        AppliedReorder applied = applyReorder(input, c.plan);
        if (c.autoMembers.empty()) {
            EXPECT_EQ(applied.kind(), AppliedReorder::Kind::unchanged) << c.name;
            continue;
        }
        ASSERT_EQ(applied.kind(), AppliedReorder::Kind::reordered) << c.name;
        EXPECT_EQ(membersOf(applied.config(), "auto"), c.autoMembers) << c.name;
        // Selectors are never reordered.
        EXPECT_EQ(membersOf(applied.config(), "Proxy"), membersOf(input, "Proxy")) << c.name;
    }
}

TEST(ApplyReorder, ThreeServersOnePromotedOneFailed)
{
    const Json input = config(R"({"type":"urltest","tag":"auto","outbounds":["s1","s2","s3"]})", {"s1", "s2", "s3"});
    const Json before = input;
    AppliedReorder applied = applyReorder(input, plan({"s3"}, {"s1"}));
    ASSERT_EQ(applied.kind(), AppliedReorder::Kind::reordered);
    EXPECT_EQ(input, before); // the input is never changed

    // Everything else stays byte for byte, keys in place.
    std::string expected = input.dump();
    const std::string from = R"("outbounds":["s1","s2","s3"])";
    // The expected text is the input's own dump with just the member list exchanged, so a moved
    // key or a changed value anywhere else makes the comparison fail.
    expected.replace(expected.find(from), from.size(), R"("outbounds":["s3","s2","s1"])");
    EXPECT_EQ(applied.config().dump(), expected);
}

TEST(ApplyReorder, RefusesWithoutAnOkPlanOrAGraph)
{
    const Json input = config(R"({"type":"urltest","tag":"auto","outbounds":["s1","s2"]})", {"s1", "s2"});
    ReorderPlan refused = plan({"s2"});
    refused.ok = false;
    EXPECT_EQ(applyReorder(input, refused).kind(), AppliedReorder::Kind::refused);

    // The tag s2 appears on two servers, so no graph can be read from this input and even an ok
    // plan is refused.
    const Json repeated = config(R"({"type":"urltest","tag":"auto","outbounds":["s1","s2"]})", {"s1", "s2", "s2"});
    EXPECT_EQ(applyReorder(repeated, plan({"s2"})).kind(), AppliedReorder::Kind::refused);

    const Json badAlpn
        = parse(R"({"outbounds":[{"type":"urltest","tag":"auto","outbounds":["v"]},)"
                R"({"type":"vless","tag":"v","server":"h.example","server_port":1,"tls":{"alpn":[1]}}]})");
    // A non-text ALPN entry leaves applyReorder as an exception, so a caller has to handle it
    // apart from a refusal.
    EXPECT_THROW(applyReorder(badAlpn, plan({"v"})), ConfigShapeError);
}

TEST(ApplyReorder, NestedGroupsTakeTheirBestRankBeforeStageTwo)
{
    const std::string groups = R"({"type":"urltest","tag":"auto","outbounds":["us-1","US","JP"]},)"
                               R"({"type":"urltest","tag":"JP","outbounds":["jp-1","jp-2"]},)"
                               R"({"type":"selector","tag":"US","outbounds":["us-2"]})";
    const Json input = config(groups, {"us-1", "us-2", "jp-1", "jp-2"});

    struct Case {
        const char* name;
        ReorderPlan plan;
        std::vector<std::string> autoMembers;
        std::vector<std::string> jpMembers; // empty: not looked at
    };
    // At stage 0 jp-2 has rank 0 and us-2 rank 1. JP and US take these ranks from their members,
    // which puts both ahead of us-1. At stage 2 a group inside auto takes no rank, so us-1 leads
    // although it is promoted second, while JP still sorts its own members. Locking JP removes its
    // rank: US goes first, and us-1 and JP follow in their old order.
    const Case cases[] = {
        {"stage 0", plan({"jp-2", "us-2"}, {}, 0), {"JP", "US", "us-1"}, {"jp-2", "jp-1"}},
        {"stage 1", plan({"us-2"}, {}, 1), {"US", "us-1", "JP"}, {"jp-1", "jp-2"}},
        // At stage 2 a nested group is one of the unranked members.
        {"stage 2", plan({"jp-2", "us-1"}, {}, 2), {"us-1", "US", "JP"}, {"jp-2", "jp-1"}},
        {"locked group gets no rank", plan({"jp-2", "us-2"}, {}, 0, {"JP"}), {"US", "us-1", "JP"}, {}},
    };
    for (const Case& c : cases) {
        AppliedReorder applied = applyReorder(input, c.plan);
        ASSERT_EQ(applied.kind(), AppliedReorder::Kind::reordered) << c.name;
        EXPECT_EQ(membersOf(applied.config(), "auto"), c.autoMembers) << c.name;
        if (!c.jpMembers.empty()) {
            EXPECT_EQ(membersOf(applied.config(), "JP"), c.jpMembers) << c.name;
        }
    }

    // At stage 2 with only a nested group holding the promoted server,
    // nothing moves.
    const Json nestedOnly = config(R"({"type":"urltest","tag":"auto","outbounds":["us-1","JP"]},)"
                                   R"({"type":"urltest","tag":"JP","outbounds":["jp-1"]})",
        {"us-1", "jp-1"});
    EXPECT_EQ(applyReorder(nestedOnly, plan({"jp-1"}, {}, 2)).kind(), AppliedReorder::Kind::unchanged);
    // The same plan at stage 0 does move JP, which shows that the stage alone held it back above.
    EXPECT_EQ(membersOf(applyReorder(nestedOnly, plan({"jp-1"}, {}, 0)).config(), "auto"),
        (std::vector<std::string> {"JP", "us-1"}));
}

TEST(ApplyReorder, GroupsOnACycleStillRankAndEnd)
{
    const Json input = config(R"({"type":"urltest","tag":"A","outbounds":["s1","B"]},)"
                              R"({"type":"urltest","tag":"B","outbounds":["A","s2"]})",
        {"s1", "s2"});
    // The input already reports "cycle:A"; the copy reports the same.
    AppliedReorder applied = applyReorder(input, plan({"s2"}));
    ASSERT_EQ(applied.kind(), AppliedReorder::Kind::reordered);
    // B holds the promoted s2 and takes its rank, which moves it ahead of s1. Looking for that
    // rank leads from B back to A, so the search must stop at groups it has already met.
    EXPECT_EQ(membersOf(applied.config(), "A"), (std::vector<std::string> {"B", "s1"}));
    EXPECT_EQ(membersOf(applied.config(), "B"), (std::vector<std::string> {"s2", "A"}));
}

TEST(ApplyReorder, RefusesACopyWithAProblemTheInputDidNotHave)
{
    // The walk meets the cycle through P in the input and through Q once X
    // is reordered: "cycle:Q" is a new problem.
    const Json input = config(R"({"type":"urltest","tag":"X","outbounds":["P","Q","s1"]},)"
                              R"({"type":"selector","tag":"P","outbounds":["Q"]},)"
                              R"({"type":"selector","tag":"Q","outbounds":["P","s2"]})",
        {"s1", "s2"});
    // P is locked and gets no rank, while Q takes the rank of s2, so X would become Q, P, s1. The
    // order itself is what the plan asks for; the refusal comes from comparing the problems of the
    // copy with those of the input.
    EXPECT_EQ(applyReorder(input, plan({"s2"}, {}, 0, {"P"})).kind(), AppliedReorder::Kind::refused);
}
