// The development build's start options: route, theme, language, backend
// and session from the app's arguments.

#include "shell/navigation/launch_options.h"

#include "api/build_settings.h"

#include <gtest/gtest.h>

using quorval::parseLaunchOptions;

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
    EXPECT_TRUE(others.empty());
}

TEST(LaunchOptionsTest, ReadsTheBackendAndSession)
{
    const auto options = parseLaunchOptions({"--backend=https://127.0.0.1:8453", "--extra-ca", "/tmp/ca.pem",
        "--trusted-key", "quorval-dev=a2V5", "--user", "account:demo@quorval.test:pass:with:colons"});
    EXPECT_EQ(options.backend, "https://127.0.0.1:8453");
    EXPECT_EQ(options.extraCa, "/tmp/ca.pem");
    EXPECT_EQ(options.trustedKey, "quorval-dev=a2V5");
    EXPECT_EQ(options.user, "account:demo@quorval.test:pass:with:colons");
    EXPECT_FALSE(options.empty());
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
            ASSERT_EQ(now.trustedKeys.size(), 1u);
            EXPECT_EQ(now.trustedKeys[0].keyId, "quorval-dev");
            EXPECT_EQ(now.trustedKeys[0].publicKey, "a2V5");
        } else {
            EXPECT_EQ(now.buildEndpoint, before);
        }
    }
    quorval::BuildSettings::restoreForTesting();
}
