// Snack bars: each severity's style and duration, one message at a time,
// the info message's button, and where a message goes with and without a
// view.

#include "messenger_stage.h"

#include "app/core/log_capture.h"
#include "core/theme.h"
#include "core/theme_state.h"
#include "ui/messenger/app_dialog.h"
#include "ui/messenger/vmx_messenger.h"

#include <QElapsedTimer>

using namespace messenger_testing;
using namespace quorval;
using std::chrono::milliseconds;
using testing_support::waitUntil;

namespace {

// Sends messages through VmxMessenger's static calls and reads the outcome from the host of a
// MessengerStage, or from the captured log when there is no host. Expected colours come from the
// light scheme, so the fixture puts the light theme into the shared ThemeState before each test
// and again after it. Stages are local to the test bodies: each brings its own host and takes it
// away at the end, which the test without a host depends on. Calls with a null view reach a stage
// only through the root host.
class SnackBarTest : public ::testing::Test {
protected:
    void SetUp() override { ThemeState::instance().show(lightTheme()); }
    void TearDown() override { ThemeState::instance().show(lightTheme()); }
};

struct StyleCase {
    VmxMessengerType type;
    const char* name;
    bool dark;
    QColor background;
    QColor foreground;
    IconGlyph icon;
};

} // namespace

// The scheme is passed in, so this needs no stage and no theme set beforehand.
TEST(SnackBarStyleTest, EachSeverityHasItsColoursAndIcon)
{
    const ColorScheme light = lightColorScheme();
    const ColorScheme dark = darkColorScheme();
    // Success keeps #4CAF50 under both schemes, while error and info follow the scheme they are
    // given: error is light.error in one row and dark.error in another.
    const StyleCase cases[] = {
        {VmxMessengerType::success, "VmxMessengerType.success", false, QColor("#4CAF50"), Qt::white, {0xF058, true}},
        {VmxMessengerType::error, "VmxMessengerType.error", false, light.error, light.onError, {0xF06A, false}},
        {VmxMessengerType::warning, "VmxMessengerType.warning", false, QColor("#FF9800"), Qt::white, {0xF071, false}},
        {VmxMessengerType::info, "VmxMessengerType.info", false, light.primary, light.onPrimary, {0xF05A, false}},
        {VmxMessengerType::success, "VmxMessengerType.success", true, QColor("#4CAF50"), Qt::white, {0xF058, true}},
        {VmxMessengerType::error, "VmxMessengerType.error", true, dark.error, dark.onError, {0xF06A, false}},
        {VmxMessengerType::info, "VmxMessengerType.info", true, dark.primary, dark.onPrimary, {0xF05A, false}},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.dark ? " dark" : " light"));
        const SnackBarStyle style = snackBarStyle(c.type, c.dark ? dark : light);
        EXPECT_EQ(toString(c.type), QString::fromLatin1(c.name));
        EXPECT_EQ(style.background, c.background);
        EXPECT_EQ(style.foreground, c.foreground);
        EXPECT_EQ(style.icon, c.icon);
    }
}

TEST_F(SnackBarTest, EachOperationShowsItsSeverityForItsDuration)
{
    MessengerStage stage;
    MessengerHost* host = stage.host();
    ASSERT_TRUE(host);
    const ColorScheme colors = lightColorScheme();
    struct Case {
        const char* name;
        std::function<void()> show;
        QColor background;
        int durationMs;
    };
    // Rows without a time pin the defaults, 2500 ms and for info 1500 ms. The others pin that a
    // given time wins: showInfo with 3000 gives 3000, not 1500.
    const Case cases[] = {
        {"success", [] { VmxMessenger::showSuccess(nullptr, QStringLiteral("Saved")); }, QColor("#4CAF50"), 2500},
        {"error", [] { VmxMessenger::showError(nullptr, QStringLiteral("Failed")); }, colors.error, 2500},
        {"warning", [] { VmxMessenger::showWarning(nullptr, QStringLiteral("Careful")); }, QColor("#FF9800"), 2500},
        {"warning 4 s", [] { VmxMessenger::showWarning(nullptr, QStringLiteral("Careful"), milliseconds(4000)); },
            QColor("#FF9800"), 4000},
        {"info", [] { VmxMessenger::showInfo(nullptr, QStringLiteral("Hint")); }, colors.primary, 1500},
        {"info 3 s", [] { VmxMessenger::showInfo(nullptr, QStringLiteral("Hint"), milliseconds(3000)); },
            colors.primary, 3000},
    };
    // No wait between rows: each message replaces the one before it, and the host already holds
    // the new values when the call returns.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        ASSERT_TRUE(host->snackBarShown());
        EXPECT_EQ(host->snackBar().background, c.background);
        EXPECT_EQ(host->snackBar().durationMs, c.durationMs);
        EXPECT_FALSE(host->snackBar().hasAction);
    }
}

TEST_F(SnackBarTest, ANewMessageReplacesTheOneOnShowAndKeepsItsWholeDuration)
{
    MessengerStage stage;
    MessengerHost* host = stage.host();
    // 2.5 s become 500 ms.
    host->setTimeScaleForTesting(0.2);
    VmxMessenger::showSuccess(nullptr, QStringLiteral("First"));
    // Once it has faded in, at least 250 ms of the first message's time
    // have gone.
    ASSERT_TRUE(stage.waitUntilShown(QStringLiteral("snack-bar")));
    ASSERT_TRUE(host->snackBarShown());
    // Timed from before the call: showing it restyles the views first.
    QElapsedTimer since;
    since.start();
    VmxMessenger::showError(nullptr, QStringLiteral("Second"));
    EXPECT_EQ(host->snackBar().message, QStringLiteral("Second"));
    // The drawn text is checked apart from the host's value, to catch a view that still shows the
    // first message.
    auto* message = stage.find<QQuickItem>(QStringLiteral("snack-bar-message"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->property("text").toString(), QStringLiteral("Second"));

    // The first message's time runs out at most 250 ms from here; the
    // second stays.
    ASSERT_TRUE(waitUntil([&] { return !host->snackBarShown(); }));
    // A fresh 500 ms for the second message passes, with 50 ms to spare for a timer that fires
    // early. Had the first message's timer gone on, the bar would have left after about 250 ms. A
    // slow machine only makes the time longer, so there is no upper bound.
    EXPECT_GE(since.elapsed(), 450);
}

TEST_F(SnackBarTest, TheInfoButtonRunsItsCallbackAndOnlyInfoCarriesOne)
{
    MessengerStage stage;
    MessengerHost* host = stage.host();
    int runs = 0;
    VmxMessenger::showInfo(nullptr, QStringLiteral("Connected elsewhere"), milliseconds(3000),
        SnackBarAction {QStringLiteral("Dashboard"), [&runs] { ++runs; }});
    ASSERT_TRUE(host->snackBar().hasAction);
    EXPECT_EQ(host->snackBar().actionLabel, QStringLiteral("Dashboard"));
    QQuickItem* button = stage.waitFor(QStringLiteral("snack-bar-action"));
    ASSERT_TRUE(button);
    ASSERT_TRUE(stage.waitUntilShown(QStringLiteral("snack-bar-action")));
    stage.click(button);
    EXPECT_EQ(runs, 1);

    // A message without one hides the button.
    VmxMessenger::showSuccess(nullptr, QStringLiteral("Done"));
    // The item found earlier is asked again: the bar hides its button and does not destroy it.
    ASSERT_TRUE(waitUntil([&] { return !button->isVisible(); }));
    // Called directly, since a hidden button cannot be clicked. The count stays at 1 only if the
    // earlier callback was dropped with its message.
    host->runSnackBarAction();
    EXPECT_EQ(runs, 1);
}

TEST_F(SnackBarTest, AViewsMessageGoesToItsWindowAndNoneFallsBackToTheRoot)
{
    MessengerStage rootStage;
    MessengerStage other;
    other.host()->setRoot(false);
    // The last root host made is the root view's.
    rootStage.host()->setRoot(false);
    // Switching it off and on makes this host the latest to become root, whatever order the stages
    // were made in.
    rootStage.host()->setRoot(true);
    ASSERT_EQ(VmxMessenger::rootHost(), rootStage.host());

    VmxMessenger::showSuccess(other.page(), QStringLiteral("Here"));
    EXPECT_TRUE(other.host()->snackBarShown());
    EXPECT_FALSE(rootStage.host()->snackBarShown());

    // Not null, but in no window, so no host can be reached from it and the message has to go to
    // the root's, which had no bar until now.
    QQuickItem loose;
    VmxMessenger::showError(&loose, QStringLiteral("There"));
    EXPECT_TRUE(rootStage.host()->snackBarShown());
    EXPECT_EQ(rootStage.host()->snackBar().message, QStringLiteral("There"));
}

TEST_F(SnackBarTest, WithNoHostAtAllOnlyTheLogLineIsWritten)
{
    // A host left over from elsewhere would take the message, and the log line would not be
    // written.
    ASSERT_EQ(VmxMessenger::rootHost(), nullptr);
    shell_testing::LogCapture log(QStringLiteral("quorval.messenger"));
    VmxMessenger::showInfo(nullptr, QStringLiteral("Nobody sees this"));
    EXPECT_EQ(log.lines(),
        QStringList {QStringLiteral("[VmxMessenger] No context available to show message: Nobody sees this")});
}

TEST_F(SnackBarTest, ALongMessageShowsTwoLinesAndAnEllipsis)
{
    // Twelve copies of 49 characters make 588, far more than two lines can hold in a window 400
    // wide.
    MessengerStage stage({400, 500});
    QString text;
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("The connection could not be completed this time. ");
    VmxMessenger::showError(nullptr, text);
    auto* message = stage.waitFor(QStringLiteral("snack-bar-message"));
    ASSERT_TRUE(message);
    ASSERT_TRUE(waitUntil([&] { return message->property("truncated").toBool(); }));
    EXPECT_EQ(message->property("lineCount").toInt(), 2);
}

TEST_F(SnackBarTest, AMessageShowsAboveAnOpenSheet)
{
    MessengerStage stage;
    QQmlComponent content(&stage.engine());
    // A body 420 high in a window of 560 makes the sheet reach well up behind the place where the
    // bar appears.
    content.setData("import QtQuick\nRectangle { objectName: 'tall-body'; implicitWidth: 600; implicitHeight: 420;"
                    " color: '#123456' }",
        QUrl());
    ASSERT_TRUE(content.isReady()) << content.errorString().toStdString();
    AppDialogOptions options;
    options.title = QStringLiteral("Withdraw");
    options.icon = {0xF15C, true};
    options.content = &content;
    auto dialog = showAppDialog<int>(stage.page(), std::move(options));
    // With the sheet still sliding, the sampled point might have only the page behind it, and the
    // test would prove nothing about the order.
    ASSERT_TRUE(stage.waitUntilSheetIsUp());

    VmxMessenger::showError(nullptr, QStringLiteral("Failed"));
    ASSERT_TRUE(stage.waitUntilShown(QStringLiteral("snack-bar")));
    auto* message = stage.find<QQuickItem>(QStringLiteral("snack-bar-message"));
    ASSERT_TRUE(message);
    // Just right of the text's end, inside the bar: the bar's colour, not
    // the sheet's (asked again while the bar still settles on a busy machine).
    const QPointF at = message->mapToScene(QPointF(message->width() - 2, message->height() / 2));
    // The grabbed image is in device pixels and the item's position is not: at a ratio of 2, the
    // point (300, 500) is read at (600, 1000).
    const qreal ratio = stage.window().devicePixelRatio();
    QColor seen;
    EXPECT_TRUE(waitUntil([&] {
        seen = stage.grab(milliseconds(50)).pixelColor(QPoint(int(at.x() * ratio), int(at.y() * ratio)));
        return seen == lightColorScheme().error;
    })) << seen.name().toStdString();
}
