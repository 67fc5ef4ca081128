// The node graph node selection reads out of a configuration: which
// outbounds are servers, their SNI and ALPN, and the servers behind a group.

#include "config_test_support.h"

#include "connection/config/outbound_graph.h"

#include <gtest/gtest.h>

using namespace quorval;
using config_test::parse;

namespace {

// Feeds small configurations to the outbound graph parser and checks what it keeps, what it
// refuses and which servers a group leads to. Most tests build their JSON with withOutbounds,
// parse it into a graph and then query servers, groups or the reachable walk; tagsOf reduces a
// walk's result to tags so that its order can be compared. SNI and ALPN are tested directly on a
// single outbound, without a graph. The cases separate three outcomes: an entry that is merely no
// server, a graph that is none, and a ConfigShapeError.
Json withOutbounds(const std::string& outbounds)
{
    // The text goes between the list's brackets as it is, so a caller passes bare objects with
    // commas between them.
    return parse(R"({"outbounds":[)" + outbounds + "]}");
}

// Keeps order and repeats, so a server that a walk reported twice would show up as a repeated tag.
std::vector<std::string> tagsOf(const std::vector<ServerOutbound>& servers)
{
    std::vector<std::string> tags;
    for (const auto& server : servers)
        tags.push_back(server.tag);
    return tags;
}

} // namespace

// A bad port takes the outbound out of the server list but leaves the graph readable, so one odd
// entry does not cost the user the other servers.
TEST(OutboundGraph, OnlyWholePositivePortsMakeAServer)
{
    struct Case {
        // Raw JSON put after the server_port key, which lets a row choose the JSON type as well as
        // the value: with its quotes, "443" is text and not a number.
        const char* port;
        bool server;
    };
    // The range is tested on both sides of its ends: 1 and 65535 pass, 0 and 65536 do not. 443.0,
    // 4.43e2 and 443e0 all equal 443 but are floating-point numbers in JSON terms, so they are
    // refused by type. The largest unsigned 64-bit number shows why the range check must come
    // before any narrowing: cut to 16 bits it would be 65535, a valid port.
    const Case cases[] = {
        {"443", true},
        {"1", true},
        {"65535", true},
        {"0", false},
        {"-443", false},
        {"443.0", false},
        {"4.43e2", false},
        {"443e0", false},
        {"\"443\"", false},
        {"null", false},
        {"65536", false},
        {"18446744073709551615", false},
    };
    for (const Case& c : cases) {
        const auto graph = parseOutboundGraph(withOutbounds(
            std::string(R"({"type":"vmess","tag":"s","server":"h.example","server_port":)") + c.port + "}"));
        ASSERT_TRUE(graph.has_value()) << c.port; // never a parse failure
        EXPECT_EQ(graph->servers().size(), c.server ? 1u : 0u) << c.port;
    }
}

// Separates structural mistakes, which make the result none, from entries that are well formed but
// are not servers.
TEST(OutboundGraph, MalformedEntriesSpoilTheWholeGraph)
{
    struct Case {
        const char* name;
        std::string config;
        bool parses;
    };
    // Tag and type are required of each entry, and tags must be unique across types: a direct and
    // a trojan outbound both tagged a are refused, as a lookup by tag would be ambiguous. A group
    // needs a list of texts. A trojan without a host, an unknown type and an empty list break none
    // of these rules, so they parse.
    const Case cases[] = {
        {"outbounds absent", R"({})", false},
        {"outbounds an object", R"({"outbounds":{}})", false},
        {"entry not an object", R"({"outbounds":["direct-out"]})", false},
        {"empty tag", R"({"outbounds":[{"type":"direct","tag":""}]})", false},
        {"tag a number", R"({"outbounds":[{"type":"direct","tag":1}]})", false},
        {"type missing", R"({"outbounds":[{"tag":"a"}]})", false},
        {"repeated tag", R"({"outbounds":[{"type":"direct","tag":"a"},{"type":"trojan","tag":"a"}]})", false},
        {"group without list", R"({"outbounds":[{"type":"urltest","tag":"auto"}]})", false},
        {"group member not text", R"({"outbounds":[{"type":"selector","tag":"Proxy","outbounds":["a",2]}]})", false},
        {"server without host", R"({"outbounds":[{"type":"trojan","tag":"t","server_port":443}]})", true},
        {"unknown type", R"({"outbounds":[{"type":"unknown-kind","tag":"w","server":"h.example","server_port":1}]})",
            true},
        {"empty list", R"({"outbounds":[]})", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseOutboundGraph(parse(c.config)).has_value(), c.parses) << c.name;
}

// Group members are kept as written and not resolved: JP has no outbound here, yet Proxy still
// lists it.
TEST(OutboundGraph, ReadsServersAndGroupsInOrder)
{
    const auto graph = parseOutboundGraph(
        withOutbounds(R"({"type":"selector","tag":"Proxy","outbounds":["auto","JP"]},)"
                      R"({"type":"direct","tag":"direct-out"},)"
                      R"({"type":"urltest","tag":"auto","outbounds":["jp-1","us-1"]},)"
                      R"({"type":"trojan","tag":"jp-1","server":"jp.example","server_port":443},)"
                      R"({"type":"shadowsocks","tag":"us-1","server":"192.0.2.10","server_port":8000})"));
    ASSERT_TRUE(graph.has_value());
    ASSERT_EQ(graph->servers().size(), 2u);
    // The last field is the outbound's place in the configuration's own list, not among the
    // servers. Two groups and a direct outbound come first, so jp-1 has 3 although it is
    // servers()[0].
    EXPECT_EQ(graph->servers()[0], (ServerOutbound {"jp-1", "jp.example", 443, std::nullopt, {}, 3}));
    EXPECT_EQ(graph->servers()[1].index, 4);
    ASSERT_EQ(graph->groups().size(), 2u);
    EXPECT_EQ(graph->groups()[0], (OutboundGroup {"Proxy", "selector", {"auto", "JP"}}));
    EXPECT_EQ(graph->group("auto")->type, "urltest");
    EXPECT_EQ(graph->server("us-1")->server, "192.0.2.10");
    // Lookups go by kind as well as tag. direct-out exists but is no server, and jp-1 exists but
    // is no group, so both give a null pointer.
    EXPECT_EQ(graph->server("direct-out"), nullptr);
    EXPECT_EQ(graph->group("jp-1"), nullptr);
}

// A result of none means that no name is to be used for the plain handshake, even where
// server_name is present, as in the insecure row.
TEST(OutboundGraph, ServerNameOnlyWhereAPlainHandshakeShowsWhatTheTunnelMeets)
{
    struct Case {
        const char* name;
        const char* server;
        // A null pointer leaves the tls key out altogether, which is a different input from a tls
        // value of the wrong type.
        const char* tls;
        std::optional<std::string> sni;
    };
    // Two kinds of test apply. enabled and insecure go by value: enabled must be exactly true, so
    // 1 does not count, and insecure set to false does no harm. reality, ech and the certificate
    // keys go by presence, so null, an empty text or an empty list is enough to give none. After
    // that a non-empty server_name wins, and the host stands in for it unless it is an IP address.
    // 1.2.3.a looks like one but counts as a name.
    const Case cases[] = {
        {"no tls", "h.example", nullptr, std::nullopt},
        {"tls not an object", "h.example", "true", std::nullopt},
        {"enabled absent", "h.example", R"({"server_name":"n.example"})", std::nullopt},
        {"enabled not exactly true", "h.example", R"({"enabled":1,"server_name":"n.example"})", std::nullopt},
        {"server name", "h.example", R"({"enabled":true,"server_name":"n.example"})", "n.example"},
        {"host as name", "h.example", R"({"enabled":true})", "h.example"},
        {"empty name falls back to host", "h.example", R"({"enabled":true,"server_name":""})", "h.example"},
        {"insecure", "h.example", R"({"enabled":true,"insecure":true,"server_name":"n"})", std::nullopt},
        {"insecure false", "h.example", R"({"enabled":true,"insecure":false})", "h.example"},
        {"reality disabled still counts", "h.example", R"({"enabled":true,"reality":{"enabled":false}})", std::nullopt},
        {"ech", "h.example", R"({"enabled":true,"ech":null})", std::nullopt},
        {"certificate", "h.example", R"({"enabled":true,"certificate":""})", std::nullopt},
        {"certificate path", "h.example", R"({"enabled":true,"certificate_path":"/c"})", std::nullopt},
        {"pinned key", "h.example", R"({"enabled":true,"certificate_public_key_sha256":[]})", std::nullopt},
        {"IPv4 host", "192.0.2.1", R"({"enabled":true})", std::nullopt},
        {"IPv6 host", "2001:db8::1", R"({"enabled":true})", std::nullopt},
        {"IP host with server name", "192.0.2.1", R"({"enabled":true,"server_name":"n.example"})", "n.example"},
        {"digits with a letter", "1.2.3.a", R"({"enabled":true})", "1.2.3.a"},
    };
    for (const Case& c : cases) {
        Json outbound = Json::object({{"type", "trojan"}, {"tag", "t"}, {"server", c.server}, {"server_port", 443}});
        if (c.tls)
            outbound["tls"] = parse(c.tls);
        EXPECT_EQ(resolveSni(outbound), c.sni) << c.name;
    }
}

TEST(OutboundGraph, AlpnIsReadWhetherOrNotTlsIsOn)
{
    struct Case {
        const char* tls;
        std::vector<std::string> alpn;
    };
    // A single text becomes a list of one, and an empty text an empty list. A value of another
    // type, such as 7, reads as no ALPN, as does a tls that is no object.
    const Case cases[] = {
        {R"({"alpn":["h2","http/1.1"]})", {"h2", "http/1.1"}},
        {R"({"enabled":false,"alpn":"h2"})", {"h2"}},
        {R"({"alpn":""})", {}},
        {R"({"alpn":7})", {}},
        {R"({"alpn":[]})", {}},
        {R"({})", {}},
        {R"("h2")", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveAlpn(Json::object({{"tls", parse(c.tls)}})), c.alpn) << c.tls;

    // A non-text entry spoils the whole configuration, loudly for the
    // plain parse and quietly for the encoded one.
    const Json bad
        = withOutbounds(R"({"type":"vless","tag":"v","server":"h.example","server_port":443,"tls":{"alpn":["h2",3]}})");
    EXPECT_THROW(parseOutboundGraph(bad), ConfigShapeError);
    EXPECT_FALSE(parseEncodedOutboundGraph(encodeConfigText(bad)).has_value());
}

// Text that is not base64 and JSON that is not an object both end as none instead of an exception.
// The last case uses the same encoding helper and succeeds, so the refusal of [1] comes from its
// content.
TEST(OutboundGraph, EncodedGraphIsNoneForAnythingUndecodable)
{
    EXPECT_FALSE(parseEncodedOutboundGraph(QStringLiteral("not base64!")).has_value());
    EXPECT_FALSE(parseEncodedOutboundGraph(config_test::encoded("[1]")).has_value());
    const auto graph = parseEncodedOutboundGraph(
        config_test::encoded(R"({"outbounds":[{"type":"socks","tag":"s","server":"h.example","server_port":1080}]})"));
    ASSERT_TRUE(graph.has_value());
    EXPECT_EQ(graph->servers().size(), 1u);
}

TEST(OutboundGraph, ReachableServersDepthFirstEachOnceThroughCycles)
{
    const auto graph = parseOutboundGraph(
        withOutbounds(R"({"type":"selector","tag":"Proxy","outbounds":["auto","JP","direct-out"]},)"
                      R"({"type":"urltest","tag":"auto","outbounds":["JP","us-1","JP"]},)"
                      R"({"type":"urltest","tag":"JP","outbounds":["jp-2","jp-1","auto","ghost"]},)"
                      R"({"type":"direct","tag":"direct-out"},)"
                      R"({"type":"trojan","tag":"jp-1","server":"jp1.example","server_port":443},)"
                      R"({"type":"trojan","tag":"jp-2","server":"jp2.example","server_port":443},)"
                      R"({"type":"trojan","tag":"us-1","server":"us1.example","server_port":443})"));
    ASSERT_TRUE(graph.has_value());

    // Proxy opens auto, which opens JP first: jp-2 and jp-1 are taken, auto is already visited and
    // ghost names nothing. Back in auto, us-1 follows. The later mentions of JP add nothing, and
    // direct-out is no server.
    EXPECT_EQ(tagsOf(collectReachableServers(*graph, "Proxy")), (std::vector<std::string> {"jp-2", "jp-1", "us-1"}));
    // Starting inside the cycle, JP gives its own two servers, then goes through auto, where JP is
    // already visited and us-1 is left.
    EXPECT_EQ(tagsOf(collectReachableServers(*graph, "JP")), (std::vector<std::string> {"jp-2", "jp-1", "us-1"}));
    EXPECT_TRUE(collectReachableServers(*graph, "jp-1").empty()); // not a group
    EXPECT_TRUE(collectReachableServers(*graph, "nothing").empty());

    const auto skipJp = [](const std::string& tag) { return tag == "JP"; };
    // A skipped group is not entered at all, so jp-2 and jp-1 disappear with it although no server
    // tag was skipped.
    EXPECT_EQ(tagsOf(collectReachableServers(*graph, "Proxy", skipJp)), (std::vector<std::string> {"us-1"}));
    // The entry itself is subject to the skip.
    EXPECT_TRUE(collectReachableServers(*graph, "JP", skipJp).empty());
}

TEST(OutboundGraph, TwoGroupsNamingEachOtherEndTheWalk)
{
    const auto graph
        = parseOutboundGraph(withOutbounds(R"({"type":"urltest","tag":"A","outbounds":["B","s1"]},)"
                                           R"({"type":"selector","tag":"B","outbounds":["A","s2"]},)"
                                           R"({"type":"vmess","tag":"s1","server":"h1.example","server_port":1},)"
                                           R"({"type":"vmess","tag":"s2","server":"h2.example","server_port":2})"));
    ASSERT_TRUE(graph.has_value());
    // A opens B before looking at s1. B finds A already visited and takes s2, so s2 comes before
    // s1.
    EXPECT_EQ(tagsOf(collectReachableServers(*graph, "A")), (std::vector<std::string> {"s2", "s1"}));
}
