// Rule-set file names, the header test, the remembered addresses and the
// seeding from the bundled copies.

#include "config_test_support.h"

#include "connection/config/rule_set_files.h"
#include "connection/config/rule_set_seeding.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>

#include <QCoro/QCoroFuture>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quorval;
using config_test::kValidRule;
using config_test::parse;
using config_test::RuleSetWorld;
using testing_support::waitUntil;

// Pins down which addresses yield a file name. A nullopt row means the address gives no name, so
// no path can be built from it.
TEST(RuleSetFileName, TakesTheLastSegmentOnlyWhenItIsASafeName)
{
    struct Case {
        const char* url;
        std::optional<std::string> name;
    };
    // Query and fragment are cut off, and percent escapes are decoded before the name is checked.
    // So "a%2Db.srs" passes as "a-b.srs", while "dir%2Fset.srs" decodes to a name with a slash and
    // is refused. Checking the raw text instead would let separators and ".." through in escaped
    // form.
    const Case cases[] = {
        {"https://rules.example/sets/set-a.srs", "set-a.srs"},
        {"https://rules.example/set_b.v2.srs?raw=true#top", "set_b.v2.srs"},
        {"https://rules.example/a%2Db.srs", "a-b.srs"},
        {"rules/relative.srs", "relative.srs"},
        {"https://rules.example/set-a.srs/", std::nullopt},
        {"https://rules.example/set-a.json", std::nullopt},
        {"https://rules.example/set-a.SRS", std::nullopt},
        {"https://rules.example", std::nullopt},
        {"https://rules.example/dir%2Fset.srs", std::nullopt},
        {"https://rules.example/dir%5Cset.srs", std::nullopt},
        {"https://rules.example/..srs", std::nullopt},
        {"https://rules.example/a..b.srs", std::nullopt},
        {"https://rules.example/%2E%2E%2Fx.srs", std::nullopt},
        {"https://rules.example/c:set.srs", std::nullopt},
        {"https://rules.example/se%00t.srs", std::nullopt},
        {"https://rules.example/se%0At.srs", std::nullopt},
        {"https://rules.example/se%20t.srs", std::nullopt},
        {"https://rules.example/s%C3%A9t.srs", std::nullopt},
        {"https://rules.example/a b.srs", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ruleSetFileName(Json::object({{"url", c.url}})), c.name) << c.url;

    // An address that is not a string, an entry with just a path, and an entry that is not an
    // object all count as having no name; none of them may throw.
    EXPECT_EQ(ruleSetFileName(parse(R"({"url":7})")), std::nullopt);
    EXPECT_EQ(ruleSetFileName(parse(R"({"path":"rules/x.srs"})")), std::nullopt);
    EXPECT_EQ(ruleSetFileName(parse(R"("https://rules.example/x.srs")")), std::nullopt);
}

TEST(RuleSetHeader, NeedsFourBytesBeginningWithSrs)
{
    struct Case {
        QByteArray bytes;
        bool valid;
    };
    // Rows holding a NUL byte pass the length 4 explicitly, because the one-argument constructor
    // stops at the first NUL and would make "SRS\0" a three-byte row.
    const Case cases[] = {
        {QByteArray(), false},
        {QByteArray("SRS"), false},
        {QByteArray("SRS\0", 4), true},
        {QByteArray("SRSx"), true},
        {kValidRule, true},
        {QByteArray("SRX\x01"), false},
        {QByteArray("srs\x01"), false},
        {QByteArray("\x00SRS", 4), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasRuleSetHeader(c.bytes), c.valid) << c.bytes.toHex().toStdString();
}

TEST(RuleSetHeader, FileTestNeverFails)
{
    // Covers the ways a path can fail to be a readable rule set: too short, missing, a folder, or
    // locked. Each must give false rather than an error, since callers use the answer to decide
    // whether a file needs replacing.
    RuleSetWorld world;
    world.writeRule("three.srs", "SRS");
    world.writeRule("four.srs", "SRS\x01");
    QDir(world.rulesDir()).mkdir(QStringLiteral("folder.srs"));
    world.writeRule("locked.srs", kValidRule);
    const QString locked = ruleSetFilePath(world.rulesDir(), "locked.srs");
    // An empty permission set takes read access from the owner too, so opening the file fails for
    // an ordinary user although its content is valid.
    QFile::setPermissions(locked, QFileDevice::Permissions());

    EXPECT_FALSE(isValidRuleSetFile(ruleSetFilePath(world.rulesDir(), "three.srs")));
    EXPECT_TRUE(isValidRuleSetFile(ruleSetFilePath(world.rulesDir(), "four.srs")));
    EXPECT_FALSE(isValidRuleSetFile(ruleSetFilePath(world.rulesDir(), "missing.srs")));
    EXPECT_FALSE(isValidRuleSetFile(ruleSetFilePath(world.rulesDir(), "folder.srs")));
    if (::geteuid() != 0) { // root reads it anyway
        EXPECT_FALSE(isValidRuleSetFile(locked));
    }
    EXPECT_EQ(ruleSetFilePath(QStringLiteral("base"), "x.srs"), QStringLiteral("base") + QDir::separator() + "x.srs");
}

TEST(RuleSetUrlMap, CollectsEveryEntryWithAnAddressInOrder)
{
    const Json config = parse(R"({"route":{"rule_set":[
        {"tag":"a","type":"remote","url":"https://one.example/a.srs"},
        {"tag":"b","type":"local","path":"rules/b.srs","url":"https://one.example/b.srs"},
        "odd",
        {"tag":"c","type":"remote","url":"https://one.example/c.txt"},
        {"tag":"d","type":"remote"},
        {"tag":"a2","type":"remote","url":"https://two.example/a.srs"}]}})");
    // a.srs occurs twice: it keeps its first position but takes the later address, from
    // two.example. The local entry b.srs counts because it has an address; the bare string, the
    // .txt address and the entry without an address are passed over.
    const RuleSetUrls expected {{"a.srs", "https://two.example/a.srs"}, {"b.srs", "https://one.example/b.srs"}};
    EXPECT_EQ(collectRuleSetUrls(config), expected);
    // A rule_set that is not an array, a route that is not an object and a config without a route
    // all give an empty result.
    EXPECT_TRUE(collectRuleSetUrls(parse(R"({"route":{"rule_set":{}}})")).empty());
    EXPECT_TRUE(collectRuleSetUrls(parse(R"({"route":7})")).empty());
    EXPECT_TRUE(collectRuleSetUrls(parse(R"({})")).empty());
}

TEST(RuleSetUrlMap, SavedAndLoadedThroughThePreferencesStore)
{
    RuleSetWorld world;
    EXPECT_TRUE(loadRuleSetUrls().empty());

    // b.srs comes before a.srs on purpose: the stored text must keep the order given, not sort the
    // names.
    const RuleSetUrls urls {{"b.srs", "https://x.example/b.srs"}, {"a.srs", "https://x.example/a.srs"}};
    saveRuleSetUrls(urls);
    EXPECT_EQ(world.store().getString(rule_set_keys::urlsJson).value(),
        QStringLiteral(R"({"b.srs":"https://x.example/b.srs","a.srs":"https://x.example/a.srs"})"));
    EXPECT_EQ(loadRuleSetUrls(), urls);

    saveRuleSetUrls({}); // leaves the stored copy alone
    EXPECT_EQ(loadRuleSetUrls(), urls);

    struct Case {
        QString stored;
        RuleSetUrls loaded;
    };
    // These rows are written straight into the store, past saveRuleSetUrls, so loading has to
    // filter by itself. In the fourth row the empty name, the empty address and the number are
    // dropped one by one while a.srs survives; a bad entry must not cost the good ones.
    const Case cases[] = {
        {QString(), {}},
        {QStringLiteral("not json"), {}},
        {QStringLiteral(R"(["a.srs"])"), {}},
        {QStringLiteral(R"({"a.srs":"https://x.example/a.srs","":"https://x.example/e.srs","b.srs":"","c.srs":3})"),
            {{"a.srs", "https://x.example/a.srs"}}},
        // Stored names become paths: only names ruleSetFileName could give.
        {QStringLiteral(
             R"({"../../escape.srs":"https://x.example/e.srs","sub/x.srs":"https://x.example/x.srs","ok.srs":"https://x.example/o"})"),
            {{"ok.srs", "https://x.example/o"}}},
    };
    for (const Case& c : cases) {
        world.store().setString(rule_set_keys::urlsJson, c.stored);
        EXPECT_EQ(loadRuleSetUrls(), c.loaded) << c.stored.toStdString();
    }
    // A number stored under the same key is treated like no value.
    world.store().setInt(rule_set_keys::urlsJson, 5);
    EXPECT_TRUE(loadRuleSetUrls().empty());

    // Without a store, saving does nothing and loading gives an empty map; neither may fail.
    world.setStoreAvailable(false);
    saveRuleSetUrls(urls);
    EXPECT_TRUE(loadRuleSetUrls().empty());
}

TEST(RuleSetSeeding, PlacesSeedCopiesWhereTheFolderLacksAValidFile)
{
    RuleSetWorld world;
    const QByteArray seed("SRS\x01seed");
    world.writeAsset("missing.srs", seed);
    world.writeAsset("broken.srs", seed);
    world.writeAsset("valid.srs", seed);
    world.writeAsset("empty.srs", QByteArray());
    world.writeRule("broken.srs", "JSON");
    world.writeRule("valid.srs", kValidRule);

    // Five names cover the outcomes: a missing or invalid file is filled from its seed copy, a
    // valid one is kept, and an empty or absent seed copy places nothing, so no invalid file is
    // created.
    seedRuleSets(
        world.rulesDir(), {"missing.srs", "broken.srs", "valid.srs", "empty.srs", "noasset.srs"}, world.assetsDir());

    EXPECT_EQ(world.readRule("missing.srs"), seed);
    EXPECT_EQ(world.readRule("broken.srs"), seed);
    EXPECT_EQ(world.readRule("valid.srs"), kValidRule);
    EXPECT_EQ(world.readRule("empty.srs"), std::nullopt);
    EXPECT_EQ(world.readRule("noasset.srs"), std::nullopt);
    // The sibling was renamed over the file, not left behind.
    EXPECT_EQ(QDir(world.rulesDir()).entryList({QStringLiteral("*.seed")}, QDir::Files), QStringList());
}

TEST(RuleSetSeeding, AStaleSiblingIsOverwrittenAndAFailedWriteLeavesTheFile)
{
    RuleSetWorld world;
    const QString path = ruleSetFilePath(world.rulesDir(), "x.srs");
    {
        QFile stale(path + ".seed");
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("a much longer stale half-written copy");
    }
    // The new bytes go to the sibling, path plus suffix, which is then renamed over the path. The
    // old sibling is longer than the seven new bytes, so if it were not emptied first its tail
    // would end up in x.srs.
    EXPECT_TRUE(replaceFileAtomically(path, "SRS\x01new", QStringLiteral(".seed")));
    EXPECT_EQ(world.readRule("x.srs"), QByteArray("SRS\x01new"));
    EXPECT_FALSE(QFile::exists(path + ".seed"));

    // A sibling that cannot be written: the file stays as it was.
    QDir(world.rulesDir()).mkdir(QStringLiteral("x.srs.new"));
    // A folder already stands at x.srs.new, so no file can be opened there. The call must report
    // false before x.srs is touched.
    EXPECT_FALSE(replaceFileAtomically(path, "SRS\x01other", QStringLiteral(".new")));
    EXPECT_EQ(world.readRule("x.srs"), QByteArray("SRS\x01new"));

    // A sibling planted as a link is replaced, not written through.
    QTemporaryDir elsewhere;
    // The target lies outside the rules folder, so its content shows whether a write followed the
    // link.
    const QString victim = QDir(elsewhere.path()).filePath(QStringLiteral("victim"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the victim's own bytes");
    }
    ASSERT_TRUE(QFile::link(victim, path + ".tmp"));
    EXPECT_TRUE(replaceFileAtomically(path, "SRS\x01linked", QStringLiteral(".tmp")));
    EXPECT_EQ(world.readRule("x.srs"), QByteArray("SRS\x01linked"));
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the victim's own bytes");
}

TEST(RuleSetSeeding, BundledSeedCopiesAreValidRuleSets)
{
    for (const char* name : {"geoip-cn.srs", "geosite-cn.srs"}) {
        // The ":/" path reads the copy built into the program as a Qt resource, so a bundled file
        // that is absent or lacks the header fails here.
        QFile asset(QStringLiteral(":/assets/rules/") + QLatin1String(name));
        ASSERT_TRUE(asset.open(QIODevice::ReadOnly)) << name;
        EXPECT_TRUE(hasRuleSetHeader(asset.readAll())) << name;
    }
}

TEST(RuleSetSeeding, CallersDuringAPreparationShareIt)
{
    RuleSetWorld world;
    // A seed copy that is a pipe holds the first preparation open until the
    // test writes to it.
    const QString pipe = world.assetsDir() + QStringLiteral("/slow.srs");
    // Opening a pipe for reading blocks until a writer opens it. The preparation therefore has to
    // run off the calling thread, or the first prepareRuleSets call below would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    world.writeAsset("other.srs", "SRS\x01other");

    QFuture<void> first = prepareRuleSets(world.rulesDir(), {"slow.srs"});
    // Made while the first preparation is still blocked, so it joins that one and its own list of
    // names is not used.
    QFuture<void> second = prepareRuleSets(world.rulesDir(), {"other.srs"});
    EXPECT_FALSE(first.isFinished());
    {
        // The scope matters: closing the writer at its end gives the reader end-of-file, without
        // which the preparation could go on waiting for more bytes.
        QFile writer(pipe);
        ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
        writer.write("SRS\x01slow");
    }
    ASSERT_TRUE(waitUntil([&] { return first.isFinished() && second.isFinished(); }));
    EXPECT_EQ(world.readRule("slow.srs"), QByteArray("SRS\x01slow"));
    // The second caller got the first preparation: its name was not added.
    EXPECT_EQ(world.readRule("other.srs"), std::nullopt);

    // Once it is over, the next caller starts a new one.
    QFuture<void> third = prepareRuleSets(world.rulesDir(), {"other.srs"});
    ASSERT_TRUE(waitUntil([&] { return third.isFinished(); }));
    EXPECT_EQ(world.readRule("other.srs"), QByteArray("SRS\x01other"));
}
