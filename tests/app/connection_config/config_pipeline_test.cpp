// The build pipeline: selector defaults, the reorder step, local rule sets
// and the retry variant, each giving back its input when it fails.

#include "config_test_support.h"

#include "connection/config/config_helper.h"
#include "connection/config/config_pipeline.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace quorval;
using config_test::encoded;
using config_test::jsonOf;
using config_test::kValidRule;
using config_test::LogCapture;
using config_test::RuleSetWorld;
using testing_support::runTask;

namespace {

// "Proxy" comes with a default and "DomesticSplit" without one, so one text covers both replacing
// a default and adding it.
const std::string kSelectors
    = R"({"outbounds":[{"type":"selector","tag":"Proxy","outbounds":["auto","JP"],"default":"auto"},)"
      R"({"type":"selector","tag":"DomesticSplit","outbounds":["Proxy","direct-out"]},)"
      R"({"type":"urltest","tag":"auto","outbounds":["jp-1"]},{"type":"direct","tag":"direct-out"}]})";

// Gives the default of the first outbound with this tag. The two markers keep an outbound without
// a default apart from one that is not there.
std::string defaultOf(const QString& text, const std::string& tag)
{
    const Json config = Json::parse(jsonOf(text));
    for (const Json& outbound : config.at("outbounds")) {
        if (outbound.at("tag") == tag)
            return outbound.value("default", std::string("<none>"));
    }
    return "<no outbound>";
}

// A remote entry with the keys that matter to the rewrite. "note" is unknown to it and must
// survive, while "url", "download_detour" and "update_interval" make sense only for a remote set
// and must go.
std::string remote(const std::string& tag, const std::string& url)
{
    return R"({"tag":")" + tag + R"(","type":"remote","note":"kept","url":")" + url
        + R"(","download_detour":"direct-out","update_interval":"1d"})";
}

// The entries are put in as they are, so a caller joins several with commas. "final" stands after
// the list to show that the rest of "route" is left alone.
QString withRuleSets(const std::string& entries)
{
    return encoded(R"({"outbounds":[{"type":"direct","tag":"direct-out"}],"route":{"rule_set":[)" + entries
        + R"(],"final":"direct-out"}})");
}

QCoro::Task<std::optional<QString>> failingFolder()
{
    throw std::runtime_error("no channel");
    // Not reached; it makes this a coroutine, so the exception arrives where the folder is awaited
    // and not at the call.
    co_return std::nullopt;
}

// Stands in for the reorder step: it records what it was given and returns `answer`, or the same
// text when that is empty. The zone is none before any call as well, so only the recorded text
// shows that the step ran.
class EchoReorderer : public ConfigReorderer {
public:
    QString answer;
    std::optional<QString> seenZone;
    QString seenText;

    QCoro::Task<QString> reorderSafely(QString text, std::optional<QString> zone) override
    {
        seenText = text;
        seenZone = zone;
        co_return answer.isEmpty() ? text : answer;
    }
};

} // namespace

TEST(SelectorDefaults, ZoneAndRouteModeChooseTheDefaults)
{
    struct Case {
        std::optional<QString> zone;
        bool global;
        std::string proxy;
        std::string split;
    };
    // No zone and an empty zone both mean "auto". The route mode alone decides the other selector:
    // "Proxy" when global, "direct-out" when not.
    const Case cases[] = {
        {std::nullopt, false, "auto", "direct-out"},
        {QString(), true, "auto", "Proxy"},
        {QStringLiteral("JP"), false, "JP", "direct-out"},
        // Written whether or not it is a member.
        {QStringLiteral("ZZ"), true, "ZZ", "Proxy"},
    };
    for (const Case& c : cases) {
        const QString text = applySelectorDefaults(encoded(kSelectors), c.global, c.zone);
        EXPECT_EQ(defaultOf(text, "Proxy"), c.proxy);
        EXPECT_EQ(defaultOf(text, "DomesticSplit"), c.split);
    }
}

TEST(SelectorDefaults, ReplacesInPlaceAppendsAtTheEndAndTouchesOnlySelectors)
{
    const std::string input
        = R"({"outbounds":[{"type":"selector","tag":"Proxy","default":"x","outbounds":["auto"]},)"
          R"({"tag":"DomesticSplit","type":"urltest","outbounds":["Proxy"]},)"
          R"({"tag":"Proxy","type":"selector","outbounds":["JP"]},{"tag":"Proxy","type":"urltest","outbounds":["a"]}],"x":1})";
    // The first selector keeps the place of its "default" and changes the value from "x" to "JP";
    // the third outbound had none and gets it as its last key. The two of type urltest carry the
    // same tags and stay untouched, so the type must match as well as the tag.
    const std::string expected
        = R"({"outbounds":[{"type":"selector","tag":"Proxy","default":"JP","outbounds":["auto"]},)"
          R"({"tag":"DomesticSplit","type":"urltest","outbounds":["Proxy"]},)"
          R"({"tag":"Proxy","type":"selector","outbounds":["JP"],"default":"JP"},{"tag":"Proxy","type":"urltest","outbounds":["a"]}],"x":1})";
    EXPECT_EQ(jsonOf(applySelectorDefaults(encoded(input), true, QStringLiteral("JP"))), expected);
}

TEST(SelectorDefaults, GivesBackItsInputOnAnyFailure)
{
    // Not base64, no object at the top, "outbounds" that is no list, and a list with a plain
    // string in it. In the last one a proper selector comes first, so the text must come back
    // whole even when the failure shows up after a default could have been written.
    const QString cases[] = {
        QStringLiteral("%%%"),
        encoded("[1]"),
        encoded(R"({"outbounds":{"tag":"Proxy"}})"),
        encoded(R"({"outbounds":[{"type":"selector","tag":"Proxy","outbounds":[]},"direct-out"]})"),
    };
    for (const QString& text : cases)
        EXPECT_EQ(applySelectorDefaults(text, true, QStringLiteral("JP")), text) << jsonOf(text);

    // Without "outbounds" the text is still written anew (compact).
    EXPECT_EQ(jsonOf(applySelectorDefaults(encoded(R"({ "extra" : {} })"), false, std::nullopt)), R"({"extra":{}})");
}

TEST(DisableCacheFile, TurnsOnlyAnExistingCacheFileOff)
{
    struct Case {
        std::string input;
        std::string output;
    };
    // An "enabled" that is there changes in place, a missing one is added at the end. A section
    // that is absent is not created, and a "cache_file" that is no object keeps its value.
    const Case cases[] = {
        {R"({"experimental":{"cache_file":{"enabled":true,"note":"kept"}}})",
            R"({"experimental":{"cache_file":{"enabled":false,"note":"kept"}}})"},
        {R"({"experimental":{"cache_file":{"note":"kept"}},"a":1})",
            R"({"experimental":{"cache_file":{"note":"kept","enabled":false}},"a":1})"},
        {R"({ "outbounds" : [] })", R"({"outbounds":[]})"},
        {R"({"experimental":{"other":{}}})", R"({"experimental":{"other":{}}})"},
        {R"({"experimental":{"cache_file":true}})", R"({"experimental":{"cache_file":true}})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jsonOf(disableCacheFile(encoded(c.input))), c.output) << c.input;
    EXPECT_EQ(disableCacheFile(QStringLiteral("not base64")), QStringLiteral("not base64"));
}

TEST(LocalRuleSets, RewritesRemoteRuleSetsWithValidFilesAndRemembersTheAddresses)
{
    RuleSetWorld world;
    world.writeRule("set-a.srs", kValidRule);
    world.writeRule("broken.srs", "JSON");
    // Five entries for five outcomes: a valid file, no file, a file with the wrong content, an
    // address that does not end in .srs, and an entry that is local already.
    const QString input = withRuleSets(remote("set-a", "https://rules.example/sets/set-a.srs?raw=1") + ","
        + remote("missing", "https://rules.example/missing.srs") + ","
        + remote("broken", "https://rules.example/broken.srs") + "," + remote("odd", "https://rules.example/odd.json")
        + "," + R"({"tag":"mine","type":"local","path":"rules/mine.srs","url":"https://rules.example/mine.srs"})");

    const auto output = runTask(ConfigHelper::useLocalRuleSets(input));
    ASSERT_TRUE(output.has_value());
    // Only set-a has a usable file. Its type changes in place, the three remote keys go and the
    // path is added at the end; an entry without a usable file stays remote, so the core can still
    // fetch it.
    const std::string expected = R"({"outbounds":[{"type":"direct","tag":"direct-out"}],"route":{"rule_set":[)"
                                 R"({"tag":"set-a","type":"local","note":"kept","path":"rules/set-a.srs"},)"
        + remote("missing", "https://rules.example/missing.srs") + ","
        + remote("broken", "https://rules.example/broken.srs") + "," + remote("odd", "https://rules.example/odd.json")
        + "," + R"({"tag":"mine","type":"local","path":"rules/mine.srs","url":"https://rules.example/mine.srs"})"
        + R"(],"final":"direct-out"}})";
    EXPECT_EQ(jsonOf(*output), expected);

    // The addresses are kept for files that are missing or broken too. The name is the last part
    // of the address without its query, so "?raw=1" is not in the key but stays in the value.
    // odd.json is left out, and the entry that was local is included.
    const RuleSetUrls urls {{"set-a.srs", "https://rules.example/sets/set-a.srs?raw=1"},
        {"missing.srs", "https://rules.example/missing.srs"}, {"broken.srs", "https://rules.example/broken.srs"},
        {"mine.srs", "https://rules.example/mine.srs"}};
    EXPECT_EQ(ConfigHelper::ruleSetUrls(), urls);
    EXPECT_EQ(loadRuleSetUrls(), urls);
}

TEST(LocalRuleSets, SeedsMissingAndBrokenFilesFromTheAssetsFirst)
{
    RuleSetWorld world;
    world.useBundledAssets();
    world.writeRule("geosite-cn.srs", "SR"); // broken: replaced by the seed
    const QString input = withRuleSets(remote("geoip-cn", "https://rules.example/geoip-cn.srs") + ","
        + remote("geosite-cn", "https://rules.example/geosite-cn.srs"));
    const auto output = runTask(ConfigHelper::useLocalRuleSets(input));
    ASSERT_TRUE(output.has_value());
    const Json config = Json::parse(jsonOf(*output));
    // Both entries are local although neither had a usable file at the start: the seeding has to
    // come before the files are checked.
    for (const Json& entry : config["route"]["rule_set"]) {
        EXPECT_EQ(entry["type"], "local");
        EXPECT_FALSE(entry.contains("url"));
    }
    EXPECT_TRUE(world.readRule("geoip-cn.srs").value().startsWith("SRS"));
    EXPECT_TRUE(world.readRule("geosite-cn.srs").value().startsWith("SRS"));
}

TEST(LocalRuleSets, WithoutAHostFolderNothingIsRewrittenButTheAddressesAreReplaced)
{
    RuleSetWorld world;
    world.writeRule("set-a.srs", kValidRule);
    // An address from an earlier configuration. It must be gone afterwards, which shows that the
    // new addresses take the place of the old ones instead of being added to them.
    ConfigHelper::setRuleSetUrls({{"old.srs", "https://old.example/old.srs"}});
    // No answer and an empty path count the same: there is no folder, even though a valid file for
    // set-a exists.
    for (const std::optional<QString>& folder : {std::optional<QString>(), std::optional<QString>(QString())}) {
        world.setHostFolder(folder);
        const QString input = withRuleSets(remote("set-a", "https://rules.example/set-a.srs"));
        const auto output = runTask(ConfigHelper::useLocalRuleSets(input));
        ASSERT_TRUE(output.has_value());
        EXPECT_EQ(*output, input);
        EXPECT_EQ(ConfigHelper::ruleSetUrls(), (RuleSetUrls {{"set-a.srs", "https://rules.example/set-a.srs"}}));
    }
}

TEST(LocalRuleSets, WithoutRouteTheTextComesBackReencodedOnly)
{
    RuleSetWorld world;
    const auto output = runTask(ConfigHelper::useLocalRuleSets(encoded(R"({ "outbounds" : [ ] })")));
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(jsonOf(*output), R"({"outbounds":[]})");
    EXPECT_EQ(world.folderQuestions, 0); // no rule sets: the host is not asked
}

TEST(LocalRuleSets, FailuresAreLoggedAndGiveBackTheInput)
{
    RuleSetWorld world;
    LogCapture log;
    const QString undecodable = QStringLiteral("@@@@");
    EXPECT_EQ(runTask(ConfigHelper::useLocalRuleSets(undecodable)), undecodable);
    EXPECT_TRUE(
        log.contains(QStringLiteral("ConfigHelper: local rule-set rewrite skipped: configuration is not base64")))
        << log.lines().join(QLatin1Char('\n')).toStdString();

    // Takes the environment that is set up and changes just the folder question, so that this one
    // step fails and the others work as before.
    RuleSetEnvironment broken = ruleSetEnvironment();
    broken.ruleSetDir = [] { return failingFolder(); };
    setRuleSetEnvironment(broken);
    const QString input = withRuleSets(remote("set-a", "https://rules.example/set-a.srs"));
    const auto output = runTask(ConfigHelper::useLocalRuleSets(input));
    EXPECT_EQ(output, input);
    EXPECT_TRUE(log.contains(QStringLiteral("RuleSetHelper.rewriteRuleSets failed: no channel")));
}

TEST(BuildConfig, RunsTheStepsInOrderAndDeclinesTheReorderWhileNodeSelectionIsNotBound)
{
    RuleSetWorld world;
    world.writeRule("set-a.srs", kValidRule);
    LogCapture log;
    // Without a reorderer the step is declined and logged, and the text goes on to the rule sets
    // as the defaults step left it.
    setConfigReorderer(nullptr);
    const QString input = encoded(
        R"({"outbounds":[{"type":"selector","tag":"Proxy","outbounds":["auto","JP"]},)"
        R"({"type":"selector","tag":"DomesticSplit","outbounds":["Proxy","direct-out"]},{"type":"direct","tag":"direct-out"}],)"
        R"("route":{"rule_set":[)"
        + remote("set-a", "https://rules.example/set-a.srs") + R"(]}})");
    const auto built = runTask(buildConfig(input, false, QStringLiteral("JP")));
    ASSERT_TRUE(built.has_value());
    // Shows both of the other steps in one result: the defaults for zone JP without global mode,
    // and set-a turned into a local file.
    EXPECT_EQ(jsonOf(*built),
        R"({"outbounds":[{"type":"selector","tag":"Proxy","outbounds":["auto","JP"],"default":"JP"},)"
        R"({"type":"selector","tag":"DomesticSplit","outbounds":["Proxy","direct-out"],"default":"direct-out"},)"
        R"({"type":"direct","tag":"direct-out"}],)"
        R"("route":{"rule_set":[{"tag":"set-a","type":"local","note":"kept","path":"rules/set-a.srs"}]}})");
    EXPECT_TRUE(log.contains(QStringLiteral(
        "NodeSelection: connect: reordered=false reason=not-attached stage=0 promoted=0 failed-last=0 nodes=0")));
}

TEST(BuildConfig, HandsTheReorderStepTheDefaultsAndTheZoneAsGiven)
{
    RuleSetWorld world;
    EchoReorderer reorderer;
    // Unlike anything the defaults step would give, so the result shows that what comes out of the
    // reorder is what the build carries on with.
    reorderer.answer = encoded(R"({"outbounds":[],"reordered":true})");
    setConfigReorderer(&reorderer);
    const auto built = runTask(buildConfig(encoded(kSelectors), true, std::nullopt));
    // The reorderer is a local object and is registered by its address. It is taken out before the
    // first ASSERT, since a failing one returns from the test and would leave the address of a
    // destroyed object behind.
    setConfigReorderer(nullptr);
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(reorderer.seenZone, std::nullopt); // the controller maps none to "auto" itself
    // The defaults are already in the text that the reorder step gets: "auto" for no zone and
    // "Proxy" for global mode.
    EXPECT_EQ(defaultOf(reorderer.seenText, "Proxy"), "auto");
    EXPECT_EQ(defaultOf(reorderer.seenText, "DomesticSplit"), "Proxy");
    EXPECT_EQ(jsonOf(*built), R"({"outbounds":[],"reordered":true})");
}

TEST(BuildConfig, UndecodableTextPassesThroughEveryStep)
{
    RuleSetWorld world;
    // One text fails at the base64, the other decodes but is nested too deeply to parse. Each step
    // gives back its input, so the same characters come out at the end.
    for (const QString& text : {QStringLiteral("this is not a configuration"),
             QString::fromLatin1(("{\"a\":" + QByteArray(200'000, '[') + QByteArray(200'000, ']') + "}").toBase64())}) {
        EXPECT_EQ(runTask(buildConfig(text, true, QStringLiteral("JP"))), text);
    }
}

TEST(BuildConfig, GivesWhatTheStepsGiveOneAfterAnother)
{
    RuleSetWorld world;
    world.writeRule("set-a.srs", kValidRule);
    const std::string ruleSets = R"("route":{"rule_set":[)" + remote("set-a", "https://rules.example/set-a.srs") + ","
        + remote("gone", "https://rules.example/gone.srs") + "]}";
    const QString cases[] = {
        encoded(R"({"outbounds":[{"type":"selector","tag":"Proxy","outbounds":["auto"]}],)" + ruleSets + "}"),
        // The defaults step fails; the rule-set step still runs.
        encoded(R"({"outbounds":{"type":"selector","tag":"Proxy"},)" + ruleSets + "}"),
        encoded(R"({ "experimental" : { "cache_file" : { "enabled" : true } }, "x" : 1.5 })"),
        encoded("[]"),
    };
    EchoReorderer echo;
    // No reorderer and one that changes nothing must lead to the same result. The casts give both
    // entries of the list one type.
    for (ConfigReorderer* reorderer : {static_cast<ConfigReorderer*>(nullptr), static_cast<ConfigReorderer*>(&echo)}) {
        setConfigReorderer(reorderer);
        for (const QString& text : cases) {
            const QString withDefaults = applySelectorDefaults(text, true, QStringLiteral("JP"));
            const auto stepByStep = runTask(ConfigHelper::useLocalRuleSets(withDefaults));
            const auto built = runTask(buildConfig(text, true, QStringLiteral("JP")));
            ASSERT_TRUE(stepByStep.has_value() && built.has_value());
            // Only the defaults and the rule sets make up the comparison. The third text has its
            // cache file enabled and must leave the build that way: disableCacheFile() is a step
            // of its own and not part of buildConfig().
            EXPECT_EQ(*built, *stepByStep) << jsonOf(text);
        }
    }
    setConfigReorderer(nullptr);
}

namespace {

// A zone whose servers are all out of service has no outbound, and the
// core refuses a selector default that names it: the dashboard asks first.
TEST(MissingDefaultOutbound, NamesTheFirstSelectorDefaultWithoutAnOutbound)
{
    // Has outbounds for "auto" and "JP" but none for "Canada". A zone is written as the default
    // whether or not it exists, so asking for that one produces exactly the default that cannot be
    // resolved.
    const std::string zones
        = R"({"outbounds":[{"type":"selector","tag":"Proxy","outbounds":["auto","JP"],"default":"auto"},)"
          R"({"type":"selector","tag":"DomesticSplit","outbounds":["Proxy","direct-out"]},)"
          R"({"type":"urltest","tag":"auto","outbounds":["jp-1"]},{"type":"urltest","tag":"JP","outbounds":["jp-1"]},)"
          R"({"type":"direct","tag":"jp-1"},{"type":"direct","tag":"direct-out"}]})";
    const auto withZone
        = [&zones](const std::optional<QString>& zone) { return applySelectorDefaults(encoded(zones), false, zone); };
    struct Case {
        const char* name;
        QString text;
        std::optional<QString> missing;
    };
    // In global mode "DomesticSplit" names "Proxy", itself a selector, and that counts as an
    // outbound like any other. An empty default names nothing and is passed over, and a text that
    // cannot be read reports nothing missing.
    const Case cases[] = {
        {"automatic selection", withZone(std::nullopt), std::nullopt},
        {"a zone the configuration has", withZone(QStringLiteral("JP")), std::nullopt},
        {"a zone under maintenance", withZone(QStringLiteral("Canada")), QStringLiteral("Canada")},
        {"global mode names Proxy", applySelectorDefaults(encoded(zones), true, QStringLiteral("JP")), std::nullopt},
        {"an empty default",
            encoded(R"({"outbounds":[{"type":"selector","tag":"Proxy","outbounds":["a"],)"
                    R"("default":""},{"type":"direct","tag":"a"}]})"),
            std::nullopt},
        {"a urltest is not a selector",
            encoded(R"({"outbounds":[{"type":"urltest","tag":"u","outbounds":["a"],)"
                    R"("default":"gone"},{"type":"direct","tag":"a"}]})"),
            std::nullopt},
        {"no outbounds", encoded(R"({"route":{}})"), std::nullopt},
        {"not a configuration", QStringLiteral("not base64!"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(missingDefaultOutbound(c.text), c.missing) << c.name;
}

} // namespace
