// Renders the messenger's views for looking at them: the snack bars of the
// four severities and an info message with its button, the app's dialog
// and the session dialog, in both themes and in a Latin, an Arabic and a
// CJK language. Writes PNGs only when QUORVAL_GALLERY_DIR is set.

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
using testing_support::waitUntil;

namespace {

struct Look {
    const char* name;
    bool dark;
    const char* locale;
};

constexpr Look kLooks[] = {
    {"light-en", false, "en"},
    {"dark-en", true, "en"},
    {"light-ar", false, "ar"},
    {"dark-zh", true, "zh_SG"},
};

class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QUORVAL_GALLERY_DIR"))
            GTEST_SKIP() << "QUORVAL_GALLERY_DIR is not set";
    }
    void TearDown() override { ThemeState::instance().show(lightTheme()); }

    static void wear(const Look& look, MessengerStage& stage)
    {
        ThemeState::instance().show(look.dark ? darkTheme() : lightTheme());
        stage.setLocale(QString::fromLatin1(look.locale));
    }
};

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
    return QString::fromUtf8(locale == "ar" ? ar : locale.startsWith("zh") ? zh : en);
}

} // namespace

TEST_F(GalleryTest, SnackBars)
{
    for (const Look& look : kLooks) {
        for (const QSize size : {QSize(400, 150), QSize(1000, 150)}) {
            MessengerStage stage(size);
            wear(look, stage);
            stage.host()->setTimeScaleForTesting(100);
            QList<QImage> shots;
            const auto shoot = [&](const std::function<void()>& show) {
                show();
                shots.push_back(stage.grab());
            };
            shoot([&] {
                VmxMessenger::showSuccess(
                    nullptr, text("Device removed successfully", "تمت إزالة الجهاز بنجاح", "设备已成功移除", look));
            });
            shoot([&] {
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
            MessengerStage stage(size);
            wear(look, stage);
            QQmlComponent content(&stage.engine());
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
            options.content = &content;
            options.action = &action;
            openAppDialog(nullptr, options);
            saveForLooking(stage.grab(milliseconds(600)),
                QStringLiteral("app-dialog-%1-%2.png").arg(QString::fromLatin1(look.name)).arg(size.width()));

            QQmlComponent destructive(&stage.engine());
            destructive.setData("import QtQuick\nimport Quorval\n"
                                "AppDialogButton { isDestructive: true; label: 'Remove Device' }",
                QUrl());
            stage.host()->topRoute()->close();
            ASSERT_TRUE(waitUntil([&] { return stage.host()->routeCount() == 0; }));
            options.action = &destructive;
            options.accentColor = (look.dark ? darkColorScheme() : lightColorScheme()).error;
            openAppDialog(nullptr, options);
            saveForLooking(stage.grab(milliseconds(600)),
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
            MessengerStage stage({720, 720});
            wear(look, stage);
            auto task = showSessionDialog(
                nullptr, saved, [] {}, [] {}, [] {});
            saveForLooking(stage.grab(milliseconds(500)),
                QStringLiteral("session-dialog-%1%2.png")
                    .arg(QString::fromLatin1(look.name))
                    .arg(saved ? "" : "-no-sign-out"));
            stage.host()->topRoute()->close();
            testing_support::runTask(std::move(task));
        }
    }
    MessengerStage narrow({320, 640});
    auto task = showSessionDialog(
        nullptr, true, [] {}, [] {}, [] {});
    saveForLooking(narrow.grab(milliseconds(500)), QStringLiteral("session-dialog-narrow.png"));
    narrow.host()->topRoute()->close();
    testing_support::runTask(std::move(task));
}
