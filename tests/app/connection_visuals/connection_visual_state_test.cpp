// The connection visuals' rules and the tab pages' breakpoints.

#include "connection/visuals/connect_button.h"
#include "connection/visuals/connection_backdrop_painter.h"
#include "connection/visuals/connection_label_pill.h"
#include "connection/visuals/connection_visual_state.h"
#include "ui/pages/page_layout.h"
#include "ui/pages/refresh_indicator_state.h"

#include <gtest/gtest.h>

#include <limits>

using quorval::QuorvalConnectionVisualState;
using State = QuorvalConnectionVisualState;

namespace {

// Stands for a side without a limit, as in a layout that sets no maximum.
constexpr double kUnbounded = std::numeric_limits<double>::infinity();

TEST(ConnectionVisualState, EveryStatusWithAndWithoutBusyUpperCasedFirst)
{
    struct Case {
        const char* status;
        State idle;
        State busy;
    };
    // Busy matters just for the resting states: a started tunnel is then going down, and anything
    // else is coming up. "STARTING" and "STOPPING" give the same answer either way. Empty and
    // unknown texts count as stopped, and case makes no difference.
    for (const Case& c : std::vector<Case> {
             {"STARTING", State::connecting, State::connecting},
             {"STOPPING", State::disconnecting, State::disconnecting},
             {"STARTED", State::connected, State::disconnecting},
             {"started", State::connected, State::disconnecting},
             {"Stopping", State::disconnecting, State::disconnecting},
             {"STOPPED", State::disconnected, State::connecting},
             {"INVALID", State::disconnected, State::connecting},
             {"", State::disconnected, State::connecting},
             {"whatever", State::disconnected, State::connecting},
         }) {
        EXPECT_EQ(quorval::visualStateFor(c.status, false), c.idle) << c.status;
        EXPECT_EQ(quorval::visualStateFor(c.status, true), c.busy) << c.status;
    }
}

TEST(ConnectionVisualState, NamesTextsAssetsAccentsAndPulses)
{
    struct Case {
        State state;
        const char* name;
        int cap;
        QRgb accent;
        bool pulses;
    };
    for (const Case& c : std::vector<Case> {
             {State::disconnected, "disconnected", 1254, 0xFF07527A, false},
             {State::connecting, "connecting", 1448, 0xFF008CA8, true},
             {State::connected, "connected", 1536, 0xFF008CA8, false},
             {State::disconnecting, "disconnecting", 1254, 0xFF07527A, true},
         }) {
        EXPECT_EQ(quorval::visualStateName(c.state), c.name);
        EXPECT_EQ(quorval::visualStateText(c.state), QStringLiteral("QuorvalConnectionVisualState.") + c.name);
        // Name and state have to convert both ways without loss.
        EXPECT_EQ(quorval::visualStateFromName(c.name), c.state);
        EXPECT_EQ(quorval::poseAsset(c.state), QStringLiteral("assets/quorval/pose_%1.png").arg(c.name));
        EXPECT_EQ(quorval::poseDecodeCap(c.state), c.cap);
        EXPECT_EQ(quorval::visualStateAccent(c.state).rgba(), c.accent);
        EXPECT_EQ(quorval::visualStatePulses(c.state), c.pulses);
    }
    // Pinning both ends, 0 and 3, makes a state inserted between them or a changed order at the
    // ends show up here.
    EXPECT_EQ(static_cast<int>(State::disconnected), 0);
    EXPECT_EQ(static_cast<int>(State::disconnecting), 3);
}

TEST(ConnectionVisualState, DecodeWidthsInStepsOf128UnderTheCaps)
{
    struct Case {
        State state;
        double width;
        double height;
        double ratio;
        std::optional<int> decode;
    };
    // The larger side times the ratio is rounded up to a multiple of 128 and then capped. 300 x
    // 1.5 = 450 gives 512; 300 x 4 = 1200 gives 1280, which the disconnected pose cuts to 1254. An
    // exact 256 stays 256, while 260 goes up to 384. One zero side is fine if the other is
    // positive, but an infinite or NaN side, or no positive side, gives no width at all.
    for (const Case& c : std::vector<Case> {
             {State::connected, 300, 260, 1.5, 512},
             {State::disconnected, 300, 260, 4, 1254},
             {State::connected, 300, 260, 4, 1280},
             {State::connecting, 400, 400, 4, 1448},
             {State::connected, 0, 260, 1, 384},
             {State::connected, 256, 100, 1, 256},
             {State::connected, 0, 0, 2, std::nullopt},
             {State::connected, 300, kUnbounded, 1, std::nullopt},
             {State::connected, std::numeric_limits<double>::quiet_NaN(), 100, 1, std::nullopt},
             {State::connected, -5, -1, 1, std::nullopt},
         }) {
        EXPECT_EQ(quorval::poseDecodeWidth(c.state, c.width, c.height, c.ratio), c.decode)
            << c.width << " x " << c.height << " @ " << c.ratio;
    }
}

TEST(ConnectionVisualState, TheButtonSideFitsTheSpaceUpTo350)
{
    // The smaller side wins, up to 350. With both sides unbounded the third argument decides, as
    // in the 320 case.
    EXPECT_EQ(quorval::connectButtonSide(400, 300, 1000), 300);
    EXPECT_EQ(quorval::connectButtonSide(500, 600, 1000), 350);
    EXPECT_EQ(quorval::connectButtonSide(200, kUnbounded, 1000), 200);
    EXPECT_EQ(quorval::connectButtonSide(kUnbounded, kUnbounded, 320), 320);
    EXPECT_EQ(quorval::connectButtonSide(kUnbounded, 100, 320), 100);
}

TEST(ConnectButtonState, ThePulseFollowsTheStatusAndBusyOnly)
{
    // Starts idle and walks through busy and status one at a time, so each step shows the effect
    // of a single change. The button needs no window for this.
    quorval::ConnectButton button;
    EXPECT_EQ(button.visualStateName(), "disconnected");
    EXPECT_FALSE(button.pulsing());
    button.setBusy(true);
    EXPECT_EQ(button.visualStateName(), "connecting");
    EXPECT_TRUE(button.pulsing());
    button.setStatus("STARTED");
    EXPECT_EQ(button.visualStateName(), "disconnecting");
    EXPECT_TRUE(button.pulsing());
    button.setBusy(false);
    EXPECT_EQ(button.visualStateName(), "connected");
    EXPECT_FALSE(button.pulsing());
    button.setStatus("INVALID");
    EXPECT_FALSE(button.pulsing());
    // The two scales lie 0.013 below and above full size.
    EXPECT_DOUBLE_EQ(button.restScale(), 0.987);
    EXPECT_DOUBLE_EQ(button.peakScale(), 1.013);
}

TEST(ConnectionBackdropPainter, ColoursAndRepaintOnlyOnATurnOfTheTheme)
{
    EXPECT_EQ(quorval::ConnectionBackdropPainter::colorFor(true).rgba(), 0xFF153E54);
    EXPECT_EQ(quorval::ConnectionBackdropPainter::colorFor(false).rgba(), 0xFFDDF5FB);
    // The check compares two theme flags: equal flags need no new painting, since the colour
    // depends on nothing else passed to colorFor().
    EXPECT_TRUE(quorval::ConnectionBackdropPainter::shouldRepaint(false, true));
    EXPECT_FALSE(quorval::ConnectionBackdropPainter::shouldRepaint(true, true));
}

TEST(ConnectionLabelPill, ThePillStaysInsideTheFace)
{
    // A pill whose ends reach past a circle of radius 100 about (100, 0).
    const QPainterPath cut = quorval::ConnectionLabelPill::shape(QSizeF(200, 40), QPointF(100, -60), 100);
    // With radius 0 the pill isn't cut, which shows that the point tested below belongs to the
    // full shape.
    const QPainterPath whole = quorval::ConnectionLabelPill::shape(QSizeF(200, 40), QPointF(), 0);
    EXPECT_TRUE(whole.contains(QPointF(15, 35)));
    // From (100, -60) this point is about 127 away, outside the radius of 100; the point in the
    // next check is 80 away and stays.
    EXPECT_FALSE(cut.contains(QPointF(15, 35)));
    EXPECT_TRUE(cut.contains(QPointF(100, 20)));
}

TEST(PageLayout, Breakpoints)
{
    using quorval::PageLayout;
    EXPECT_EQ(PageLayout::sideMargin(759), 16);
    EXPECT_EQ(PageLayout::sideMargin(760), 28);
    // The margins are already taken off the argument: 2000 - 56 = 1944, which is capped at 1180.
    EXPECT_EQ(PageLayout::bodyWidth(2000 - 56), 1180);
    EXPECT_EQ(PageLayout::bodyWidth(700), 700);
    EXPECT_FALSE(PageLayout::panesSideBySide(719));
    EXPECT_TRUE(PageLayout::panesSideBySide(720));
    struct Grid {
        double width;
        int columns;
    };
    // Three columns start at 680 and two at 340. A width of 0 still gives one column, so code
    // dividing by the count doesn't meet a zero.
    for (const Grid& g : std::vector<Grid> {{700, 3}, {680, 3}, {679, 2}, {340, 2}, {339, 1}, {0, 1}})
        EXPECT_EQ(PageLayout::gridColumns(g.width), g.columns) << g.width;
    EXPECT_FALSE(PageLayout::landingWide(719));
    EXPECT_TRUE(PageLayout::landingWide(720));
    // The picture is limited by the width, the height and a maximum of 360. For 800 x 400 the
    // height decides, giving 272, and a width too small for the margins gives 0, not a negative
    // side.
    EXPECT_EQ(PageLayout::heroSide(1000, 800), 360);
    EXPECT_EQ(PageLayout::heroSide(400, 800), 304);
    EXPECT_EQ(PageLayout::heroSide(800, 400), 272);
    EXPECT_EQ(PageLayout::heroSide(30, 800), 0);
    // Side by side, the picture stays inside its half of the row:
    // (min(940, width - 48) - 40) / 2.
    EXPECT_EQ(PageLayout::heroSide(720, 720), 316);
    // (764 - 48 - 40) / 2 = 338. At 808 the same sum gives exactly 360, the point where the
    // maximum takes over.
    EXPECT_EQ(PageLayout::heroSide(764, 720), 338);
    EXPECT_EQ(PageLayout::heroSide(808, 720), 360);
}

TEST(RefreshIndicatorState, OnlyAPullFromTheTopEdgeFarEnoughRefreshes)
{
    quorval::RefreshIndicatorState pull;
    pull.setViewportHeight(800);

    // A drag that doesn't start at the top edge is ignored however far it goes: the pull stays 0.
    pull.dragStarted(false);
    pull.pulled(300);
    EXPECT_EQ(pull.pull(), 0);
    EXPECT_FALSE(pull.released());

    pull.dragStarted(true);
    pull.pulled(100);
    // At this viewport height 100 is half way, so a full pull is 200 and the 250 used below is
    // past it. Letting go early starts nothing.
    EXPECT_DOUBLE_EQ(pull.progress(), 0.5);
    EXPECT_FALSE(pull.released());
    EXPECT_FALSE(pull.refreshing());

    pull.dragStarted(true);
    pull.pulled(250);
    EXPECT_TRUE(pull.armed());
    // released() both answers whether to refresh and starts the refreshing state, so it is called
    // once for a drag.
    EXPECT_TRUE(pull.released());
    EXPECT_TRUE(pull.refreshing());
    // No second refresh while one runs.
    pull.dragStarted(true);
    pull.pulled(250);
    EXPECT_FALSE(pull.released());
    // The state doesn't end by itself; the caller has to report the end of the refresh.
    pull.refreshEnded();
    EXPECT_FALSE(pull.refreshing());
}

} // namespace
