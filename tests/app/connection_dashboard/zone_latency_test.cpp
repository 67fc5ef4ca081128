// The latency test's order, hosts, measurement and badge; the country
// helpers over the territory tables; the zone list's rows and selection.

#include "api/build_settings.h"
#include "connection/dashboard/country_helper.h"
#include "connection/dashboard/dashboard_screen.h"
#include "connection/dashboard/server_latency.h"
#include "connection/dashboard/zone_list.h"
#include "connection/probes/probe_scheduler.h"
#include "fake_dashboard_services.h"
#include "support/list_view_checks.h"
#include "support/test_support.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using dashboard_testing::FakeDashboard;
using quorval::CountryHelper;
using quorval::DashboardScreen;
using quorval::LatencyBadgeKind;
using quorval::LatencyBadgeLook;
using quorval::LatencyTestProgress;
using quorval::ServerLatency;
using quorval::ZoneList;

namespace {

// Checks how servers are ordered, measured and summed up in a badge, how country names are looked
// up, and how the zone list turns a provider's servers into rows and selections. Plain lookups run
// through tables of cases. Measurements make real TCP connections to a loopback listener, so their
// tests run the event loop until results arrive. The zone list tests edit the fake provider, emit
// its change signal where the rows must follow, and read the list back. The probe scheduler, the
// test port and the build settings are shared by the whole process, so whoever touches them
// restores them.
QVariantMap server(const QString& country, const QString& zone = {}, const QString& addr = {})
{
    QVariantMap map;
    if (!country.isNull())
        map.insert("country", country);
    if (!zone.isNull())
        map.insert("zone", zone);
    if (!addr.isNull())
        map.insert("addr", addr);
    return map;
}

// Joins country and address into one tag, so country "A" with address "1" reads "A1". A server
// without a country leaves just its address, which keeps the nameless group visible in the
// expected lists.
QStringList countriesOf(const QVariantList& servers)
{
    QStringList countries;
    for (const QVariant& entry : servers)
        countries << entry.toMap().value("country").toString() + entry.toMap().value("addr").toString();
    return countries;
}

TEST(ServerLatencyTest, ServersAreInterleavedByCountry)
{
    struct Case {
        QStringList countries;
        QStringList expected;
    };
    // Countries take turns in the order of their first appearance, and servers keep their order
    // within a country. In the first case the rounds are A1 B1 C1, then A2 B2, then A3; a country
    // that has run out is passed over.
    const Case cases[] = {
        {{"A1", "A2", "B1", "C1", "A3", "B2"}, {"A1", "B1", "C1", "A2", "B2", "A3"}},
        {{"A1", "A2", "A3"}, {"A1", "A2", "A3"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        QVariantList servers;
        // The tag's first letter becomes the country and the rest the address, the reverse of what
        // countriesOf joins.
        for (const QString& tagged : c.countries)
            servers << server(tagged.left(1), {}, tagged.mid(1));
        QStringList expected;
        for (const QString& tagged : c.expected)
            expected << tagged;
        EXPECT_EQ(countriesOf(ServerLatency::groupByCountry(servers)), expected) << c.countries.join(",").toStdString();
    }
    // An absent country is a group of its own.
    const QVariantList mixed {server({}, {}, "1"), server("B", {}, "1"), server({}, {}, "2")};
    // The nameless group appears first, so it opens both rounds: "1", then B1, then "2".
    EXPECT_EQ(countriesOf(ServerLatency::groupByCountry(mixed)), (QStringList {"1", "B1", "2"}));
}

TEST(ServerLatencyTest, TheHostIsTheZoneUnderTheDomainElseTheAddress)
{
    const QString domain = ServerLatency::zoneDomain();
    // The zone wins over the address when both are there, and is lowercased to form the host name.
    EXPECT_EQ(ServerLatency::serverHost(server("DE", "DE-Fra1", "10.0.0.1")), "de-fra1." + domain);
    // An empty zone counts as none, so the address is used; with neither, the host is an empty
    // string.
    EXPECT_EQ(ServerLatency::serverHost(server("DE", "", "10.0.0.1")), "10.0.0.1");
    EXPECT_EQ(ServerLatency::serverHost(server("DE")), "");
    EXPECT_EQ(ServerLatency::probeKey("a.example"), "tcp|a.example|443");

    // The domain is the build's setting.
    quorval::BuildSettings settings = quorval::BuildSettings::current();
    // Changes a copy of the current settings, so the override differs from them in the domain
    // alone.
    settings.zoneDomain = QStringLiteral("zones.quorval.test");
    quorval::BuildSettings::overrideForTesting(settings);
    EXPECT_EQ(ServerLatency::serverHost(server("JP", "JP1")), "jp1.zones.quorval.test");
    // The override holds for the whole process. It is undone before the last check, which proves
    // that the old domain is back for later tests.
    quorval::BuildSettings::restoreForTesting();
    EXPECT_EQ(ServerLatency::zoneDomain(), domain);
}

TEST(ServerLatencyTest, TheBadgeFollowsTheBestTime)
{
    struct Case {
        std::optional<LatencyTestProgress> progress;
        LatencyBadgeKind kind;
        QString text;
    };
    // The progress holds the total, the number done and the best time. Without a time the badge
    // waits until done reaches total, and then says unreachable; with a time it shows it at once,
    // even at 1 of 3. The text is a tenth of the measured value, rounded down: 234 gives "23 ms".
    // The kind is chosen from the undivided value, so 2000 is good and 2001 slow although both
    // read "200 ms".
    const Case cases[] = {
        {std::nullopt, LatencyBadgeKind::waiting, ""},
        {LatencyTestProgress {3, 2, std::nullopt}, LatencyBadgeKind::waiting, ""},
        {LatencyTestProgress {3, 3, std::nullopt}, LatencyBadgeKind::unreachable, ""},
        {LatencyTestProgress {3, 1, 234}, LatencyBadgeKind::good, "23 ms"},
        {LatencyTestProgress {3, 3, 2000}, LatencyBadgeKind::good, "200 ms"},
        {LatencyTestProgress {3, 3, 2001}, LatencyBadgeKind::slow, "200 ms"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LatencyBadgeLook::kindFor(c.progress), c.kind);
        EXPECT_EQ(LatencyBadgeLook::textFor(c.progress), c.text);
    }
}

// Gives the latency code a real listener to connect to. The scheduler is reset before and after a
// test, so neither queued work nor earlier results pass from one test to the next.
class LoopbackLatencyTest : public ::testing::Test {
public:
    QTcpServer listener;
    void SetUp() override
    {
        quorval::ProbeScheduler::resetInstanceForTesting();
        // Without a port argument the system picks a free one, so it has to be read back and
        // handed to ServerLatency.
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
        ServerLatency::setPortForTesting(listener.serverPort());
    }
    void TearDown() override
    {
        // The port is a static override; left set, later tests would probe a listener that is
        // gone.
        ServerLatency::setPortForTesting(std::nullopt);
        quorval::ProbeScheduler::resetInstanceForTesting();
    }
};

TEST_F(LoopbackLatencyTest, EveryServerGetsAResultAndOnlyListenersATime)
{
    auto batch = std::make_shared<quorval::ProbeBatch>();
    // Just DE has a host to connect to. US has no address and JP an empty one, yet both must still
    // be reported, with a null time, or a progress count would never reach its total.
    QVariantList servers {server("DE", {}, "127.0.0.1"), server("US"), server("JP", {}, "")};
    QStringList results;
    ASSERT_TRUE(testing_support::runTask(
        ServerLatency::pingAll(servers, batch, [&](const QVariantMap& entry, std::optional<int> ms) {
            results << entry.value("country").toString() + (ms ? "+" : "-");
        })));
    // Results come in the order the probes end, which is not fixed, so they are sorted before the
    // comparison.
    results.sort();
    EXPECT_EQ(results, (QStringList {"DE+", "JP-", "US-"}));
}

TEST_F(LoopbackLatencyTest, ACancelledBatchReportsNothing)
{
    auto batch = std::make_shared<quorval::ProbeBatch>();
    int results = 0;
    auto pinging = ServerLatency::pingAll(
        {server("DE", {}, "127.0.0.1")}, batch, [&](const QVariantMap&, std::optional<int>) { ++results; });
    // The batch is cancelled before runTask lets the event loop wait for an answer. The task must
    // still end by itself; the callback simply is not called.
    batch->cancel();
    ASSERT_TRUE(testing_support::runTask(std::move(pinging)));
    EXPECT_EQ(results, 0);
}

TEST_F(LoopbackLatencyTest, TheDashboardTestRunsOnceAndARefreshStartsANewOne)
{
    FakeDashboard fakes;
    fakes.api->serverList = {server("DE", {}, "127.0.0.1"), server("US", {}, "127.0.0.1")};
    DashboardScreen::Dependencies dependencies;
    dependencies.clock = fakes.clock;
    // The services are fetched through a call that captures the fakes by reference, so the fakes
    // are declared before the screen and outlive it.
    dependencies.services = [&] { return fakes.services(); };
    dependencies.followLifecycle = false;
    DashboardScreen screen(dependencies);
    screen.onFirstFrame();
    // The progress exists as soon as the first frame is handled, with its total known before a
    // single probe has answered.
    ASSERT_TRUE(screen.latencyProgress());
    EXPECT_EQ(screen.latencyProgress()->total, 2);
    ASSERT_TRUE(testing_support::waitUntil([&] { return screen.latencyProgress()->done == 2; }));
    EXPECT_TRUE(screen.latencyProgress()->bestMs);
    EXPECT_EQ(fakes.api->serverLoads, 1);

    // An unforced run after the first one finishes without loading the servers again, which the
    // unchanged load count shows.
    ASSERT_TRUE(testing_support::runTask(screen.latencyTest().runLatencyTest(false)));
    EXPECT_EQ(fakes.api->serverLoads, 1);

    // A refresh with an emptied list: nothing to wait for, so the badge
    // says that no server answered.
    fakes.api->serversAfterLoad = QVariantList {};
    ASSERT_TRUE(testing_support::runTask(screen.refresh()));
    ASSERT_TRUE(screen.latencyProgress());
    // With a total of 0, done has already reached it and there is no best time, the same rule that
    // gives unreachable for 3 of 3.
    EXPECT_EQ(screen.latencyProgress()->total, 0);
    EXPECT_EQ(LatencyBadgeLook::kindFor(screen.latencyProgress()), LatencyBadgeKind::unreachable);
    EXPECT_TRUE(screen.latencyTest().latencyTestStarted());
    EXPECT_EQ(fakes.api->fetchNows, 1);
    EXPECT_EQ(fakes.api->refreshes, 1);
}

// No server list to measure (the backend out of reach from the first
// start): the badge stops waiting once the load has ended, and waits again
// only while a refresh loads anew.
TEST_F(LoopbackLatencyTest, WithoutServersTheBadgeShowsNoAnswerUntilARefreshLoadsAgain)
{
    FakeDashboard fakes;
    DashboardScreen::Dependencies dependencies;
    dependencies.clock = fakes.clock;
    dependencies.services = [&] { return fakes.services(); };
    dependencies.followLifecycle = false;
    DashboardScreen screen(dependencies);
    // Holds the server load open, so the badge can be read before the load has ended. It must be
    // in place before the first frame, which starts the load.
    fakes.api->serversGate = quorval::Deferred<bool>();
    screen.onFirstFrame();
    EXPECT_EQ(LatencyBadgeLook::kindFor(screen.latencyProgress()), LatencyBadgeKind::waiting);
    fakes.api->serversGate->resolve(true);
    // The load ended with no servers: the progress now has a value, and that is what turns waiting
    // into unreachable.
    ASSERT_TRUE(testing_support::waitUntil([&] { return screen.latencyProgress().has_value(); }));
    EXPECT_EQ(LatencyBadgeLook::kindFor(screen.latencyProgress()), LatencyBadgeKind::unreachable);
    EXPECT_EQ(LatencyBadgeLook::textFor(screen.latencyProgress()), "");

    // Until the refresh's own loads have ended the badge stays as it is;
    // the test's load then shows the spinner until it ends, and then the
    // servers it brought.
    fakes.api->serversGate.reset();
    // A second gate stops the refresh in its own loads, ahead of the latency test's load, so the
    // two phases can be checked apart.
    fakes.api->refreshGate = quorval::Deferred<bool>();
    auto refreshing = screen.refresh();
    ASSERT_TRUE(testing_support::waitUntil([&] { return fakes.api->refreshes == 1; }));
    EXPECT_EQ(LatencyBadgeLook::kindFor(screen.latencyProgress()), LatencyBadgeKind::unreachable);
    // Both the new gate and the list to deliver are set before the refresh goes on; otherwise the
    // test's load could run through before its spinner is seen.
    fakes.api->serversGate = quorval::Deferred<bool>();
    fakes.api->serversAfterLoad = QVariantList {server("DE", {}, "127.0.0.1")};
    fakes.api->refreshGate->resolve(true);
    // The progress is emptied rather than set to zero of zero, since the latter would read as
    // unreachable.
    ASSERT_TRUE(testing_support::waitUntil([&] { return !screen.latencyProgress(); }));
    EXPECT_EQ(LatencyBadgeLook::kindFor(screen.latencyProgress()), LatencyBadgeKind::waiting);
    fakes.api->serversGate->resolve(true);
    ASSERT_TRUE(testing_support::runTask(std::move(refreshing)));
    // The refresh may end before the probe has answered, so the result is awaited separately.
    ASSERT_TRUE(testing_support::waitUntil([&] { return screen.latencyProgress()->done == 1; }));
    EXPECT_EQ(LatencyBadgeLook::kindFor(screen.latencyProgress()), LatencyBadgeKind::good);
}

TEST(CountryHelperTest, NamesAndCodesGiveIsoCodesAndFlags)
{
    struct Case {
        const char* name;
        const char* code;
    };
    // Case and outer spaces do not matter, and both codes and names are accepted. "UK" is an alias
    // that becomes GB. A name found nowhere is returned in capitals, so the caller still gets a
    // non-empty key.
    const Case cases[] = {
        {"UK", "GB"},
        {"  uk ", "GB"},
        {"united kingdom", "GB"},
        {"Great Britain", "GB"},
        {"hong kong", "HK"},
        {"Hong Kong SAR China", "HK"},
        {"jp", "JP"},
        {"Atlantis", "ATLANTIS"},
        {"Türkiye", "TR"},
        {"Myanmar (Burma)", "MM"},
        {"Åland Islands", "AX"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountryHelper::toIsoCode(c.name), c.code) << c.name;
    EXPECT_EQ(CountryHelper::countryTableSize(), 256u);
    EXPECT_EQ(CountryHelper::countryCodeCount(), 249u);
    // A flag is a pair of regional indicator letters, here D and E. The input goes through the
    // same normalising, so " uk" gives the letters G and B.
    EXPECT_EQ(CountryHelper::flagEmoji("DE"), QString::fromUtf16(u"\U0001F1E9\U0001F1EA"));
    EXPECT_EQ(CountryHelper::flagEmoji(" uk"), QString::fromUtf16(u"\U0001F1EC\U0001F1E7"));
    // Without a known country, the empty string included, the flag is the plain white one.
    EXPECT_EQ(CountryHelper::flagEmoji("Atlantis"), QString::fromUtf16(u"\U0001F3F3\uFE0F"));
    EXPECT_EQ(CountryHelper::flagEmoji(""), QString::fromUtf16(u"\U0001F3F3\uFE0F"));
}

TEST(CountryHelperTest, NamesComeFromTheTableTheLocaleTagChooses)
{
    struct Case {
        const char* name;
        const char* tag;
        QString expected;
    };
    // The name is resolved to its country first, so "jp" with a German tag gives the German name.
    // A language without a table, such as nl, falls back to English, and an unknown name comes
    // back as it was. For Chinese, Hans, CN, SG and MY choose simplified script; TW, HK and a bare
    // zh choose traditional. Hyphen and underscore both separate the parts.
    const Case cases[] = {
        {"Japan", "en", "Japan"},
        {"jp", "de-DE", "Japan"},
        {"Germany", "fr", "Allemagne"},
        {"UK", "pt-BR", "Reino Unido"},
        {"Germany", "nl", "Germany"},
        {"Atlantis", "de", "Atlantis"},
        {"Japan", "zh-Hans-CN", QString::fromUtf8("日本")},
        {"Russia", "zh_CN", QString::fromUtf8("俄罗斯")},
        {"Russia", "zh-SG", QString::fromUtf8("俄罗斯")},
        {"Russia", "zh-MY", QString::fromUtf8("俄罗斯")},
        {"Russia", "zh-TW", QString::fromUtf8("俄羅斯")},
        {"Russia", "zh-HK", QString::fromUtf8("俄羅斯")},
        {"Russia", "zh", QString::fromUtf8("俄羅斯")},
        {"Hong Kong", "en", "Hong Kong"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountryHelper::localizedCountryName(c.name, c.tag), c.expected) << c.name << " " << c.tag;
    EXPECT_EQ(CountryHelper::primaryLanguage(" PT_br "), "pt");
    // The tag keeps the script as well as the region, because the choice of the Chinese table
    // depends on them.
    EXPECT_EQ(CountryHelper::localeTag(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China)),
        "zh-Hans-CN");
}

// Attaches a list to the fake provider and records what it asks for: closing, the usage
// explanation, and rebuilds. The callback stores the options and finishes at once, so a selection
// can be checked without a tunnel.
class ZoneListTest : public ::testing::Test {
public:
    FakeDashboard fakes;
    ZoneList zones;
    std::vector<DashboardScreen::RebuildOptions> changes;
    int closes = 0;
    int usageInfos = 0;

    void SetUp() override
    {
        quorval::ProbeScheduler::resetInstanceForTesting();
        // Seven servers give four zones: Germany appears twice, and the empty and the absent
        // country are dropped.
        fakes.api->serverList = {server("Japan"), server("Germany"), server("jp"), server(""), server({}),
            server("Germany"), server("Atlantis")};
        QObject::connect(&zones, &ZoneList::closeRequested, [this] { ++closes; });
        QObject::connect(&zones, &ZoneList::usageInfoRequested, [this] { ++usageInfos; });
        zones.attach(fakes.api, [this](DashboardScreen::RebuildOptions options) -> QCoro::Task<> {
            changes.push_back(options);
            co_return;
        });
    }
    void TearDown() override { quorval::ProbeScheduler::resetInstanceForTesting(); }

    // A zone that is not listed gives an empty map, whose values read as empty strings, zero or
    // false.
    QVariantMap row(const QString& zone) const
    {
        for (const QVariant& entry : zones.zones()) {
            if (entry.toMap().value("zone") == zone)
                return entry.toMap();
        }
        return {};
    }
};

TEST_F(ZoneListTest, ZonesAreTheCountriesAsSentOrderedByTheirNames)
{
    // "jp" and "Japan" are two zones with one name; blanks are no zone.
    EXPECT_EQ(zones.zoneOrder(), (QStringList {"Atlantis", "Germany", "Japan", "jp"}));
    // The provider's offset of 50 is added to the two German servers.
    EXPECT_EQ(row("Germany").value("count").toLongLong(), 52);
    EXPECT_EQ(row("Atlantis").value("flag").toString(), QString::fromUtf16(u"\U0001F3F3\uFE0F"));
    EXPECT_EQ(row("Atlantis").value("name").toString(), "Atlantis");
    // No change signal is sent here: zones() works out the counts from the provider when asked.
    // "Japan" then counts 1, as "jp" is kept apart.
    fakes.api->offset = 0;
    EXPECT_EQ(row("Japan").value("count").toLongLong(), 1);
    zones.setLocaleTag("de");
    EXPECT_EQ(row("Germany").value("name").toString(), "Deutschland");
}

TEST_F(ZoneListTest, SelectingAZoneSetsTheNameFirstClosesAndRestarts)
{
    zones.selectZone("Germany");
    // The order of the two calls is part of the contract: the name is set before the node is
    // selected.
    EXPECT_EQ(fakes.api->selectionCalls, (QStringList {"setName:Germany", "selectNode:Germany"}));
    EXPECT_EQ(closes, 1);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].zone, "Germany");
    EXPECT_TRUE(changes[0].restart);
    EXPECT_FALSE(changes[0].forceFetch);
    EXPECT_FALSE(changes[0].zoneFromSettings);
    EXPECT_TRUE(row("Germany").value("selected").toBool());

    // The same zone again still closes and restarts.
    zones.selectZone("Germany");
    EXPECT_EQ(changes.size(), 2u);

    fakes.api->selectionCalls.clear();
    zones.selectSmart();
    // Smart selection goes the other way round, node first and name second, and its rebuild
    // carries no zone.
    EXPECT_EQ(fakes.api->selectionCalls, (QStringList {"selectNode:Smart", "setName:Auto"}));
    EXPECT_FALSE(changes.back().zone);
    EXPECT_TRUE(zones.isAutoNode());
}

TEST_F(ZoneListTest, ALockedZoneExplainsTheLimitAndChangesNothing)
{
    fakes.api->blocked = {"Japan"};
    EXPECT_TRUE(row("Japan").value("locked").toBool());
    // The lock is checked before anything else is done, so the picker stays open and neither the
    // provider nor the tunnel is touched.
    zones.selectZone("Japan");
    EXPECT_EQ(usageInfos, 1);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(fakes.api->selectionCalls.isEmpty());
}

// A zone can carry the tunnel while one of its servers is in service; one
// without any cannot be picked, and the row says why.
TEST_F(ZoneListTest, AZoneWithoutAServerInServiceIsUnavailableAndTakesNoPick)
{
    const auto with = [](const char* zone, const char* status) {
        return QVariantMap {{QStringLiteral("country"), QString::fromLatin1(zone)},
            {QStringLiteral("status"), QString::fromLatin1(status)}};
    };
    // One server in service is enough for a zone, as Japan shows. Canada's servers are all under
    // maintenance, so that is its reason; Chile mixes offline with maintenance and gets the
    // general one. An empty or absent status counts as in service, and " Active " is matched
    // without regard to case and outer spaces.
    fakes.api->serverList = {with("Canada", "maintenance"), with("Chile", "offline"), with("Chile", "maintenance"),
        with("Japan", "maintenance"), with("Japan", "active"), with("Peru", ""), with("Spain", " Active "),
        QVariantMap {{QStringLiteral("country"), QStringLiteral("Italy")}}};
    Q_EMIT fakes.api->changed();
    struct Case {
        const char* zone;
        const char* reason;
    };
    const Case cases[] = {
        {"Canada", "maintenance"}, {"Chile", "unavailable"}, {"Japan", ""}, {"Peru", ""}, {"Spain", ""}, {"Italy", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(row(QString::fromLatin1(c.zone)).value("unavailable").toString(), QLatin1String(c.reason)) << c.zone;

    zones.selectZone("Canada");
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(fakes.api->selectionCalls.isEmpty());
    zones.selectZone("Japan");
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(ZoneListTest, TheSelectedIndexIsTheChosenZonesPlaceInTheList)
{
    EXPECT_EQ(zones.selectedIndex(), -1);
    zones.selectZone("Japan");
    // The index counts zones, with Atlantis 0, Germany 1 and Japan 2. Smart Selection is not among
    // them and gives -1, though it takes row 0 in the row model.
    EXPECT_EQ(zones.selectedIndex(), 2);
    zones.selectSmart();
    EXPECT_EQ(zones.selectedIndex(), -1);
}

TEST_F(ZoneListTest, ProbingRunsOncePerPickerAndStopsWithIt)
{
    zones.startProbing();
    EXPECT_TRUE(zones.probingStarted());
    ASSERT_TRUE(zones.zoneLatency("Germany"));
    EXPECT_EQ(zones.zoneLatency("Germany")->total, 2);
    // Servers without a host: null results at once.
    ASSERT_TRUE(testing_support::waitUntil([&] { return zones.zoneLatency("Germany")->done == 2; }));
    EXPECT_EQ(LatencyBadgeLook::kindFor(zones.zoneLatency("Germany")), LatencyBadgeKind::unreachable);
    // Blank countries are no zone, so nothing is measured under an empty name.
    EXPECT_FALSE(zones.zoneLatency(""));
    zones.dispose();
    // A second list on the same provider starts probing again: having run once is a state of the
    // list, not of the process.
    ZoneList again;
    again.attach(fakes.api, {});
    again.startProbing();
    EXPECT_TRUE(again.probingStarted());
}

// The background refresh started at the picker's opening answers while it
// is open.
TEST_F(ZoneListTest, ServersARefreshBringsWhileThePickerIsOpenShowAndAreMeasured)
{
    zones.startProbing();
    // The first pass must be over, so that the totals checked later come from the change alone.
    ASSERT_TRUE(testing_support::waitUntil([&] { return zones.zoneLatency("Germany")->done == 2; }));

    fakes.api->serverList.append(server("France"));
    fakes.api->serverList.append(server("Germany"));
    Q_EMIT fakes.api->changed();

    EXPECT_EQ(zones.zoneOrder(), (QStringList {"Atlantis", "France", "Germany", "Japan", "jp"}));
    // Three servers now, plus the offset of 50.
    EXPECT_EQ(row("Germany").value("count").toLongLong(), 53);
    ASSERT_TRUE(zones.zoneLatency("France"));
    EXPECT_EQ(zones.zoneLatency("France")->total, 1);
    // The new server is added to the two already measured instead of starting the zone's count
    // afresh.
    EXPECT_EQ(zones.zoneLatency("Germany")->total, 3);
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return zones.zoneLatency("France")->done == 1 && zones.zoneLatency("Germany")->done == 3; }));
    // Measured once: a change that brings nothing new measures nothing more.
    Q_EMIT fakes.api->changed();
    // The total is read right after the signal; a repeated measurement would have raised it.
    EXPECT_EQ(zones.zoneLatency("Germany")->total, 3);
}

// The picker's rows tell the list only what a change touched: Smart
// Selection first, then Atlantis, Germany, Japan and jp.
TEST_F(ZoneListTest, TheRowsTellTheListOnlyWhatChanged)
{
    struct Case {
        const char* name;
        std::function<void(ZoneList&)> step;
        std::vector<std::string> told;
    };
    // A copy of the fixture's list, from which the cases start again whatever an earlier step did
    // to it.
    const QVariantList servers = fakes.api->serverList;
    const auto serversChange = [this](std::function<void(QVariantList&)> change) {
        return [this, change](ZoneList&) {
            change(fakes.api->serverList);
            Q_EMIT fakes.api->changed();
        };
    };
    // Rows are 0 Smart Selection, 1 Atlantis, 2 Germany, 3 Japan, 4 jp. France sorts before
    // Germany and goes in at 2. The last server sent is Atlantis, so removing it takes out row 1.
    // The offset is part of each zone's count and changes rows 1 to 4, but not Smart Selection. In
    // German just Germany gets another name, as Japan is spelled alike in both languages.
    const Case cases[] = {
        {"a provider change that touches no zone", serversChange([](QVariantList&) {}), {}},
        {"a zone under maintenance", serversChange([](QVariantList& list) {
             list[0] = QVariantMap {{"country", "Japan"}, {"status", "maintenance"}};
         }),
            {"change 3-3"}},
        {"a new zone", serversChange([](QVariantList& list) { list.append(server("France")); }), {"insert 2-2"}},
        {"a zone gone", serversChange([](QVariantList& list) { list.removeLast(); }), {"remove 1-1"}},
        {"the server count",
            [this](ZoneList&) {
                fakes.api->offset = 0;
                Q_EMIT fakes.api->changed();
            },
            {"change 1-4"}},
        {"a zone chosen", [](ZoneList& list) { list.selectZone("Japan"); }, {"change 3-3"}},
        {"another language", [](ZoneList& list) { list.setLocaleTag("de"); }, {"change 2-2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The steps change the provider's servers, offset and selection, so all three are set back
        // before a new list is attached.
        fakes.api->serverList = servers;
        fakes.api->offset = 50;
        fakes.api->autoNode = true;
        ZoneList list;
        // Qt's tester checks the model's signals and indexes throughout and aborts the run at the
        // first breach.
        QAbstractItemModelTester tester(list.rowModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // No rebuild callback is given, which the case that chooses a zone also has to cope with.
        list.attach(fakes.api, {});
        ASSERT_EQ(list.rowModel()->rowCount(), 5);
        EXPECT_TRUE(list.rowModel()->get(0).value("smart").toBool());
        // Created after attaching, so the first filling of the model is not among the recorded
        // changes.
        testing_support::ModelAnnouncements announcements(list.rowModel());
        c.step(list);
        EXPECT_EQ(announcements.seen, c.told);
        QVariantList expected = list.zones();
        expected.prepend(QVariantMap {{"smart", true}});
        // Small announcements are worth nothing if the data is stale, so the rows must also equal
        // a freshly built zone list with Smart Selection in front.
        EXPECT_EQ(list.rowModel()->rows(), expected);
    }
}

// With a null provider there is not even a Smart Selection row, and selecting or probing does
// nothing.
TEST(ZoneListMissingTest, WithoutAProviderTheListIsEmpty)
{
    ZoneList zones;
    zones.attach(nullptr, {});
    EXPECT_TRUE(zones.zones().isEmpty());
    EXPECT_EQ(zones.rowModel()->rowCount(), 0);
    zones.selectZone("Germany");
    zones.startProbing();
    EXPECT_FALSE(zones.probingStarted());
}

} // namespace
