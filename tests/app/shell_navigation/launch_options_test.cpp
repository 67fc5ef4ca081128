// The development build's start options: route, theme and language from
// the app's arguments.

#include "shell/navigation/launch_options.h"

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
