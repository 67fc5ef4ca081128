// The app's dialog form: the panel over its barrier, the value it closes
// with as the caller's type, and the ways the user dismisses it.

#include "messenger_stage.h"

#include "core/theme.h"
#include "core/theme_state.h"
#include "ui/messenger/app_dialog.h"
#include "ui/messenger/vmx_messenger.h"

using namespace messenger_testing;
using namespace quorval;
using std::chrono::milliseconds;
using testing_support::runTask;
using testing_support::spin;
using testing_support::waitUntil;

namespace {

// Opens dialogs on a stage window from two small QML components, a body and a button. Tests reach
// the parts by object name, wait for the panel to arrive, act on it, then wait for it to leave
// before opening another.
class AppDialogTest : public ::testing::Test {
protected:
    // Declared before the components because they use its engine; members are destroyed in reverse
    // order, so the engine outlives them.
    MessengerStage stage;
    QQmlComponent content {&stage.engine()};
    QQmlComponent action {&stage.engine()};

    void SetUp() override
    {
        // The theme state is shared by the whole process, so it is set anew for each test. The
        // colour test compares against the light scheme.
        ThemeState::instance().show(lightTheme());
        content.setData("import QtQuick\nText { objectName: 'dialog-body'; text: 'Body' }", QUrl());
        // The caller's button closes the dialog itself, with its value.
        action.setData("import QtQuick\nimport Quorval.Ui\n"
                       "AppDialogButton { objectName: 'dialog-ok'; label: 'OK'; isPrimary: true;"
                       " onClicked: ModalRoute.close(42) }",
            QUrl());
        ASSERT_TRUE(content.isReady()) << content.errorString().toStdString();
        ASSERT_TRUE(action.isReady()) << action.errorString().toStdString();
    }

    // The options point to the fixture's components without owning them, so those must stay alive
    // while a dialog built from them is open.
    AppDialogOptions options(QString title = QStringLiteral("Device Details"))
    {
        AppDialogOptions o;
        o.title = std::move(title);
        o.icon = {0xF15C, true};
        o.content = &content;
        o.action = &action;
        return o;
    }

    // Starts the dialog and answers its result once `close` has run.
    std::optional<std::optional<int>> resultAfter(const std::function<void()>& close, AppDialogOptions o)
    {
        // The dialog has to be on screen before the task is awaited, because the closing action
        // needs something to act on. An empty outer result means that the dialog did not come up;
        // an empty inner one is the dialog's own answer.
        auto task = showAppDialog<int>(stage.page(), std::move(o));
        // The panel slides up first.
        if (!stage.waitFor(QStringLiteral("dialog-ok")) || !stage.waitUntilSheetIsUp())
            return std::nullopt;
        close();
        return runTask(std::move(task));
    }
};

} // namespace

TEST_F(AppDialogTest, TheButtonClosesItWithTheCallersTypedValue)
{
    auto result = resultAfter([&] { stage.click(stage.find(QStringLiteral("dialog-ok"))); }, options());
    // Checks the outer layer first, so that a dialog which failed to open is not mistaken for one
    // that was dismissed.
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, std::optional<int>(42));
    // Gone after its exit.
    EXPECT_TRUE(waitUntil([&] { return !stage.find(QStringLiteral("app-dialog-sheet")); }));
    // Checked after the panel has gone, as the exit animation runs on after the answer is given.
    EXPECT_EQ(stage.host()->routeCount(), 0);
}

TEST_F(AppDialogTest, DismissingItAnswersNone)
{
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"a tap outside the panel",
            [&] {
                // The point lies near the top of the window, above the panel that has slid up from
                // below, so the tap falls on the barrier.
                stage.clickAt({360, 40});
            }},
        {"Escape", [&] { stage.press(Qt::Key_Escape); }},
    };
    for (const auto& [name, dismiss] : ways) {
        SCOPED_TRACE(name);
        auto result = resultAfter(dismiss, options());
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, std::nullopt);
        // The next round searches by the same object names, so a panel still sliding out could be
        // found in place of the new one.
        ASSERT_TRUE(waitUntil([&] { return !stage.find(QStringLiteral("app-dialog-sheet")); }));
    }
}

// Its button runs once: a second tap or Space while the panel slides out
// reaches nothing.
TEST_F(AppDialogTest, WhileItClosesItsButtonTakesNoSecondPress)
{
    // Both ways act on the button during the exit. Space depends on the button having been given
    // the focus beforehand.
    const std::pair<const char*, std::function<void(QQuickItem*)>> seconds[] = {
        {"a second tap", [&](QQuickItem* button) { stage.click(button); }},
        {"Space on the focused button", [&](QQuickItem*) { stage.press(Qt::Key_Space); }},
    };
    for (const auto& [name, again] : seconds) {
        SCOPED_TRACE(name);
        // This button counts its own presses and closes with the count, so a second run of its
        // handler would show up as 2.
        QQmlComponent counted(&stage.engine());
        counted.setData("import QtQuick\nimport Quorval.Ui\n"
                        "AppDialogButton { objectName: 'dialog-ok'; label: 'OK'; property int presses: 0;"
                        " onClicked: { presses++; ModalRoute.close(presses) } }",
            QUrl());
        ASSERT_TRUE(counted.isReady()) << counted.errorString().toStdString();
        AppDialogOptions o = options();
        o.action = &counted;
        ModalRoute* route = openAppDialog(stage.page(), o);
        ASSERT_TRUE(route);
        // The pointer becomes null if the dialog deletes the button, which lets the test notice
        // that before using it again.
        QPointer<QQuickItem> button = stage.waitFor(QStringLiteral("dialog-ok"));
        ASSERT_TRUE(button && stage.waitUntilSheetIsUp());
        button->forceActiveFocus();
        stage.click(button);
        // The route counts as closed at the first click while the panel is still moving. The
        // second press is aimed at that interval.
        ASSERT_FALSE(route->isOpen());
        // Without a button still in place, the second press would prove nothing.
        ASSERT_TRUE(button);
        again(button);
        EXPECT_EQ(button->property("presses").toInt(), 1);
        ASSERT_TRUE(waitUntil([&] { return !stage.find(QStringLiteral("app-dialog-sheet")); }));
    }
}

TEST_F(AppDialogTest, ATapOnThePanelItselfKeepsItOpen)
{
    ModalRoute* route = openAppDialog(stage.page(), options());
    ASSERT_TRUE(route);
    QQuickItem* body = stage.waitFor(QStringLiteral("dialog-body"));
    // While the panel is moving, a click could miss the item it is aimed at.
    ASSERT_TRUE(stage.waitUntilSheetIsUp());
    stage.click(body);
    stage.click(stage.find(QStringLiteral("app-dialog-title")));
    // Closing shows no event to wait for when it does not happen, so the loop runs for a moment to
    // let a wrong close take effect.
    spin(milliseconds(100));
    EXPECT_TRUE(route->isOpen());
}

TEST_F(AppDialogTest, IconHandleAndDividerFollowTheAccentOrThePrimaryColour)
{
    // Opens a dialog with the given accent, compares its three coloured parts and returns their
    // shared colour. It uses expectations rather than assertions because a fatal assertion cannot
    // leave a function that returns a value.
    const auto accentOf = [&](std::optional<QColor> accent) {
        AppDialogOptions o = options();
        o.accentColor = accent;
        ModalRoute* route = openAppDialog(stage.page(), o);
        EXPECT_TRUE(route);
        stage.waitFor(QStringLiteral("app-dialog-handle"));
        const QColor handle = stage.find(QStringLiteral("app-dialog-handle"))->property("color").value<QColor>();
        const QColor icon = stage.find(QStringLiteral("app-dialog-icon"))->property("color").value<QColor>();
        const QColor divider = stage.find(QStringLiteral("app-dialog-divider"))->property("color").value<QColor>();
        // Comparing through rgb ignores the opacity, which differs between the parts. The handle's
        // 0.3 and the divider's 0.15 are checked separately, with a margin for rounding in the
        // stored alpha.
        EXPECT_EQ(icon.rgb(), handle.rgb());
        EXPECT_EQ(divider.rgb(), handle.rgb());
        EXPECT_NEAR(handle.alphaF(), 0.3, 0.01);
        EXPECT_NEAR(divider.alphaF(), 0.15, 0.01);
        route->close();
        // Waits until this panel has gone, so the next call does not read the colours of the old
        // one.
        waitUntil([&] { return !stage.find(QStringLiteral("app-dialog-sheet")); });
        return icon.rgb();
    };
    EXPECT_EQ(accentOf(std::nullopt), lightColorScheme().primary.rgb());
    EXPECT_EQ(accentOf(QColor("#E53935")), QColor("#E53935").rgb());
}

TEST_F(AppDialogTest, ALongTitleKeepsToOneLine)
{
    ModalRoute* route = openAppDialog(
        stage.page(), options(QStringLiteral("A title far too long to fit the panel's heading on a single line")));
    ASSERT_TRUE(route);
    // Narrows the window while the dialog is open, which also shows that the title is laid out
    // again for the new width.
    stage.resize({420, 560});
    auto* title = stage.waitFor(QStringLiteral("app-dialog-title"));
    // The truncated flag changes with the next layout rather than with the resize call, so it is
    // polled.
    ASSERT_TRUE(waitUntil([&] { return title->property("truncated").toBool(); }));
    EXPECT_EQ(title->property("lineCount").toInt(), 1);
}

TEST_F(AppDialogTest, WithoutAWindowToShowItOnTheAnswerIsNoneAtOnce)
{
    stage.clear();
    // With no item to open on, the task must still finish, and with an empty answer, or its caller
    // would wait forever.
    auto result = runTask(showAppDialog<int>(nullptr, options()));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, std::nullopt);
}

// An invalid value and a null both count as no answer. A text that cannot be read as a number does
// too, so the caller does not receive a made-up 0.
TEST(DialogResultTest, TheValueComesBackAsTheCallersType)
{
    EXPECT_EQ(dialogResult<bool>(QVariant(true)), std::optional<bool>(true));
    EXPECT_EQ(dialogResult<bool>(QVariant()), std::nullopt);
    EXPECT_EQ(dialogResult<int>(QVariant::fromValue(nullptr)), std::nullopt);
    EXPECT_EQ(dialogResult<QString>(QVariant(QStringLiteral("zh"))), std::optional<QString>(QStringLiteral("zh")));
    EXPECT_EQ(dialogResult<int>(QVariant(QStringLiteral("not a number"))), std::nullopt);
}

// A closed dialog gives the keyboard focus back to the item that had it,
// unless that item went or was hidden meanwhile.
TEST_F(AppDialogTest, AClosedDialogGivesTheFocusBackToItsOpener)
{
    // What happens to the opener while the dialog is up, before Escape closes it.
    enum class Meanwhile { nothing, hidden, gone };
    const std::pair<const char*, Meanwhile> cases[] = {
        {"still there", Meanwhile::nothing},
        {"hidden", Meanwhile::hidden},
        {"gone", Meanwhile::gone},
    };
    QQmlComponent openerView(&stage.engine());
    // The opener can take the focus but is not part of the dialog, so its name tells the two apart
    // afterwards.
    openerView.setData("import QtQuick\nRectangle { objectName: 'opener'; width: 40; height: 40;"
                       " activeFocusOnTab: true }",
        QUrl());
    ASSERT_TRUE(openerView.isReady()) << openerView.errorString().toStdString();
    for (const auto& [name, meanwhile] : cases) {
        SCOPED_TRACE(name);
        // Owned by the test and not by the page, so the last case can delete it while the dialog
        // is still open.
        std::unique_ptr<QQuickItem> opener(qobject_cast<QQuickItem*>(openerView.create()));
        ASSERT_TRUE(opener);
        opener->setParentItem(stage.page());
        opener->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(opener->hasActiveFocus());
        auto result = resultAfter(
            [&] {
                // The open dialog must have taken the focus; otherwise finding it on the opener
                // later would not show that it was given back.
                EXPECT_FALSE(opener->hasActiveFocus());
                if (meanwhile == Meanwhile::hidden)
                    opener->setVisible(false);
                if (meanwhile == Meanwhile::gone)
                    opener.reset();
                // The opener is hidden or deleted before this key closes the dialog, so the return
                // of the focus meets the changed state.
                stage.press(Qt::Key_Escape);
            },
            options());
        ASSERT_TRUE(result);
        ASSERT_TRUE(waitUntil([&] { return !stage.find(QStringLiteral("app-dialog-sheet")); }));
        QQuickItem* focus = stage.window().activeFocusItem();
        // The pointer can be compared just in the first case. After deletion it is null, so the
        // other cases check the name of whatever holds the focus, and no focus at all is accepted
        // too.
        if (meanwhile == Meanwhile::nothing)
            EXPECT_EQ(focus, opener.get());
        else
            EXPECT_TRUE(!focus || focus->objectName() != QLatin1String("opener"));
    }
}
