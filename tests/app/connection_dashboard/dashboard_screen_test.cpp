// What the dashboard's view shows and the screen's own actions, over
// scripted providers and a clock moved by hand.

#include "dashboard_screen_fixture.h"

#include "api/failure_texts.h"
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using quorval::DashboardScreen;

namespace {

// Checks the texts, flags and layout numbers the screen state offers to a view, along with its
// copy, refresh and log-section actions. A test sets the fakes first, builds the screen with the
// fixture, then changes the tunnel or calls an action and reads the state back. Expected messages
// are compared as whole lists, so an extra one fails too.
class DashboardScreenTest : public dashboard_testing::DashboardScreenFixture { };

// ---- what the view shows ----

TEST_F(DashboardScreenTest, TheStatusCardAndTheButtonFollowStatusLoadingAndBusy)
{
    // At rest the line names the action and the label names the state: STOPPED gives the line
    // Connect beside the label Disconnected. While something is in progress, all three texts agree
    // and the button is disabled.
    struct Case {
        QString status;
        bool loading;
        QString headline;
        QString line;
        QString label;
        bool enabled;
    };
    const Case cases[] = {
        {"STOPPED", false, "Disconnected", "Connect", "Disconnected", true},
        {"INVALID", true, "Connecting...", "Connecting...", "Connecting...", false},
        {"STARTING", false, "Connecting...", "Connecting...", "Connecting...", false},
        {"STARTED", false, "Connected", "Disconnect", "Connected", true},
        {"STARTED", true, "Disconnecting...", "Disconnecting...", "Disconnecting...", false},
        {"STOPPING", false, "Disconnecting...", "Disconnecting...", "Disconnecting...", false},
    };
    make();
    // One screen serves all the rows, so each row also checks that the texts follow a tunnel that
    // changed after the screen was built.
    for (const Case& c : cases) {
        fakes.tunnel->set(c.status, c.loading);
        // STARTING and STOPPING are loading states of the provider.
        if (c.status == "STARTING" || c.status == "STOPPING")
            fakes.tunnel->loading = true;
        EXPECT_EQ(screen->headline(), c.headline) << c.status.toStdString();
        EXPECT_EQ(screen->statusLine(), c.line) << c.status.toStdString();
        EXPECT_EQ(screen->buttonLabel(), c.label) << c.status.toStdString();
        EXPECT_EQ(screen->buttonEnabled(), c.enabled) << c.status.toStdString();
    }
}

TEST_F(DashboardScreenTest, WhileTheFlowRunsOnAStoppedTunnelTheButtonSaysConnecting)
{
    make();
    // The held configuration suspends the flow in the middle of the press, while the tunnel itself
    // still reports that it is stopped.
    fakes.api->configGate = quorval::Deferred<bool>();
    auto pressing = flow().onConnectPressed();
    ASSERT_TRUE(screen->connectBusy());
    EXPECT_EQ(screen->headline(), "Connecting...");
    EXPECT_EQ(screen->buttonLabel(), "Connecting...");
    EXPECT_EQ(screen->buttonSubtitle(), "Connecting...");
    // The status line follows the tunnel and not the flow, so it keeps its resting text while the
    // headline and the button already say Connecting.
    EXPECT_EQ(screen->statusLine(), "Connect");
    EXPECT_FALSE(screen->buttonEnabled());
    // The flow is let through and run to its end, so no suspended work is left when the fixture
    // destroys the screen.
    fakes.api->configGate->resolve(true);
    ASSERT_TRUE(testing_support::runTask(std::move(pressing)));
}

TEST_F(DashboardScreenTest, LogLinesAreColouredByTheFirstTagTested)
{
    struct Case {
        const char* line;
        const char* kind;
    };
    // The first row has the warning tag ahead of the error tag and still counts as an error, so
    // the order of testing decides and not the position in the line. Tags match anywhere in the
    // line, and their case matters.
    const Case cases[] = {
        {"[W] and [E] both", "error"},
        {"mid line [W] tag", "warning"},
        {"[D] debug", "debug"},
        {"x [V] verbose", "debug"},
        {"plain line", "plain"},
        {"[e] lower case", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DashboardScreen::logLineKind(c.line), c.kind) << c.line;
}

TEST_F(DashboardScreenTest, TheLayoutBreakpoints)
{
    EXPECT_FALSE(DashboardScreen::showsDashboardTitle(819));
    EXPECT_TRUE(DashboardScreen::showsDashboardTitle(820));
    EXPECT_FALSE(DashboardScreen::stageSideBySide(569));
    EXPECT_TRUE(DashboardScreen::stageSideBySide(570));
    // An unbounded width counts as wide enough for the two columns.
    EXPECT_TRUE(DashboardScreen::stageSideBySide(std::numeric_limits<double>::infinity()));
    // The height is 40 percent of the given one, kept between 210 and 290: 400 gives 160 and is
    // raised to 210, 600 gives 240, and 1000 gives 400 and is cut to 290.
    EXPECT_DOUBLE_EQ(DashboardScreen::controlHeight(400), 210);
    EXPECT_DOUBLE_EQ(DashboardScreen::controlHeight(600), 240);
    EXPECT_DOUBLE_EQ(DashboardScreen::controlHeight(1000), 290);
}

TEST_F(DashboardScreenTest, MissingProvidersGiveEmptyParts)
{
    // The providers are withheld before the screen is built, so its first frame has to cope
    // without them too.
    fakes.withTunnel = false;
    fakes.withApi = false;
    fakes.withSettings = false;
    make();
    EXPECT_FALSE(screen->hasTunnel());
    EXPECT_FALSE(screen->showGuestCard());
    EXPECT_FALSE(screen->showServiceLogs());
    EXPECT_FALSE(screen->routeModeGlobal());
    EXPECT_FALSE(screen->buttonEnabled());
    EXPECT_EQ(screen->headline(), QString());
    press();
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(DashboardScreenTest, CopyLogsPutsTheExportOnTheClipboard)
{
    fakes.tunnel->lines.append({"one", "two"});
    make();
    screen->copyLogs();
    EXPECT_EQ(fakes.environment->clipboard, "one\ntwo");
    EXPECT_EQ(texts(), QStringList {"Logs copied to clipboard"});
}

// The refresh tells a backend that did not answer, once, however many of
// its requests went unanswered; one that answered says nothing.
TEST_F(DashboardScreenTest, ARefreshTheBackendDoesNotAnswerSaysSoOnce)
{
    struct Case {
        const char* name;
        bool configUnanswered;
        bool membershipUnanswered;
        bool told;
    };
    // The expected text comes from the English message table, so rewording the message does not
    // break the test.
    const auto en = quorval::AppLocalizations::forLocale(quorval::AppLocale(QStringLiteral("en")));
    const QString unreachable = quorval::discoveryFailureMessages(*en).serverUnreachable;
    const Case cases[] = {
        {"answered", false, false, false},
        {"configuration unanswered", true, false, true},
        {"membership unanswered", false, true, true},
        {"both unanswered", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets unused fakes; the screen of the row before was already destroyed at the
        // end of its round.
        fakes = dashboard_testing::FakeDashboard {};
        if (c.configUnanswered) {
            fakes.api->nowConfig.reset();
            fakes.api->configFailedInTransport = true;
        }
        fakes.api->refreshFails = c.membershipUnanswered;
        make();
        ASSERT_TRUE(testing_support::runTask(screen->refresh()));
        // The list also holds whatever the first frame said, so the answered row proves that
        // opening the page stays silent as well.
        EXPECT_EQ(texts(), c.told ? QStringList {unreachable} : QStringList {});
        screen.reset();
    }
}

TEST_F(DashboardScreenTest, TheLogSectionTogglesBetweenOpenAndClosed)
{
    make();
    // An empty name means that no section is open.
    EXPECT_EQ(screen->expandedSection(), QString());
    screen->toggleLogs();
    EXPECT_EQ(screen->expandedSection(), "logs");
    screen->toggleLogs();
    EXPECT_EQ(screen->expandedSection(), QString());
}

} // namespace
