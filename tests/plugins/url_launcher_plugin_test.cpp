// The URL launcher: only http, https and mailto ever reach the system.

#include "plugin_test_fixture.h"
#include "plugins/platform_plugins.h"
#include "plugins/url_launcher/url_launcher_plugin.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

using namespace engine;
using namespace engine::plugins;
using plugin_tests::PluginTest;

namespace {

class UrlLauncherTest : public PluginTest {
protected:
    std::vector<QUrl> launched;
    bool launchAnswer = true;
    // Atomic because the callback may set it from another thread than the one running the test.
    std::atomic<bool> launchedOffGuiThread = false;

    void SetUp() override
    {
        // Replaces the system's launcher. It notes the thread it runs on, keeps the URL and
        // returns whatever answer the test has chosen.
        RegisterUrlLauncherPlugin(*registrar, [this](const QUrl& url) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                launchedOffGuiThread = true;
            launched.push_back(url);
            return launchAnswer;
        });
    }

    MethodResponse ask(const char* method, const EncodableValue& url)
    {
        return call(url_launcher::kMethodChannel, method, url);
    }
};

} // namespace

TEST_F(UrlLauncherTest, OnlyWebAndMailAddressesAreLaunched)
{
    struct Case {
        const char* url;
        bool launchable;
    };
    const std::vector<Case> cases = {
        {"https://quorval.example/r/AB12", true},
        {"http://example.com", true},
        {"HTTPS://Example.COM/Path?q=1#frag", true},
        {"https://api.whatsapp.com/send?text=Use%20my%20code", true},
        {"mailto:support@quorval.example?subject=Help", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<script>x</script>", false},
        {"ftp://example.com/file", false},
        {"weixin://moments?text=x", false},
        {"tg://msg?text=x", false},
        {"/usr/bin/xterm", false},
        {"example.com", false},
        {"https://", false},
        {"http:///no-host", false},
        {"https://exa mple.com", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(ask(url_launcher::kCanLaunch, c.url), MethodResponse::success(c.launchable));
        // Empties the record so that the size checked below counts this row's launch alone.
        launched.clear();
        // A refused URL is answered with a success reply holding false, not with an error; errors
        // are for arguments that aren't text.
        EXPECT_EQ(ask(url_launcher::kLaunch, c.url), MethodResponse::success(c.launchable));
        if (c.launchable) {
            // Has to be an ASSERT, since the next line reads the first element.
            ASSERT_EQ(launched.size(), 1u);
            EXPECT_EQ(launched[0], QUrl(QString::fromUtf8(c.url)));
        } else {
            EXPECT_TRUE(launched.empty()) << "handed to the system";
        }
    }
    // The flag isn't reset between rows, so a single launch off the GUI thread is enough to fail
    // here.
    EXPECT_FALSE(launchedOffGuiThread.load());
}

TEST_F(UrlLauncherTest, LaunchAnswersWhatTheSystemDid)
{
    launchAnswer = false;
    EXPECT_EQ(ask(url_launcher::kLaunch, "https://example.com"), MethodResponse::success(false));
    // The URL did reach the launcher, so the false above is the launcher's own answer and not a
    // refusal by the scheme check.
    EXPECT_EQ(launched.size(), 1u);
}

TEST_F(UrlLauncherTest, BadArgumentsAreRefusedWithoutLaunching)
{
    // The argument must be a plain text: a map with a "url" entry or the same address as bytes is
    // refused, as is text that isn't UTF-8.
    const std::vector<EncodableValue> bad = {
        EncodableValue(),
        EncodableValue(std::int32_t {7}),
        EncodableValue(EncodableMap {{"url", "https://example.com"}}),
        EncodableValue(plugin_tests::bytesOf("https://example.com")),
        plugin_tests::invalidUtf8(),
    };
    // Both methods must reject the same values, so a caller gets an error from the query too, not
    // a false.
    for (const char* method : {url_launcher::kCanLaunch, url_launcher::kLaunch}) {
        for (const auto& arguments : bad) {
            const auto response = ask(method, arguments);
            EXPECT_EQ(response.code, kInvalidArgs) << method << " " << describe(arguments);
            EXPECT_FALSE(response.message.value_or("").empty());
        }
    }
    EXPECT_TRUE(launched.empty());
    EXPECT_TRUE(call(url_launcher::kMethodChannel, "openInApp", "https://example.com").isNotImplemented());
}
