// The pull-to-refresh state machine under synthetic pointer events and a
// clock of the test's own: the start threshold, the maximum pull, the
// trigger, cancels, a second pointer, and reloads that end, fail or end
// early.

#include "ui/views/pull_indicator.h"
#include "ui/views/pull_to_refresh_state.h"

#include "app/core/log_capture.h"
#include "support/test_support.h"

#include <QCoro/QCoroSignal>
#include <QJSEngine>

#include <gtest/gtest.h>

#include <stdexcept>

using quorval::PullIndicator;
using quorval::PullToRefreshState;
using namespace std::chrono_literals;

namespace {

// A reload that ends when the test says so.
class Gate : public QObject {
    Q_OBJECT
public:
    int calls = 0;
    // Read only when the reload resumes, so a test may set it at any time before release().
    bool fails = false;
    void release() { Q_EMIT released(); }
Q_SIGNALS:
    void released();
};

// A reload that counts itself, waits for the gate and then ends or throws. The signal is not
// remembered: a release() before the coroutine waits is lost, and one release() ends all reloads
// waiting at that moment. The gate must outlive them.
QCoro::Task<> reloadThrough(Gate* gate)
{
    // Counted before the first wait, so `calls` tells how many reloads were started, not how many
    // ended.
    ++gate->calls;
    co_await qCoro(gate, &Gate::released);
    if (gate->fails)
        throw std::runtime_error("backend down");
}

// A screen whose pull from QML hands its reload to the strip's helper.
class PulledScreen : public QObject {
    Q_OBJECT
public:
    explicit PulledScreen(Gate* gate)
        : gate_(gate)
    {
    }
    // `done` is the resolve function of a QML promise. The reload's task goes to the strip's
    // helper together with it, so the promise stays open for as long as the gate is shut.
    Q_INVOKABLE void pullRefresh(const QJSValue& done)
    {
        PullToRefreshState::resolveWhenDone(reloadThrough(gate_), done);
    }

private:
    // Borrowed from the fixture, not owned.
    Gate* gate_;
};

// Drives the state with a hand-set clock and a reload held by the gate. Animation time passes only
// through advance(), while settle() gives the event loop real time for coroutines; most steps of a
// refresh need both, in that order of cause.
class PullStateTest : public ::testing::Test {
protected:
    std::chrono::milliseconds now {0};
    Gate gate;
    // Held by pointer so that a test can destroy or replace the strip while a reload is still
    // running. Declared after the gate, so it is destroyed before it.
    std::unique_ptr<PullToRefreshState> state = std::make_unique<PullToRefreshState>();

    void SetUp() override
    {
        state->setClock([this] { return now; });
        state->setRefreshTask([this] { return reloadThrough(&gate); });
    }

    // The clock moves before the tick, because the tick takes its time from it. The other way
    // round each step would show the position of the step before.
    void advance(std::chrono::milliseconds step)
    {
        now += step;
        state->tick();
    }

    // Pointer 1 goes down at 100, passes the threshold and moves on by
    // twice `offset`, so that the strip opens to `offset`.
    void pullTo(double offset)
    {
        // pullTo(40) moves to 110.5 and then to 190.5: the 80 beyond the threshold point open the
        // strip by 40. Halves like 110.5 are exact in binary, so offsets can be compared with ==.
        state->pointerDown(1, 100);
        state->pointerMove(1, 110.5);
        state->pointerMove(1, 110.5 + 2 * offset);
    }

    // Lets the reload's coroutine run.
    static void settle() { testing_support::spin(5ms); }
};

} // namespace

TEST_F(PullStateTest, AMoveOfExactlyTenDoesNotStartADragAndTenAndAHalfDoes)
{
    state->pointerDown(1, 100);
    EXPECT_EQ(state->activePointer(), 1);
    state->pointerMove(1, 110);
    EXPECT_FALSE(state->isDragging());
    EXPECT_EQ(state->dragOffset(), 0);

    state->pointerMove(1, 110.5);
    EXPECT_TRUE(state->isDragging());
    // The strip opens from nothing at the point where the threshold was
    // passed: a further 20 opens it by 10.
    EXPECT_EQ(state->dragStartY(), 110.5);
    EXPECT_EQ(state->dragOffset(), 0);
    state->pointerMove(1, 130.5);
    EXPECT_EQ(state->dragOffset(), 10);
}

// The first pull asks for 200 and the move to 500 for (500 - 110.5) / 2 = 194.75; both are held to
// 160. Progress is measured against the trigger of 120 and held to 1.
TEST_F(PullStateTest, TheStripStopsAtTheMaximumPull)
{
    pullTo(200);
    EXPECT_EQ(state->dragOffset(), 160);
    state->pointerMove(1, 100 + 400);
    EXPECT_EQ(state->dragOffset(), 160);
    EXPECT_EQ(state->progress(), 1.0);
    EXPECT_EQ(state->label(), "Release to refresh");
    EXPECT_EQ(state->labelColor(), state->accentColor());
}

// A pointer at 90 is above the point where the strip began to open, 110.5. Such a move is ignored
// rather than closing the strip, so the release still sees 121, past the trigger of 120.
TEST_F(PullStateTest, AMoveBackAboveTheStartKeepsTheOffsetAndTheReleaseDecidesByIt)
{
    pullTo(121);
    state->pointerMove(1, 90);
    EXPECT_EQ(state->dragOffset(), 121);
    state->pointerUp(1);
    settle();
    EXPECT_EQ(gate.calls, 1);
}

TEST_F(PullStateTest, AReleaseJustBelowTheTriggerClosesIn400MsWithoutARefresh)
{
    pullTo(119.5);
    state->pointerUp(1);
    settle();
    EXPECT_EQ(gate.calls, 0);
    EXPECT_FALSE(state->isRefreshing());
    EXPECT_FALSE(state->isDragging());
    EXPECT_FALSE(state->activePointer());

    // A quarter of the 400 ms leaves 0.75 cubed, about 0.42, of the offset: near 50 of 119.5.
    advance(100ms);
    const double early = state->dragOffset();
    // Ease-out cubic: most of the way in the first quarter.
    EXPECT_LT(early, 119.5 * 0.5);
    EXPECT_GT(early, 0);
    // At 300 ms a quarter of the time remains, and 0.25 cubed leaves a little under 2, so the
    // strip is not quite shut.
    advance(200ms);
    EXPECT_GT(state->dragOffset(), 0);
    advance(100ms);
    EXPECT_EQ(state->dragOffset(), 0);
    EXPECT_FALSE(state->isAnimating());
}

// The trigger itself counts: 120 refreshes where 119.5 does not. The strip then eases to its hold
// offset of 100 and stays there until the reload ends.
TEST_F(PullStateTest, AReleaseAtTheTriggerHoldsSpinsRefreshesAndCloses)
{
    pullTo(120);
    state->pointerUp(1);
    settle();
    EXPECT_EQ(gate.calls, 1);
    EXPECT_TRUE(state->isRefreshing());
    EXPECT_EQ(state->label(), "Refreshing...");

    advance(400ms);
    EXPECT_EQ(state->dragOffset(), 100);
    // The turn takes 1200 ms and runs from the release, alongside the easing to 100: 600 ms give
    // 0.5, and 1300 ms give 1.0833, of which the fraction is left.
    advance(200ms);
    EXPECT_NEAR(state->spinValue(), 0.5, 1e-9);
    EXPECT_NEAR(state->logoRotationDegrees(), 180, 1e-6);
    advance(700ms);
    EXPECT_NEAR(state->spinValue(), 0.0833, 1e-3); // the second turn
    // No new pull while it runs.
    state->pointerDown(2, 100);
    EXPECT_FALSE(state->activePointer());
    state->pointerMove(2, 400);
    EXPECT_EQ(state->dragOffset(), 100);

    // The end of the reload stops the spin at once but only starts the 400 ms close. The
    // refreshing flag covers that close too, so no new pull can cut into it.
    gate.release();
    settle();
    EXPECT_EQ(state->spinValue(), 0);
    EXPECT_TRUE(state->isRefreshing()); // until the strip has closed
    advance(200ms);
    EXPECT_GT(state->dragOffset(), 0);
    EXPECT_TRUE(state->isRefreshing());
    advance(200ms);
    EXPECT_EQ(state->dragOffset(), 0);
    EXPECT_FALSE(state->isRefreshing());
    EXPECT_EQ(gate.calls, 1);

    // A full second round shows that nothing from the first one blocks the next pull.
    pullTo(130);
    state->pointerUp(1);
    settle();
    EXPECT_EQ(gate.calls, 2);
}

// The gate opens while the strip is still easing from 150 to 100. The close must take over from
// the offset reached: 16 ms later it is a little lower, with no jump to the hold offset or to
// zero.
TEST_F(PullStateTest, AReloadThatEndsWithin400MsClosesFromWhereverTheStripIs)
{
    pullTo(150);
    state->pointerUp(1);
    settle();
    advance(100ms);
    const double reached = state->dragOffset();
    EXPECT_LT(reached, 150);
    EXPECT_GT(reached, 100);
    gate.release();
    settle();
    advance(16ms);
    EXPECT_LT(state->dragOffset(), reached);
    EXPECT_GT(state->dragOffset(), 0.5 * reached);
    advance(400ms);
    EXPECT_EQ(state->dragOffset(), 0);
    EXPECT_FALSE(state->isRefreshing());
}

TEST_F(PullStateTest, AFailingReloadClosesTheStripIsLoggedAndTheNextPullWorks)
{
    // Set up before the pull, so that the message is caught whenever the failure arrives.
    shell_testing::LogCapture log("quorval.shell.views");
    gate.fails = true;
    pullTo(125);
    state->pointerUp(1);
    settle();
    advance(400ms);
    gate.release();
    settle();
    advance(400ms);
    EXPECT_EQ(state->dragOffset(), 0);
    EXPECT_FALSE(state->isRefreshing());
    EXPECT_TRUE(log.contains("[PullToRefresh] Refresh failed: backend down"));

    gate.fails = false;
    pullTo(125);
    state->pointerUp(1);
    settle();
    EXPECT_EQ(gate.calls, 2);
    EXPECT_TRUE(state->isRefreshing());
}

// The same round with the reload given as a JavaScript function that returns a promise, once
// ending well and once throwing in C++. Either way the strip must hold until the gate opens and
// close afterwards.
TEST_F(PullStateTest, AScreensReloadFromQmlHoldsTheStripUntilItEndsGoodOrFailed)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failed" : "good");
        shell_testing::LogCapture log("quorval.shell.views");
        gate.calls = 0;
        gate.fails = fails;
        QJSEngine engine;
        PulledScreen screen(&gate);
        // A fresh strip without the fixture's C++ task, so the QML function is the only reload it
        // has. The test clock has to be set again, as SetUp gave it only to the old one.
        state = std::make_unique<PullToRefreshState>();
        state->setClock([this] { return now; });
        // An object without a parent that is passed to newQObject belongs to the JavaScript engine
        // by default. Its garbage collector could then delete the strip, which the unique_ptr
        // owns, or the screen on the stack.
        QJSEngine::setObjectOwnership(state.get(), QJSEngine::CppOwnership);
        QJSEngine::setObjectOwnership(&screen, QJSEngine::CppOwnership);
        engine.newQObject(state.get());
        engine.globalObject().setProperty(QStringLiteral("screen"), engine.newQObject(&screen));
        state->setRefresh(engine.evaluate(
            QStringLiteral("(function() { return new Promise(resolve => screen.pullRefresh(resolve)) })")));

        pullTo(130);
        state->pointerUp(1);
        settle();
        // Twice 400 ms is long enough to reach the hold offset and then close fully. A strip that
        // took the returned promise for a finished reload would be at 0 here instead of 100.
        advance(400ms);
        advance(400ms);
        settle();
        EXPECT_EQ(gate.calls, 1);
        EXPECT_TRUE(state->isRefreshing());
        EXPECT_EQ(state->dragOffset(), 100);
        // A second pull while the reload runs starts nothing.
        pullTo(130);
        state->pointerUp(1);
        settle();
        EXPECT_EQ(gate.calls, 1);

        gate.release();
        settle();
        advance(400ms);
        EXPECT_EQ(state->dragOffset(), 0);
        EXPECT_FALSE(state->isRefreshing());
        EXPECT_EQ(log.contains("[PullToRefresh] Refresh failed: backend down"), fails);
        // The strip holds a function of this round's engine but lives in the fixture, so it is
        // destroyed before the engine goes out of scope.
        state.reset();
    }
}

TEST_F(PullStateTest, ACancelWhileDraggingClosesAndWhileRefreshingChangesNothing)
{
    pullTo(80);
    state->pointerCancel(1);
    EXPECT_FALSE(state->isDragging());
    EXPECT_FALSE(state->activePointer());
    advance(400ms);
    EXPECT_EQ(state->dragOffset(), 0);

    pullTo(130);
    state->pointerUp(1);
    settle();
    advance(400ms);
    // Neither the pointer that made the pull nor an unknown one is tracked by now, so both cancels
    // find nothing to end.
    state->pointerCancel(1);
    state->pointerCancel(2);
    advance(100ms);
    EXPECT_EQ(state->dragOffset(), 100);
    EXPECT_TRUE(state->isRefreshing());
    // Lets the waiting reload finish before the fixture is torn down.
    gate.release();
    settle();
}

// The new pointer starts with its own threshold while the strip stays at 40. Once it passes 310.5,
// the offset counts from there: 20 further give 10, which replaces the 40 and is not added to it.
TEST_F(PullStateTest, ASecondPointerBecomesTheTrackedOne)
{
    pullTo(40);
    state->pointerDown(2, 300);
    EXPECT_EQ(state->activePointer(), 2);
    EXPECT_FALSE(state->isDragging());
    // The first finger's moves and release no longer count.
    state->pointerMove(1, 600);
    EXPECT_EQ(state->dragOffset(), 40);
    state->pointerUp(1);
    EXPECT_EQ(state->activePointer(), 2);
    state->pointerMove(2, 310.5);
    state->pointerMove(2, 330.5);
    EXPECT_EQ(state->dragOffset(), 10);
    state->pointerUp(2);
    EXPECT_FALSE(state->activePointer());
}

// With the content scrolled by 12 even a long pull does not become a drag. Back at 0 the same
// gesture works again.
TEST_F(PullStateTest, ContentAwayFromItsTopNeverOpensTheStrip)
{
    state->scrollUpdate(12);
    pullTo(150);
    EXPECT_FALSE(state->isDragging());
    EXPECT_EQ(state->dragOffset(), 0);
    state->pointerUp(1);
    state->scrollUpdate(0);
    pullTo(30);
    EXPECT_EQ(state->dragOffset(), 30);
    // A tap opens nothing.
    state->pointerUp(1);
    // Closes the strip left open at 30, so that the tap after it starts from nothing.
    advance(400ms);
    state->pointerDown(3, 50);
    state->pointerUp(3);
    EXPECT_EQ(state->dragOffset(), 0);
    EXPECT_FALSE(state->isAnimating());
}

// The coroutine is still waiting when the strip is destroyed and resumes afterwards. The test is
// passed by getting through that without touching the dead object.
TEST_F(PullStateTest, AReloadThatOutlivesTheStripFindsNothingToTouch)
{
    pullTo(130);
    state->pointerUp(1);
    settle();
    state.reset();
    gate.release();
    settle();
    EXPECT_EQ(gate.calls, 1);
}

TEST(PullIndicatorTest, WhatTheStripShowsAtEachHeight)
{
    PullIndicator::Input input;
    input.primary = QColor("#008CA8");
    input.secondary = QColor("#45DAE9");
    input.tertiary = input.primary;
    input.logoBox = 56;
    struct Case {
        double offset;
        bool visible;
        bool logo;
        bool label;
    };
    for (const Case& c :
        {Case {29.9, false, false, false}, Case {30, true, false, false}, Case {55.9, true, false, false},
            Case {56, true, true, false}, Case {79.9, true, true, false}, Case {80, true, true, true}}) {
        input.dragOffset = c.offset;
        const PullIndicator at = PullIndicator::at(input);
        EXPECT_EQ(at.visible, c.visible) << c.offset;
        EXPECT_EQ(at.showsLogo, c.logo) << c.offset;
        EXPECT_EQ(at.showsLabel, c.label) << c.offset;
    }

    // The text, its opacity and its colour are filled in although showsLabel is still false at 60.
    input.dragOffset = 60; // p = 0.5
    PullIndicator pulling = PullIndicator::at(input);
    EXPECT_EQ(pulling.label, "Pull to refresh");
    EXPECT_DOUBLE_EQ(pulling.logoScale, 0.75);
    EXPECT_DOUBLE_EQ(pulling.logoOpacity, 0.7);
    EXPECT_DOUBLE_EQ(pulling.logoRotation, 0.25);
    EXPECT_DOUBLE_EQ(pulling.labelOpacity, 0.45);
    EXPECT_EQ(pulling.labelColor, QColor(0, 0, 0, 138));
    EXPECT_FALSE(pulling.shadows[1].shown);
    input.dark = true;
    EXPECT_EQ(PullIndicator::at(input).labelColor, QColor(255, 255, 255, 179));
    // The second shadow is off at half the trigger and on at three quarters, so its limit lies
    // between the two.
    input.dragOffset = 90; // p = 0.75
    pulling = PullIndicator::at(input);
    EXPECT_TRUE(pulling.shadows[1].shown);
    EXPECT_TRUE(pulling.shadows[2].shown);
    EXPECT_DOUBLE_EQ(pulling.shadows[0].blurRadius, 29);
    EXPECT_DOUBLE_EQ(pulling.shadows[0].spreadRadius, 6.5);
    // The tolerance leaves room for an alpha rounded to one of 255 steps.
    EXPECT_NEAR(pulling.shadows[0].color.alphaF(), 0.375, 0.005);

    // While refreshing the text shows at the hold offset at scale 1.
    input.dragOffset = 100;
    // An offset of 100 is only 0.83 of the trigger, yet opacity and scale are 1: while refreshing
    // they no longer follow the pull.
    input.refreshing = true;
    input.spin = 0.5;
    const PullIndicator spinning = PullIndicator::at(input);
    EXPECT_TRUE(spinning.showsLabel);
    EXPECT_EQ(spinning.label, "Refreshing...");
    EXPECT_EQ(spinning.labelOpacity, 1.0);
    EXPECT_EQ(spinning.logoScale, 1.0);
    EXPECT_EQ(spinning.accent, PullIndicator::blend(input.primary, input.secondary, 0.5));
    EXPECT_TRUE(spinning.shadows[1].shown);
}

#include "pull_to_refresh_state_test.moc"
