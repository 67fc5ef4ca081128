// The messenger's views in both themes, in a Latin, an Arabic and a CJK
// language, at a narrow and a wide size: the snack bars of the four
// severities and an info message with its button, the app's dialog and the
// session dialog. Each must be on show, inside the window, laid out for
// the language's direction and actually drawn. The pictures are written
// for looking at when QUORVAL_GALLERY_DIR is set.

#include "messenger_stage.h"

#include "shell/messenger/app_dialog.h"
#include "shell/messenger/session_expired_dialog.h"
#include "shell/messenger/vmx_messenger.h"
#include "shell/theme.h"
#include "shell/theme_state.h"

#include <QPainter>

using namespace messenger_testing;
using namespace quorval;
using std::chrono::milliseconds;
using testing_support::coloursIn;
using testing_support::drawnOpacity;
using testing_support::sceneBox;
using testing_support::spin;

namespace {

struct Look {
    const char* name;
    bool dark;
    const char* locale;
};

// Both themes and both reading directions occur, though not in every combination: Arabic is shown
// only in light and Chinese only in dark.
constexpr Look kLooks[] = {
    {"light-en", false, "en"},
    {"dark-en", true, "en"},
    {"light-ar", false, "ar"},
    {"dark-zh", true, "zh_SG"},
};

bool rightToLeft(const Look& look)
{
    // An exact match on the locale, so a regional Arabic entry such as "ar_EG" in kLooks would be
    // taken as left-to-right until this is widened.
    return QByteArray(look.locale) == "ar";
}

class GalleryTest : public ::testing::Test {
protected:
    // The theme state is one shared instance, so a dark look would otherwise carry over into
    // whichever test runs next.
    void TearDown() override { ThemeState::instance().show(lightTheme()); }

    // Called on a fresh stage before anything is shown, so that the item is built in the look's
    // theme and language from the start.
    static void wear(const Look& look, MessengerStage& stage)
    {
        ThemeState::instance().show(look.dark ? darkTheme() : lightTheme());
        stage.setLocale(QString::fromLatin1(look.locale));
    }
};

// Waits until the item stands still at full opacity: its entrance is over.
bool settles(MessengerStage& stage, const QString& name)
{
    // Starts as a null rectangle, so an item with a size cannot pass on the first poll: it needs
    // two equal boxes in a row, one spin apart.
    QRectF last;
    return testing_support::waitUntil([&] {
        spin(milliseconds(30));
        const QQuickItem* item = stage.find(name);
        // An item that is missing, hidden or still fading leaves the last box untouched, and the
        // wait goes on. If that never changes, the wait gives up and the caller's ASSERT reports
        // it.
        if (!item || !item->isVisible() || drawnOpacity(item) < 1)
            return false;
        const QRectF box = sceneBox(item);
        const bool still = box == last;
        last = box;
        return still;
    });
}

// On show in the picture: visible, at least `least` in size, wholly inside
// the window and not a flat fill.
void expectOnShow(const QImage& shot, const QQuickItem* item, QSizeF least, const char* what)
{
    // A failed ASSERT in a helper leaves only that helper. The test goes on, so callers that use
    // the pointer afterwards must check it themselves.
    ASSERT_TRUE(item) << what;
    EXPECT_TRUE(item->isVisible()) << what;
    EXPECT_GE(drawnOpacity(item), 1) << what;
    const QRectF box = sceneBox(item);
    EXPECT_GE(box.width(), least.width()) << what;
    EXPECT_GE(box.height(), least.height()) << what;
    // The size in device-independent units, because scene boxes are in those units too. On a
    // screen with ratio 2 the raw image size would be twice the window and let items hang out of
    // it.
    const QRectF window(QPointF(0, 0), shot.deviceIndependentSize());
    EXPECT_TRUE(window.contains(box)) << what << " at " << box.x() << "," << box.y() << " " << box.width() << "x"
                                      << box.height();
    // A box of one single colour counts as nothing drawn, which catches items that have a size and
    // are visible but paint nothing.
    EXPECT_GT(coloursIn(shot, box), 1) << what << ": nothing drawn";
}

// A text item on show whose text is `text` (any non-empty text when none).
void expectText(const QImage& shot, const QQuickItem* item, const std::optional<QString>& text, const char* what)
{
    ASSERT_TRUE(item) << what;
    const QString shown = item->property("text").toString();
    if (text) {
        // The exact string is compared, so the caller passes the text already chosen for the
        // look's language.
        EXPECT_EQ(shown, *text) << what;
    } else {
        EXPECT_FALSE(shown.trimmed().isEmpty()) << what;
    }
    // The minimum is small because a short word in a small font must pass too; the point is that
    // the text has some extent.
    expectOnShow(shot, item, {8, 8}, what);
}

// `inner` lies inside `outer`.
void expectInside(const QQuickItem* inner, const QQuickItem* outer, const char* what)
{
    ASSERT_TRUE(inner && outer) << what;
    // The outer box is widened by half a unit on each side, so that rounding of fractional
    // positions does not fail an item that sits flush with the edge.
    EXPECT_TRUE(sceneBox(outer).adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneBox(inner))) << what;
}

// The icon stands before the text in reading order: to its left, or to
// its right in a right-to-left language.
void expectReadingOrder(const QQuickItem* icon, const QQuickItem* text, const Look& look, const char* what)
{
    ASSERT_TRUE(icon && text) << what;
    // Centres are compared rather than edges, so touching or slightly overlapping boxes still have
    // a clear order.
    const qreal iconX = sceneBox(icon).center().x();
    const qreal textX = sceneBox(text).center().x();
    if (rightToLeft(look)) {
        EXPECT_GT(iconX, textX) << what;
    } else {
        EXPECT_LT(iconX, textX) << what;
    }
}

// Stacks the pictures from top to bottom, flush left. The sheet is as wide as the widest and as
// tall as all together: five pictures of 400 by 150 give 400 by 750. Narrower ones leave grey
// beside them.
QImage column(const QList<QImage>& images)
{
    int width = 0;
    int height = 0;
    for (const QImage& image : images) {
        width = std::max(width, image.width());
        height += image.height();
    }
    QImage sheet(width, height, QImage::Format_ARGB32);
    sheet.fill(Qt::gray);
    QPainter painter(&sheet);
    int y = 0;
    for (const QImage& image : images) {
        painter.drawImage(0, y, image);
        y += image.height();
    }
    return sheet;
}

// The messages in the look's language where the message set has them.
QString text(const char* en, const char* ar, const char* zh, const Look& look)
{
    const QByteArray locale(look.locale);
    // Chinese is matched by prefix because the look's locale is "zh_SG"; whatever is neither
    // Arabic nor Chinese falls back to English.
    return QString::fromUtf8(locale == "ar" ? ar : locale.startsWith("zh") ? zh : en);
}

// The app's dialog: its icon before its whole title, the four lines of
// content and the footer with the button, all inside the panel.
void expectAppDialog(MessengerStage& stage, const QImage& shot, const QString& title, const Look& look)
{
    const QQuickItem* panel = stage.find(QStringLiteral("app-dialog"));
    expectOnShow(shot, panel, {300, 200}, "dialog");
    const auto* titleText = stage.find(QStringLiteral("app-dialog-title"));
    const auto* icon = stage.find(QStringLiteral("app-dialog-icon"));
    expectText(shot, titleText, title, "title");
    // Checked again here because expectText returns on null without stopping this function, and
    // the next line reads through the pointer.
    ASSERT_TRUE(titleText);
    // An elided title would still have the right text property, so the cut has to be asked for
    // separately.
    EXPECT_FALSE(titleText->property("truncated").toBool());
    expectOnShow(shot, icon, {16, 16}, "icon");
    expectReadingOrder(icon, titleText, look, "icon and title");
    const auto* content = stage.find(QStringLiteral("app-dialog-content"));
    ASSERT_TRUE(content);
    // The content element holds what was built from the caller's component in its item property;
    // null means that the component produced nothing.
    const auto* lines = content->property("item").value<QQuickItem*>();
    ASSERT_TRUE(lines) << "no content";
    // Four lines at a pixel size of 15 come to at least 60. Were the repeater empty, the column
    // would have only its padding, 24 above and 24 below, and 48 would fail.
    EXPECT_GT(lines->height(), 4 * 15);
    expectOnShow(shot, content, {200, 60}, "content");
    const auto* footer = stage.find(QStringLiteral("app-dialog-footer"));
    expectOnShow(shot, footer, {200, 40}, "footer");
    for (const auto* part : {titleText, icon, content, footer})
        expectInside(part, panel, "part of the dialog");
}

// The session dialog: its texts in the look's language and its buttons,
// all inside the card; the sign-out button only with a saved
// configuration.
void expectSessionDialog(MessengerStage& stage, const QImage& shot, bool saved)
{
    const QQuickItem* card = stage.find(QStringLiteral("session-expired-card"));
    expectOnShow(shot, card, {200, 300}, "card");
    for (const char* name : {"session-expired-title", "session-expired-message"}) {
        // Passing no expected text accepts any wording that is not blank, so this helper needs no
        // look.
        expectText(shot, stage.find(QString::fromLatin1(name)), std::nullopt, name);
        expectInside(stage.find(QString::fromLatin1(name)), card, name);
    }
    for (const char* name : {"session-expired-note", "session-expired-sign-in", "session-expired-skip"}) {
        expectOnShow(shot, stage.find(QString::fromLatin1(name)), {100, 24}, name);
        expectInside(stage.find(QString::fromLatin1(name)), card, name);
    }
    // The button is expected to exist in both cases and only its visibility differs, so a null
    // here is a failure even when nothing is saved.
    const auto* secondary = stage.find(QStringLiteral("session-expired-secondary"));
    ASSERT_TRUE(secondary);
    EXPECT_EQ(secondary->isVisible(), saved);
    // Size and place are checked only for the visible button, since expectOnShow would reject a
    // hidden one.
    if (saved) {
        expectOnShow(shot, secondary, {100, 32}, "sign-out button");
        expectInside(secondary, card, "sign-out button");
    }
}

} // namespace

TEST_F(GalleryTest, SnackBars)
{
    for (const Look& look : kLooks) {
        for (const QSize size : {QSize(400, 150), QSize(1000, 150)}) {
            SCOPED_TRACE(std::string(look.name) + " " + std::to_string(size.width()));
            // A new stage for each look and size, so no bar or layout from the previous round can
            // be found by name.
            MessengerStage stage(size);
            wear(look, stage);
            stage.host()->setTimeScaleForTesting(100);
            QList<QImage> shots;
            // Shows one message, waits for it to stand still, then checks it and keeps its
            // picture. The ASSERTs in here leave the lambda only, so after a failure the remaining
            // messages are still tried and the sheet has one picture fewer.
            const auto shoot = [&](const std::function<void()>& show) {
                show();
                ASSERT_TRUE(settles(stage, QStringLiteral("snack-bar")));
                const QImage shot = stage.grab(milliseconds(0));
                // The expected text, colour and action are read from the host, so the checks
                // compare what is drawn with what the host says it is showing.
                const SnackBar shown = stage.host()->snackBar();
                SCOPED_TRACE(shown.message.toStdString());
                const QQuickItem* bar = stage.find(QStringLiteral("snack-bar"));
                // The bar must span at least half the window: 200 of 400, or 500 of 1000.
                expectOnShow(shot, bar, {size.width() / 2.0, 32}, "snack bar");
                const auto* message = stage.find(QStringLiteral("snack-bar-message"));
                const auto* icon = stage.find(QStringLiteral("snack-bar-icon"));
                expectText(shot, message, shown.message, "message");
                expectOnShow(shot, icon, {12, 12}, "icon");
                expectReadingOrder(icon, message, look, "icon and message");
                const auto* action = stage.find(QStringLiteral("snack-bar-action"));
                ASSERT_TRUE(action);
                // The action item exists in every bar and is merely hidden without an action, as
                // the first four messages expect.
                EXPECT_EQ(action->isVisible(), shown.hasAction);
                if (shown.hasAction) {
                    EXPECT_FALSE(shown.actionLabel.isEmpty());
                    expectOnShow(shot, action, {24, 16}, "action");
                    expectInside(action, bar, "action in the bar");
                }
                // The bar's own colour, beside its start edge.
                const QRectF box = sceneBox(bar);
                // Sampled 4 units in from the left edge at mid-height, where neither icon nor text
                // should cover the fill. The comparison is by closeness, not equality.
                EXPECT_TRUE(testing_support::closeColours(
                    testing_support::colourAt(shot, {box.left() + 4, box.center().y()}), shown.background))
                    << testing_support::colourAt(shot, {box.left() + 4, box.center().y()}).name().toStdString()
                    << " is not " << shown.background.name().toStdString();
                shots.push_back(shot);
            };
            shoot([&] {
                VmxMessenger::showSuccess(
                    nullptr, text("Device removed successfully", "تمت إزالة الجهاز بنجاح", "设备已成功移除", look));
            });
            shoot([&] {
                // The longest message of the five. At a width of 400 it has the least room, and
                // the bar must still lie wholly inside the 150 high window.
                VmxMessenger::showError(nullptr,
                    text("Login failed. The server could not be reached in time, "
                         "please check the network and try once more.",
                        "فشل تسجيل الدخول. تعذر الوصول إلى الخادم في الوقت المناسب، "
                        "يرجى التحقق من الشبكة والمحاولة مرة أخرى.",
                        "登录失败。无法及时连接到服务器，请检查网络后再试一次。", look));
            });
            shoot([&] {
                VmxMessenger::showWarning(nullptr,
                    text("Please activate a membership to continue", "يرجى تفعيل العضوية للمتابعة", "请激活会员以继续",
                        look));
            });
            shoot([&] { VmxMessenger::showInfo(nullptr, text("Copied to clipboard", "تم النسخ", "已复制", look)); });
            shoot([&] {
                // The only call that passes an action, so it alone takes the hasAction branch of
                // the checks. The callback is empty because the button is looked at but not
                // pressed.
                VmxMessenger::showInfo(nullptr,
                    text("Connected. Open the dashboard to see the status.",
                        "تم الاتصال. افتح لوحة التحكم لرؤية الحالة.", "已连接。打开仪表板查看状态。", look),
                    milliseconds(3000),
                    SnackBarAction {text("Go to Dashboard", "لوحة التحكم", "前往仪表板", look), [] {}});
            });
            saveForLooking(column(shots),
                QStringLiteral("snack-bars-%1-%2.png").arg(QString::fromLatin1(look.name)).arg(size.width()));
        }
    }
}

TEST_F(GalleryTest, AppDialog)
{
    for (const Look& look : kLooks) {
        for (const QSize size : {QSize(420, 760), QSize(1280, 800)}) {
            SCOPED_TRACE(std::string(look.name) + " " + std::to_string(size.width()));
            MessengerStage stage(size);
            wear(look, stage);
            // Built with the stage's engine, so it must be created after the stage.
            QQmlComponent content(&stage.engine());
            // Each line's text guards against messages that are still null and fills in once they
            // arrive. The index gives four different lines, ending in 1 to 4.
            content.setData("import QtQuick\nimport Quorval\n"
                            "Column { padding: 24; spacing: 12\n"
                            "  Repeater { model: 4; Text { textFormat: Text.PlainText; font.pixelSize: 15;"
                            "   color: Theme.colors.onSurface;"
                            "   text: (LocalizationScope.messages ? LocalizationScope.messages.deviceInformation"
                            "   : '') + ' ' + (index + 1) } } }",
                QUrl());
            QQmlComponent action(&stage.engine());
            action.setData("import QtQuick\nimport Quorval\n"
                           "AppDialogButton { isPrimary: true; label: LocalizationScope.messages ?"
                           " LocalizationScope.messages.close : ''; onClicked: ModalRoute.close(true) }",
                QUrl());
            AppDialogOptions options;
            options.title = text("Device Details", "تفاصيل الجهاز", "设备详情", look);
            options.icon = {0xF108, false};
            // The options hold plain pointers, so the components are locals that outlast both
            // dialogs' checks.
            options.content = &content;
            options.action = &action;
            openAppDialog(nullptr, options);
            ASSERT_TRUE(settles(stage, QStringLiteral("app-dialog")));
            const QImage primary = stage.grab(milliseconds(0));
            expectAppDialog(stage, primary, options.title, look);
            saveForLooking(
                primary, QStringLiteral("app-dialog-%1-%2.png").arg(QString::fromLatin1(look.name)).arg(size.width()));

            QQmlComponent destructive(&stage.engine());
            destructive.setData("import QtQuick\nimport Quorval\n"
                                "AppDialogButton { isDestructive: true; label: 'Remove Device' }",
                QUrl());
            // The first dialog has to be gone before the second opens. Both use the same object
            // names, so settles and find could otherwise pick up the old one.
            stage.host()->topRoute()->close();
            ASSERT_TRUE(testing_support::waitUntil([&] { return !stage.find(QStringLiteral("app-dialog")); }));
            // The same options are used again with only the button and the accent changed; title,
            // icon and content stay, so the same checks apply.
            options.action = &destructive;
            // Taken from the scheme of the look's own theme, so the accent fits the dark and the
            // light dialog alike.
            options.accentColor = (look.dark ? darkColorScheme() : lightColorScheme()).error;
            openAppDialog(nullptr, options);
            ASSERT_TRUE(settles(stage, QStringLiteral("app-dialog")));
            const QImage destroying = stage.grab(milliseconds(0));
            expectAppDialog(stage, destroying, options.title, look);
            saveForLooking(destroying,
                QStringLiteral("app-dialog-destructive-%1-%2.png")
                    .arg(QString::fromLatin1(look.name))
                    .arg(size.width()));
        }
    }
}

TEST_F(GalleryTest, SessionExpiredDialog)
{
    for (const Look& look : kLooks) {
        for (const bool saved : {true, false}) {
            SCOPED_TRACE(std::string(look.name) + (saved ? " saved" : " none saved"));
            MessengerStage stage({720, 720});
            wear(look, stage);
            // The returned task is kept while the dialog is examined and handed to runTask only
            // after the route has been closed. The three callbacks are empty because no button is
            // pressed here.
            auto task = showSessionDialog(
                nullptr, saved, [] {}, [] {}, [] {});
            ASSERT_TRUE(settles(stage, QStringLiteral("session-expired-card")));
            const QImage shot = stage.grab(milliseconds(0));
            expectSessionDialog(stage, shot, saved);
            saveForLooking(shot,
                QStringLiteral("session-dialog-%1%2.png")
                    .arg(QString::fromLatin1(look.name))
                    .arg(saved ? "" : "-no-sign-out"));
            stage.host()->topRoute()->close();
            testing_support::runTask(std::move(task));
        }
    }
    // The narrowest window: the card shrinks with it and keeps everything
    // inside.
    MessengerStage narrow({320, 640});
    auto task = showSessionDialog(
        nullptr, true, [] {}, [] {}, [] {});
    ASSERT_TRUE(settles(narrow, QStringLiteral("session-expired-card")));
    const QImage shot = narrow.grab(milliseconds(0));
    expectSessionDialog(narrow, shot, true);
    // Together with the minimum in expectSessionDialog and the 320 wide window, this puts the card
    // between 200 and 320 wide.
    EXPECT_LT(sceneBox(narrow.find(QStringLiteral("session-expired-card"))).width(), 340);
    saveForLooking(shot, QStringLiteral("session-dialog-narrow.png"));
    narrow.host()->topRoute()->close();
    testing_support::runTask(std::move(task));
}
