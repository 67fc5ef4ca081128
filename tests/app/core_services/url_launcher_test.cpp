// The URL launcher's client: which addresses leave the app, and what the
// host's answers become.

#include "core/services/url_launcher.h"

#include "channels/method_channel.h"
#include "plugins/platform_plugins.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace {

using quorval::openExternalUrl;
using quorval::UrlLauncher;

// Replaces the launch step with a coroutine that records each address and returns a preset answer,
// so no browser opens and a test can tell a refused address from a failed launch.
class UrlLauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The address is taken by value so that the coroutine frame keeps its own copy. The
        // captured this lives in the closure and not in the frame, so fixture and closure have to
        // outlast the task.
        UrlLauncher::setLaunchForTesting([this](QString url) -> QCoro::Task<bool> {
            launched.append(url);
            co_return answer;
        });
    }
    // An empty function takes the recorder out again before the fixture it points to is destroyed.
    void TearDown() override { UrlLauncher::setLaunchForTesting({}); }

    // waitFor runs an event loop until the task finishes, which lets the tests stay ordinary
    // functions.
    bool open(const QString& text) { return QCoro::waitFor(openExternalUrl(QUrl(text))); }

    QStringList launched;
    bool answer = true;
};

TEST_F(UrlLauncherTest, OnlyWebAddressesWithAHostAreHandedOver)
{
    // QUrl lowers the scheme's case, so HTTPS passes. The last three rows fail for want of a host,
    // and the empty text has no scheme either.
    const struct {
        const char* url;
        bool handed;
    } cases[] = {
        {"https://quorval.example/", true},
        {"http://quorval.example/help?x=1", true},
        {"HTTPS://quorval.example", true},
        {"mailto:support@quorval.example", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"quorval://open", false},
        {"https://", false},
        {"https:///path-only", false},
        {"", false},
    };
    for (const auto& c : cases) {
        launched.clear();
        EXPECT_EQ(open(QString::fromUtf8(c.url)), c.handed) << c.url;
        // The result alone could not show whether a refused address had still reached the
        // launcher; the empty list does.
        EXPECT_EQ(launched.size(), c.handed ? 1 : 0) << c.url;
    }
}

TEST_F(UrlLauncherTest, TheLaunchersAnswerIsTheResult)
{
    answer = false;
    EXPECT_FALSE(open(QStringLiteral("https://quorval.example/")));
    // The address was handed over once, so this false comes from the launcher and not from the
    // address check.
    EXPECT_EQ(launched, QStringList {QStringLiteral("https://quorval.example/")});
}

TEST(UrlLauncherChannelTest, HostAnswersAndErrorsReachTheCaller)
{
    namespace u = engine::plugins::url_launcher;
    // The link joins two messengers: the host handler listens on the platform side and the
    // launcher calls from the app side. It is declared first so that it outlives both.
    engine::MessengerLink link;
    engine::MethodChannel host(link.platformSide(), u::kMethodChannel);
    QStringList seen;
    bool fail = false;
    host.setMethodCallHandler([&](const engine::MethodCall& call, engine::MethodResult result) {
        if (call.method != u::kLaunch) {
            result.notImplemented();
            return;
        }
        // Arguments of another type give a null pointer and are not recorded, so the check of seen
        // below also proves that the address travels as a plain string.
        if (const auto* text = call.arguments.getIf<std::string>())
            seen.append(QString::fromStdString(*text));
        if (fail)
            result.error("LAUNCH_FAILED", "no browser");
        else
            result.success(engine::EncodableValue(true));
    });
    UrlLauncher launcher(&link.appSide());
    EXPECT_TRUE(QCoro::waitFor(launcher.launch(QStringLiteral("https://quorval.example/a"))));
    EXPECT_EQ(seen, QStringList {QStringLiteral("https://quorval.example/a")});
    // The handler holds this flag by reference, so setting it changes the answer to the next call.
    // The channel error then has to surface as UrlLaunchError.
    fail = true;
    EXPECT_THROW(QCoro::waitFor(launcher.launch(QStringLiteral("https://quorval.example/b"))), quorval::UrlLaunchError);
    // Without a messenger there is no host to answer, and the call has to end in the same
    // exception type instead of waiting.
    UrlLauncher silent(nullptr);
    EXPECT_THROW(QCoro::waitFor(silent.launch(QStringLiteral("https://quorval.example/c"))), quorval::UrlLaunchError);
}

} // namespace
