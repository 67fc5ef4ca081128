// The screens' provider over the service seam: sign-out clears the
// settings store's user data, and what it answers before an endpoint is
// known.

#include "api/api_provider.h"
#include "api/api_service.h"

#include "app/core/log_capture.h"
#include "app/core/settings_test_support.h"

#include <gtest/gtest.h>

using namespace shell_testing;

namespace {

// Two situations are driven through a provider over the shared ApiService: sign-out with a
// settings store attached, and guest creation with no endpoint known. For sign-out the store is
// filled and attached first, so that logout has data to clear through the provider.
class ApiProviderTest : public SettingsFixture { };

} // namespace

TEST_F(ApiProviderTest, SignOutClearsTheSettingsStoresUserData)
{
    auto settings = loadedSettings();
    run(settings->saveEncodedConfig("eyJhIjoxfQ=="));
    run(settings->cacheMembership(Json {{"expired_at", "2030-01-01T00:00:00Z"}}));
    quorval::ApiProvider api(quorval::ApiService::instance());
    api.attachSettings(*settings);
    // A plain counter on the changed signal; the test needs at least one notification and leaves
    // the exact number open.
    int notes = 0;
    QObject::connect(&api, &quorval::ApiProvider::changed, [&] { ++notes; });

    const Json answer = run(api.logout(true));
    EXPECT_EQ(answer.value("code", -1), 0);
    EXPECT_FALSE(settings->encodedConfig());
    EXPECT_FALSE(settings->hasCachedMembership());
    EXPECT_FALSE(api.isLoggedIn());
    EXPECT_GE(notes, 1);
}

TEST_F(ApiProviderTest, NoGuestAccountWithoutAnEndpoint)
{
    quorval::ApiProvider api(quorval::ApiService::instance());
    // The capture has to exist before the call whose log line it checks.
    LogCapture log("quorval.api.provider");
    EXPECT_FALSE(run(api.bootstrapGuestSilently()));
    EXPECT_TRUE(log.contains("[ApiProvider] Cannot create guest account - client not initialized"));
    EXPECT_TRUE(api.isEndpointUnavailable());
}
