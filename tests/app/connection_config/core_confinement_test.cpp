// What a configuration from outside may make the elevated core do: every
// path it could read or write is the host's own, every listener is on
// loopback, and what is already confined comes back as the same text.

#include "config_test_support.h"

#include "connection/config/core_confinement.h"

#include <gtest/gtest.h>

using namespace quorval;
using config_test::encoded;
using config_test::jsonOf;

// Runs configurations through confinedConfigText and compares the answer with exact expected text.
// The first test is a table: each input is encoded, confined, decoded with jsonOf and compared as
// JSON text, so key order counts as well as values. The rows mix entries that must be rewritten or
// dropped with entries that must survive untouched, since a confinement that removed too much
// would break working configurations. The second test looks at the encoded text itself and at the
// answer for input that cannot be read.
TEST(CoreConfinement, EveryPathAndListenerOfAHostileConfigurationIsTheHostsOwn)
{
    // Input and output are plain JSON; the loop below adds the encoding before the call and takes
    // it off afterwards. Where nothing may change, output repeats input word for word.
    struct Case {
        const char* name;
        const char* input;
        // Has to be compact and in the key order the confinement leaves. A listen key it adds
        // comes last in its object, after listen_port and even after a nested stun object.
        const char* output;
    };
    // A local rule set keeps only the file name at the end of its path, placed under rules/:
    // /etc/shadow.srs gives rules/shadow.srs, and a backslash separates folders too. Without a
    // .srs name, as in /etc/passwd, the whole entry goes. Other file keys are removed while their
    // object stays, even if that leaves geoip as {}. The key path is judged by where it stands: a
    // hosts DNS server loses it, an https DNS server and a ws transport keep it.
    const Case cases[] = {
        {"a local rule set outside the folder",
            R"({"route":{"rule_set":[{"type":"local","tag":"a","path":"/etc/shadow.srs"}]}})",
            R"({"route":{"rule_set":[{"type":"local","tag":"a","path":"rules/shadow.srs"}]}})"},
        {"parent steps and the other separator",
            R"({"route":{"rule_set":[{"type":"local","tag":"a","path":"rules/../../x.srs"},)"
            R"({"type":"local","tag":"b","path":"C:\\Users\\v\\y.srs"}]}})",
            R"({"route":{"rule_set":[{"type":"local","tag":"a","path":"rules/x.srs"},)"
            R"({"type":"local","tag":"b","path":"rules/y.srs"}]}})"},
        {"a local rule set without a rule-set file name is left out, the remote one kept",
            R"({"route":{"rule_set":[{"type":"local","tag":"a","path":"/etc/passwd"},{"type":"local","tag":"b"},)"
            R"({"type":"remote","tag":"c","url":"https://rules.quorval.example/c.srs"}]}})",
            R"({"route":{"rule_set":[{"type":"remote","tag":"c","url":"https://rules.quorval.example/c.srs"}]}})"},
        {"the log's own file", R"({"log":{"level":"info","output":"/root/.profile"}})", R"({"log":{"level":"info"}})"},
        {"the cache file's path", R"({"experimental":{"cache_file":{"enabled":true,"path":"/etc/cron.d/x"}}})",
            R"({"experimental":{"cache_file":{"enabled":true}}})"},
        {"listeners on every interface, on a public address, by name and with no address",
            R"({"inbounds":[{"type":"mixed","listen":"0.0.0.0","listen_port":2080},)"
            R"({"type":"socks","listen":"::","listen_port":2081},)"
            R"({"type":"http","listen":"192.0.2.7","listen_port":2082},)"
            R"({"type":"http","listen":"localhost","listen_port":2083},)"
            R"({"type":"mixed","listen_port":2084},{"type":"mixed","listen":7}]})",
            R"({"inbounds":[{"type":"mixed","listen":"127.0.0.1","listen_port":2080},)"
            R"({"type":"socks","listen":"127.0.0.1","listen_port":2081},)"
            R"({"type":"http","listen":"127.0.0.1","listen_port":2082},)"
            R"({"type":"http","listen":"127.0.0.1","listen_port":2083},)"
            R"({"type":"mixed","listen_port":2084,"listen":"127.0.0.1"},{"type":"mixed","listen":"127.0.0.1"}]})"},
        {"listeners under endpoints, services and experimental, and nested ones",
            R"({"endpoints":[{"type":"wireguard","tag":"wg","listen":"0.0.0.0","listen_port":51820}],)"
            R"("services":[{"type":"resolved","listen":"::","listen_port":53},)"
            R"({"type":"derp","listen_port":443,"stun":{"enabled":true,"listen":"192.0.2.7","listen_port":3478}}],)"
            R"("experimental":{"clash_api":{"external_controller":"0.0.0.0:9090"},)"
            R"("v2ray_api":{"listen":"[::]:8080"},"debug":{"listen":":6060"}}})",
            R"({"endpoints":[{"type":"wireguard","tag":"wg","listen":"127.0.0.1","listen_port":51820}],)"
            R"("services":[{"type":"resolved","listen":"127.0.0.1","listen_port":53},)"
            R"({"type":"derp","listen_port":443,"stun":{"enabled":true,"listen":"127.0.0.1","listen_port":3478},)"
            R"("listen":"127.0.0.1"}],)"
            R"("experimental":{"clash_api":{"external_controller":"127.0.0.1:9090"},)"
            R"("v2ray_api":{"listen":"127.0.0.1:8080"},"debug":{"listen":"127.0.0.1:6060"}}})"},
        {"loopback addresses with their ports and a controller turned off stay",
            R"({"experimental":{"clash_api":{"external_controller":"127.0.0.1:9090"},)"
            R"("v2ray_api":{"listen":"[::1]:8080"}},"services":[{"type":"x","external_controller":""}]})",
            R"({"experimental":{"clash_api":{"external_controller":"127.0.0.1:9090"},)"
            R"("v2ray_api":{"listen":"[::1]:8080"}},"services":[{"type":"x","external_controller":""}]})"},
        {"files and folders named anywhere",
            R"({"inbounds":[{"type":"mixed","listen":"127.0.0.1","listen_port":0,"tls":{"enabled":true,)"
            R"("certificate_path":"/etc/shadow","key_path":"/etc/ssh/ssh_host_ed25519_key",)"
            R"("acme":{"domain":["vpn.quorval.example"],"data_directory":"/root"}}}],)"
            R"("outbounds":[{"type":"trojan","tag":"t","tls":{"enabled":true,"client_certificate_path":"/a",)"
            R"("client_key_path":"/b","ech":{"enabled":true,"config_path":"/c"}}},)"
            R"({"type":"ssh","tag":"s","private_key_path":"/root/.ssh/id_ed25519"},)"
            R"({"type":"tor","tag":"o","executable_path":"/tmp/x","data_directory":"/tmp/y"}],)"
            R"("dns":{"servers":[{"type":"hosts","tag":"h","path":["/etc/hosts"]}]},)"
            R"("route":{"geoip":{"path":"/g.db"},"geosite":{"path":"/s.db"}},)"
            R"("certificate":{"store":"system","certificate_directory_path":["/etc"]},)"
            R"("experimental":{"clash_api":{"external_controller":"127.0.0.1:9090","external_ui":"/var/www"}}})",
            R"({"inbounds":[{"type":"mixed","listen":"127.0.0.1","listen_port":0,"tls":{"enabled":true,)"
            R"("acme":{"domain":["vpn.quorval.example"]}}}],)"
            R"("outbounds":[{"type":"trojan","tag":"t","tls":{"enabled":true,"ech":{"enabled":true}}},)"
            R"({"type":"ssh","tag":"s"},{"type":"tor","tag":"o"}],)"
            R"("dns":{"servers":[{"type":"hosts","tag":"h"}]},"route":{"geoip":{},"geosite":{}},)"
            R"("certificate":{"store":"system"},)"
            R"("experimental":{"clash_api":{"external_controller":"127.0.0.1:9090"}}})"},
        {"paths that are no files stay: an HTTP path, a DNS query path and a rule's program",
            R"({"outbounds":[{"type":"vless","tag":"v","transport":{"type":"ws","path":"/ray"}}],)"
            R"("dns":{"servers":[{"type":"https","tag":"d","server":"dns.quorval.example","path":"/dns-query"}]},)"
            R"("route":{"rules":[{"process_path":["/usr/bin/curl"],"outbound":"direct-out"}]}})",
            R"({"outbounds":[{"type":"vless","tag":"v","transport":{"type":"ws","path":"/ray"}}],)"
            R"("dns":{"servers":[{"type":"https","tag":"d","server":"dns.quorval.example","path":"/dns-query"}]},)"
            R"("route":{"rules":[{"process_path":["/usr/bin/curl"],"outbound":"direct-out"}]}})"},
        {"loopback listeners and a tunnel inbound stay",
            R"({"inbounds":[{"type":"mixed","listen":"127.0.0.1","listen_port":0},)"
            R"({"type":"mixed","listen":"::1","listen_port":0},{"type":"tun","address":["172.19.0.1/30"]}]})",
            R"({"inbounds":[{"type":"mixed","listen":"127.0.0.1","listen_port":0},)"
            R"({"type":"mixed","listen":"::1","listen_port":0},{"type":"tun","address":["172.19.0.1/30"]}]})"},
    };
    for (const Case& c : cases) {
        // Puts the row's name into the message of either check below, as neither prints it.
        SCOPED_TRACE(c.name);
        const std::optional<QString> confined = confinedConfigText(encoded(c.input));
        // None would mean the input could not be read, which no row expects. The test has to stop
        // here, because the next check dereferences the result.
        ASSERT_TRUE(confined);
        // Comparing text rather than parsed values also catches a key that moved within its
        // object.
        EXPECT_EQ(jsonOf(*confined), c.output);
    }
}

// Compares encoded texts, where the table compares decoded JSON. Parsing and writing the
// configuration again would keep its meaning but drop the spaces, and the first check would then
// fail.
TEST(CoreConfinement, AConfinedConfigurationComesBackAsTheSameTextAndAnUnreadableOneAsNone)
{
    // Spaces and key order as the backend sent them: nothing is re-encoded.
    const QString confined = encoded(R"({ "inbounds" : [ { "type":"mixed", "listen":"127.0.0.1", "listen_port":0 } ],)"
                                     R"( "route":{"rule_set":[{"type":"local","tag":"a","path":"rules/a.srs"}]} })");
    // An optional equals a plain value only when it holds one, so an answer of none fails here
    // too.
    EXPECT_EQ(confinedConfigText(confined), confined);
    // Unreadable input gives none, not an empty configuration and not the input handed back, so a
    // caller can tell it from a confined result.
    EXPECT_EQ(confinedConfigText(QStringLiteral("not a configuration")), std::nullopt);
}
