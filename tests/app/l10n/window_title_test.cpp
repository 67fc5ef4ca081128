// The window title follows the application name of the current language
// over the branding channel, one "setTitle" per change, after its frame.

#include "channels/method_channel.h"
#include "l10n/localization_scope.h"
#include "l10n/window_title_sync.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QQuickWindow>

using namespace quorval;
using testing_support::spin;
using testing_support::waitUntil;

namespace {

class WindowTitleTest : public ::testing::Test {
protected:
    engine::MessengerLink link;
    engine::MethodChannel host {link.platformSide(), WindowTitleSync::kBrandingChannel};
    QStringList titles;
    QQuickWindow window;
    LocalizationScope* scope = nullptr;

    void SetUp() override
    {
        host.setMethodCallHandler([this](const engine::MethodCall& call, engine::MethodResult result) {
            const std::string* title = call.arguments.getIf<std::string>();
            titles.push_back(call.method == "setTitle" && title ? QString::fromStdString(*title) : QStringLiteral("?"));
            // The host refuses some titles; the app ignores the answer.
            result.error("invalid_title");
        });
        window.resize(200, 100);
        scope = new LocalizationScope(window.contentItem());
        auto* sync = new WindowTitleSync();
        sync->setMessenger(&link.appSide());
        sync->setParentItem(scope);
        window.show();
    }

    bool sent(const QStringList& expected)
    {
        return waitUntil([&] { return titles == expected; });
    }
};

} // namespace

TEST_F(WindowTitleTest, SendsTheNameAndFollowsTheLanguage)
{
    ASSERT_TRUE(sent({QStringLiteral("Quorval")})) << titles.join(u'|').toStdString();
    scope->setLocaleName(QStringLiteral("ru"));
    ASSERT_TRUE(sent({QStringLiteral("Quorval"), QStringLiteral("Кворвал")})) << titles.join(u'|').toStdString();
}

TEST_F(WindowTitleTest, TwoChangesBeforeAFrameSendTheNewerOnly)
{
    ASSERT_TRUE(sent({QStringLiteral("Quorval")}));
    scope->setLocaleName(QStringLiteral("ja"));
    scope->setLocaleName(QStringLiteral("ko"));
    ASSERT_TRUE(sent({QStringLiteral("Quorval"), QStringLiteral("쿼르발")})) << titles.join(u'|').toStdString();
    spin(std::chrono::milliseconds(100));
    EXPECT_EQ(titles.size(), 2);
}

TEST_F(WindowTitleTest, ALanguageWithTheSameNameSendsNothing)
{
    ASSERT_TRUE(sent({QStringLiteral("Quorval")}));
    scope->setLocaleName(QStringLiteral("de"));
    scope->setLocaleName(QStringLiteral("fr"));
    window.contentItem()->update();
    spin(std::chrono::milliseconds(150));
    EXPECT_EQ(titles, QStringList {QStringLiteral("Quorval")});
}

// The caption takes the name as the tables hold it: the views' direction
// mark stays out of it, so Urdu's Latin name is the English one.
TEST_F(WindowTitleTest, ARightToLeftLanguageSendsTheNameWithoutAMark)
{
    ASSERT_TRUE(sent({QStringLiteral("Quorval")}));
    scope->setLocaleName(QStringLiteral("ur"));
    window.contentItem()->update();
    spin(std::chrono::milliseconds(150));
    EXPECT_EQ(titles, QStringList {QStringLiteral("Quorval")});
    scope->setLocaleName(QStringLiteral("fa"));
    scope->setLocaleName(QStringLiteral("ar"));
    ASSERT_TRUE(sent({QStringLiteral("Quorval"), QString::fromUtf8("كوورفال")})) << titles.join(u'|').toStdString();
}
