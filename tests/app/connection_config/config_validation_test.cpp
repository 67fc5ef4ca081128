// The problem codes of validateConfig, each with the smallest configuration
// that shows it.

#include "config_test_support.h"

#include "connection/config/config_validation.h"
#include "connection/config/outbound_graph.h"

#include <gtest/gtest.h>

using namespace quorval;
using config_test::parse;

using Problems = std::vector<std::string>;

// Whole lists are compared, so an extra code, a missing one or a different order fails a case just
// as a wrong code does.
TEST(ConfigValidation, ReportsEachProblemWithItsCode)
{
    struct Case {
        const char* name;
        std::string config;
        Problems problems;
    };
    // Among the malformed entries, 1 is no object, the second has no tag and the third has a
    // number for one; {"tag":"ok"} passes, so a type is not required. In the two-group cycle A
    // leads to B and B back to A, yet one code appears, for A, which is listed first. In the
    // diamond C is reached through both A and B, but no path returns to a group it has already
    // passed, so nothing is reported.
    const Case cases[] = {
        {"clean", R"({"outbounds":[{"type":"selector","tag":"Proxy","outbounds":["d"],"default":"d"},{"tag":"d"}]})",
            {}},
        {"outbounds absent", R"({"route":{"final":"x"}})", {"outbounds-missing"}},
        {"outbounds not a list", R"({"outbounds":{"tag":"a"}})", {"outbounds-missing"}},
        {"malformed entries", R"({"outbounds":[1,{"type":"direct"},{"tag":7},{"tag":"ok"}]})",
            {"outbound-malformed", "outbound-malformed", "outbound-malformed"}},
        {"repeated tag once for the second",
            R"({"outbounds":[{"tag":"a","type":"direct"},{"tag":"a","type":"trojan"}]})", {"duplicate-tag:a"}},
        {"empty tag is a tag", R"({"outbounds":[{"tag":"","type":"direct"}]})", {}},
        {"empty group", R"({"outbounds":[{"type":"urltest","tag":"auto","outbounds":[]}]})", {"empty-group:auto"}},
        {"group without list is empty", R"({"outbounds":[{"type":"selector","tag":"Proxy"}]})", {"empty-group:Proxy"}},
        {"repeated member once",
            R"({"outbounds":[{"type":"urltest","tag":"auto","outbounds":["s","s","s"]},{"tag":"s"}]})",
            {"duplicate-member:auto"}},
        {"missing members in member order",
            R"({"outbounds":[{"type":"selector","tag":"Proxy","outbounds":["x","d","y"]},{"tag":"d"}]})",
            {"missing-member:Proxy->x", "missing-member:Proxy->y"}},
        {"endpoint is a member",
            R"({"outbounds":[{"type":"selector","tag":"Proxy","outbounds":["ep-1"]}],"endpoints":[{"tag":"ep-1"}]})",
            {}},
        {"default outside the members",
            R"({"outbounds":[{"type":"selector","tag":"Proxy","outbounds":["d"],"default":"JP"},{"tag":"d"}]})",
            {"default-not-a-member:Proxy->JP"}},
        {"empty or non-text default is no default",
            R"({"outbounds":[{"type":"selector","tag":"P","outbounds":["d"],"default":""},)"
            R"({"type":"selector","tag":"Q","outbounds":["d"],"default":3},{"tag":"d"}]})",
            {}},
        {"missing detour",
            R"({"outbounds":[{"tag":"a","detour":"b"},{"tag":"c","detour":""},{"tag":"e","detour":"ep-1"}],)"
            R"("endpoints":[{"tag":"ep-1"}]})",
            {"missing-detour:a->b"}},
        {"cycle once at the first group",
            R"({"outbounds":[{"type":"urltest","tag":"A","outbounds":["B"]},{"type":"selector","tag":"B","outbounds":["A"]}]})",
            {"cycle:A"}},
        {"group naming itself", R"({"outbounds":[{"type":"urltest","tag":"A","outbounds":["A","s"]},{"tag":"s"}]})",
            {"cycle:A"}},
        {"diamond is no cycle",
            R"({"outbounds":[{"type":"selector","tag":"P","outbounds":["A","B"]},{"type":"urltest","tag":"A","outbounds":["C"]},)"
            R"({"type":"urltest","tag":"B","outbounds":["C"]},{"type":"urltest","tag":"C","outbounds":["s"]},{"tag":"s"}]})",
            {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validateConfig(parse(c.config)), c.problems) << c.name;
}

TEST(ConfigValidation, DanglingReferencesNameTheirPlace)
{
    // Only direct-out and ep-1 are valid targets; the tags of DNS servers, inbounds and rule sets
    // do not count. Each bad reference has a name of its own, so a code points to one spot: r2
    // sits one rule level down and r3 two. The empty outbound, the 7 among the rules and the "odd"
    // endpoint yield no code.
    const Json config = parse(R"({
        "outbounds":[{"tag":"direct-out"}],
        "endpoints":[{"tag":"ep-1","detour":"e1","download_detour":"direct-out"}, "odd"],
        "route":{"final":"r0",
                 "rules":[{"outbound":"ep-1"},{"outbound":"r1"},{"outbound":""},7,
                          {"rules":[{"outbound":"r2"},{"rules":[{"outbound":"r3"}]}]}],
                 "rule_set":[{"tag":"set-a","detour":"rs1","download_detour":"rs2"}]},
        "dns":{"servers":[{"tag":"local","detour":"d1"},{"download_detour":"d2"}],
               "rules":[{"outbound":"d3","rules":[{"outbound":"d4"}]}]},
        "inbounds":[{"tag":"local-in","detour":"i1"}],
        "services":[{"download_detour":"s1"}],
        "ntp":{"detour":"n1"}
    })");
    // The order is that of the check, not of the document: endpoints are written before route
    // above, but their code comes after those of route and dns. A rule's own outbound, d3,
    // precedes that of the rule nested in it, d4.
    const Problems expected = {
        "dangling:route.final->r0",
        "dangling:route.rules.outbound->r1",
        "dangling:route.rules.outbound->r2",
        "dangling:route.rules.outbound->r3",
        "dangling:route.rule_set.detour->rs1",
        "dangling:route.rule_set.download_detour->rs2",
        "dangling:dns.servers.detour->d1",
        "dangling:dns.servers.download_detour->d2",
        "dangling:dns.rules.outbound->d3",
        "dangling:dns.rules.outbound->d4",
        "dangling:endpoints.detour->e1",
        "dangling:inbounds.detour->i1",
        "dangling:services.download_detour->s1",
        "dangling:ntp.detour->n1",
    };
    EXPECT_EQ(validateConfig(config), expected);
}

TEST(ConfigValidation, SectionsOfAnotherFormAreSkipped)
{
    // Each section has the wrong JSON kind, such as a list for route or an object for inbounds.
    // The detour z inside inbounds would be a dangling reference if that object were read as an
    // entry, so the empty result shows that it is not.
    const Json config = parse(R"({"outbounds":[{"tag":"a"}],"route":[],"dns":{"servers":{},"rules":"x"},)"
                              R"("inbounds":{"detour":"z"},"ntp":"z","endpoints":7})");
    EXPECT_EQ(validateConfig(config), Problems {});
}

TEST(ConfigValidation, ProblemsComeInTheirFixedOrder)
{
    // One configuration with five kinds of problem: A names the absent member x and the absent
    // detour y, A and B form a cycle, s appears twice and the final route z does not exist.
    const Json config = parse(R"({"outbounds":[
        {"type":"urltest","tag":"A","outbounds":["B","x"],"detour":"y"},
        {"type":"urltest","tag":"B","outbounds":["A"]},
        {"tag":"s"},{"tag":"s"}],
        "route":{"final":"z"}})");
    // Codes are grouped by kind, not by entry: duplicate-tag:s comes first although s stands last
    // in the list, and A's cycle follows its missing detour.
    const Problems expected
        = {"duplicate-tag:s", "missing-member:A->x", "missing-detour:A->y", "cycle:A", "dangling:route.final->z"};
    EXPECT_EQ(validateConfig(config), expected);
}

// A number among the members is the one shape here that ends validation with an exception; a
// numeric tag gives a problem code and a numeric default is ignored. Callers must be ready for
// both outcomes.
TEST(ConfigValidation, NonTextMemberRaises)
{
    EXPECT_THROW(
        validateConfig(parse(R"({"outbounds":[{"type":"selector","tag":"P","outbounds":[1]}]})")), ConfigShapeError);
}
