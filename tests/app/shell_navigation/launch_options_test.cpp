// The development build's start options: route, theme, language, backend
// and session from the app's arguments.

#include "shell/navigation/launch_options.h"

#include "api/build_settings.h"

#include <gtest/gtest.h>

using quorval::parseLaunchOptions;

// Checks how start arguments become options and how those options are applied. Parsing collects
// plain strings; launchAccount then combines the user string with a separate password, and
// applyBackendOption writes the backend, CA file and trusted key into the build settings. Those
// settings are shared by the whole process, so the last test restores them before each case and
// again at its end.
TEST(LaunchOptionsTest, ReadsRouteThemeAndLocaleInEitherForm)
{
    const auto options
        = parseLaunchOptions({"--route", "/profile?showLoginGuide=true", "--theme=dark", "--locale", "ar"});
    EXPECT_EQ(options.route, "/profile?showLoginGuide=true");
    EXPECT_EQ(options.theme, "dark");
    EXPECT_EQ(options.locale, "ar");

    EXPECT_TRUE(parseLaunchOptions({}).empty());
    // Anything else is left alone; a name without a value gives nothing.
    const auto others = parseLaunchOptions({"--verbose", "x", "--route"});
    // The unknown name and its value are skipped, and --route stands last with nothing after it,
    // so route stays empty too.
    EXPECT_TRUE(others.empty());
}

TEST(LaunchOptionsTest, ReadsTheBackendAndSession)
{
    const auto options = parseLaunchOptions({"--backend=https://127.0.0.1:8453", "--extra-ca", "/tmp/ca.pem",
        "--trusted-key", "quorval-dev=a2V5", "--user", "account:demo@quorval.test:pass:with:colons"});
    EXPECT_EQ(options.backend, "https://127.0.0.1:8453");
    EXPECT_EQ(options.extraCa, "/tmp/ca.pem");
    EXPECT_EQ(options.trustedKey, "quorval-dev=a2V5");
    // Parsing keeps the user string whole, colons included; taking it apart is left to
    // launchAccount.
    EXPECT_EQ(options.user, "account:demo@quorval.test:pass:with:colons");
    EXPECT_FALSE(options.empty());
}

// The command line is anyone's to read: an account's password comes from
// the environment, and one on the command line signs nobody in.
TEST(LaunchOptionsTest, AnAccountTakesItsPasswordFromTheEnvironmentOnly)
{
    struct Case {
        const char* user;
        const char* password;
        std::optional<std::pair<QString, QString>> account;
    };
    // One row gives an account: a login after "account:" together with a password passed
    // separately. A third part in the user string refuses it even when the right password is also
    // given, and so do an empty password, an empty login or another kind of user.
    const Case cases[] = {
        {"account:demo@quorval.test", "demo-pass-1",
            std::pair {QStringLiteral("demo@quorval.test"), QStringLiteral("demo-pass-1")}},
        {"account:demo@quorval.test:demo-pass-1", "", std::nullopt},
        {"account:demo@quorval.test:demo-pass-1", "demo-pass-1", std::nullopt},
        {"account:demo@quorval.test", "", std::nullopt},
        {"account:", "demo-pass-1", std::nullopt},
        {"guest", "demo-pass-1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " / " + c.password);
        const auto account = quorval::launchAccount(QString::fromLatin1(c.user), QString::fromLatin1(c.password));
        // This must stop the test on a mismatch, because the checks below dereference both
        // optionals.
        ASSERT_EQ(account.has_value(), c.account.has_value());
        if (account) {
            EXPECT_EQ(account->login, c.account->first);
            EXPECT_EQ(account->password, c.account->second);
        }
    }
}

TEST(LaunchOptionsTest, PointsTheBuildAtAnHttpsOriginOnly)
{
    struct Case {
        const char* backend;
        const char* trustedKey;
        bool accepted;
    };
    const Case cases[] = {
        {"https://127.0.0.1:8453", "quorval-dev=a2V5", true},
        {"http://127.0.0.1:8453", "quorval-dev=a2V5", false},
        {"https://127.0.0.1:8453/v1", "quorval-dev=a2V5", false},
        {"https:///nohost", "quorval-dev=a2V5", false},
        {"https://127.0.0.1:8453", "no-equals-sign", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.backend);
        quorval::BuildSettings::restoreForTesting();
        // Read after the restore, so a case accepted in an earlier round cannot pass for the
        // starting endpoint.
        const QString before = quorval::BuildSettings::current().buildEndpoint;
        quorval::LaunchOptions options;
        options.backend = QString::fromLatin1(c.backend);
        options.extraCa = QStringLiteral("/tmp/quorval-test-ca.pem");
        options.trustedKey = QString::fromLatin1(c.trustedKey);
        EXPECT_EQ(quorval::applyBackendOption(options), c.accepted);
        const quorval::BuildSettings& now = quorval::BuildSettings::current();
        if (c.accepted) {
            EXPECT_EQ(now.buildEndpoint, QString::fromLatin1(c.backend) + "/v1");
            EXPECT_EQ(now.extraCaFile, "/tmp/quorval-test-ca.pem");
            // The given key is the sole entry in the list afterwards. It is split at the equals
            // sign, "quorval-dev=a2V5" into the id "quorval-dev" and the key "a2V5".
            ASSERT_EQ(now.trustedKeys.size(), 1u);
            EXPECT_EQ(now.trustedKeys[0].keyId, "quorval-dev");
            EXPECT_EQ(now.trustedKeys[0].publicKey, "a2V5");
        } else {
            // A refused option leaves the endpoint as it was, also when the backend is fine and
            // the key alone is malformed.
            EXPECT_EQ(now.buildEndpoint, before);
        }
    }
    quorval::BuildSettings::restoreForTesting();
}
