// Devices and rating of ApiProvider against the fake catalogue: each row of
// the device answer table (a failure with nothing cached is a failure, not
// an empty list), the device limit's readings, the current device by id
// and serial, an empty answer not stored, the rating signed out and in,
// and the seam telling the client's own failures from backend refusals.

#include "account_test_support.h"

#include "api/client_failure.h"

using namespace provider_testing;

namespace {

// Drives the device and rating calls through a fake backend, then compares the provider's list,
// the service's list and the stored copy with what the answer should have left. A device test
// starts from a known list or from none, then scripts the route or takes the base URL away and
// loads again. Scripts, base URL and session outlast a table row, so a loop puts them back before
// the next one. The last test needs no session and classifies plain Json results and texts.
class ApiProviderDevicesTest : public AccountFixture {
protected:
    // Keeps the list's order, so comparing two results catches a reordering as well as a loss.
    std::vector<std::string> serials() const
    {
        std::vector<std::string> out;
        for (const Json& device : api->devices())
            out.push_back(device.value("serial", ""));
        return out;
    }
};

// A complete record in which just id and serial vary; it carries no limit, so the limit a test
// sees comes from the answer around it.
Json deviceMap(const char* id, const char* serial)
{
    return Json {{"id", id}, {"user_id", "1001"}, {"name", "PC"}, {"serial", serial}, {"system", "Windows 11"},
        {"created_at", "2026-01-01T00:00:00Z"}, {"updated_at", "2026-01-02T00:00:00Z"}};
}

} // namespace

TEST_F(ApiProviderDevicesTest, TheDeviceAnswerTable)
{
    struct Case {
        const char* name;
        bool cached; // a list loaded before
        std::optional<FakeAnswer> answer; // none: no answer at all (no endpoint)
        const char* lastError; // "" when the load succeeds
        bool listKept;
    };
    // A rate limit is known by code 429 or by its text: the second row has code 500 and still gets
    // the cached-data message. That message needs a list to fall back on, so 429 with nothing
    // cached shows the backend's own text.
    const Case cases[] = {
        {"rate limited, cached", true, FakeAnswer::envelope(429, "Too many requests"),
            "Rate limit exceeded. Using cached data.", true},
        {"rate limit in the message, cached", true, FakeAnswer::envelope(500, "Rate Limit reached"),
            "Rate limit exceeded. Using cached data.", true},
        {"backend error, cached", true, FakeAnswer::envelope(503, "Device service down"), "Device service down", true},
        {"backend error, nothing cached", false, FakeAnswer::envelope(503, "Device service down"),
            "Device service down", false},
        {"rate limited, nothing cached", false, FakeAnswer::envelope(429, "Too many requests"), "Too many requests",
            false},
        {"exception, list in memory", true, std::nullopt, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loginDemo());
        if (c.cached) {
            awaitVoid(api->loadDevices());
            ASSERT_EQ(api->devices().size(), 3u);
        }
        const auto before = serials();
        if (c.answer)
            backend.script("POST", QStringLiteral("/v1/device"), *c.answer);
        else
            quorval::NetworkManager::instance().setBaseUrlForTesting(std::nullopt);
        awaitVoid(api->loadDevices());
        // With a list in memory an exception goes unreported, while a backend's refusal is
        // reported even though the same list stays.
        EXPECT_EQ(api->lastError(), QString::fromLatin1(c.lastError));
        EXPECT_FALSE(api->isLoading());
        EXPECT_EQ(serials(), c.listKept ? before : std::vector<std::string> {});
        // The base URL must be back before the next sign-in, and the sign-out empties the list;
        // otherwise the rows with nothing cached would start with the previous row's three
        // devices.
        backend.clearScripts();
        quorval::NetworkManager::instance().setBaseUrlForTesting(backend.apiBaseUrl());
        await(api->logout(true));
    }
}

TEST_F(ApiProviderDevicesTest, SignedOutOrWithNothingUsableStored)
{
    // Signed out: the empty answer, no request.
    const Json signedOut = await(service().getDevices());
    EXPECT_EQ(signedOut.value("message", ""), "No devices found");
    EXPECT_EQ(signedOut["data"], (Json {{"devices", Json::array()}, {"total", 0}, {"offset", 0}, {"limit", 50}}));
    EXPECT_EQ(requests("POST", "/v1/device"), 0);

    // Signed in, no list anywhere and the request failing by exception:
    // the failure, not "No devices found".
    ASSERT_TRUE(loginDemo());
    quorval::NetworkManager::instance().setBaseUrlForTesting(std::nullopt);
    const Json failed = await(service().getDevices());
    EXPECT_EQ(failed.value("code", 0), 500);
    // The rest of the text comes from the exception, so just the prefix is fixed.
    EXPECT_TRUE(failed.value("message", "").starts_with("Failed to load devices: "));

    // The stored list is the fallback once memory holds none: an empty
    // answer empties memory and leaves the store.
    quorval::NetworkManager::instance().setBaseUrlForTesting(backend.apiBaseUrl());
    awaitVoid(api->loadDevices());
    ASSERT_EQ(api->devices().size(), 3u);
    backend.scriptOnce("POST", QStringLiteral("/v1/device"), FakeAnswer::success(Json::array()));
    awaitVoid(api->loadDevices());
    // Without this the three devices expected below could come from memory and prove nothing about
    // the store.
    ASSERT_TRUE(service().devices().empty());
    quorval::NetworkManager::instance().setBaseUrlForTesting(std::nullopt);
    awaitVoid(api->loadDevices());
    EXPECT_EQ(api->devices().size(), 3u);
    EXPECT_EQ(api->lastError(), QString());
    quorval::NetworkManager::instance().setBaseUrlForTesting(backend.apiBaseUrl());
}

TEST_F(ApiProviderDevicesTest, TheDeviceLimitReadings)
{
    struct Case {
        const char* name;
        Json data;
        std::int64_t limit;
        std::size_t devices;
    };
    const Json two = Json::array({deviceMap("1", "s-1"), deviceMap("2", "s-2")});
    // 10 is the limit held when the answer brings no usable one. Text "7" is read as 7 and 3.9
    // becomes 3, while 0, -3 and "many" leave 10; a bare list has no room for a limit and is taken
    // as the devices themselves.
    const Case cases[] = {
        {"numeric text", Json {{"devices", two}, {"device_limit", "7"}}, 7, 2},
        {"zero keeps it", Json {{"devices", two}, {"device_limit", 0}}, 10, 2},
        {"negative keeps it", Json {{"devices", two}, {"device_limit", -3}}, 10, 2},
        {"not a number keeps it", Json {{"devices", two}, {"device_limit", "many"}}, 10, 2},
        {"a real is truncated", Json {{"devices", two}, {"device_limit", 3.9}}, 3, 2},
        {"a bare list", two, 10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signInAccount(FakeCatalogue::kDemoEmail);
        // The provider holds the limit as well: one kept from the first row would carry its 7 into
        // the row that expects 10.
        auto fresh = std::make_unique<ApiProvider>(service());
        backend.script("POST", QStringLiteral("/v1/device"), FakeAnswer::success(c.data));
        awaitVoid(fresh->loadDevices());
        backend.clearScripts();
        EXPECT_EQ(fresh->lastError(), QString());
        EXPECT_EQ(fresh->deviceLimit(), c.limit);
        EXPECT_EQ(fresh->devices().size(), c.devices);
        // The service keeps its limit too: the next case starts signed out.
        await(service().logout(true));
    }
}

TEST_F(ApiProviderDevicesTest, TheCurrentDeviceIsRefusedByIdAndBySerial)
{
    ASSERT_TRUE(loginDemo());
    awaitVoid(api->loadDevices());
    const auto current = std::find_if(api->devices().begin(), api->devices().end(),
        [](const Json& device) { return device.value("is_current", false); });
    ASSERT_NE(current, api->devices().end());
    const QString id = QString::fromStdString(current->value("id", ""));
    const QString serial = QString::fromStdString(current->value("serial", ""));
    for (const QString& key : {id, serial}) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(await(api->removeDevice(key)));
        EXPECT_EQ(api->lastError(), QStringLiteral("The current device cannot be removed"));
    }
    EXPECT_EQ(requests("DELETE", "/v1/device/{serial}"), 0);

    // Another device goes, and the reload shows the loading flag.
    bool loadingSeen = false;
    // The flag is down again once the removal has been awaited, so it is sampled at each change
    // signal; |= keeps a true once seen.
    const auto watch = QObject::connect(api.get(), &ApiProvider::changed, [&] { loadingSeen |= api->isLoading(); });
    EXPECT_TRUE(await(api->removeDevice(QStringLiteral("demo-serial-laptop"))));
    // The lambda refers to a local of this test, while api belongs to the fixture and outlives
    // that local.
    QObject::disconnect(watch);
    EXPECT_TRUE(loadingSeen);
    EXPECT_FALSE(api->isLoading());
    const auto left = serials();
    EXPECT_EQ(std::count(left.begin(), left.end(), "demo-serial-laptop"), 0);
    EXPECT_EQ(api->devices().size(), 2u);
}

TEST_F(ApiProviderDevicesTest, AnEmptyAnswerIsNotStored)
{
    ASSERT_TRUE(loginDemo());
    awaitVoid(api->loadDevices());
    // The stored text after the first load. The empty answer must leave it exactly as it is,
    // although the list in memory goes to none.
    const std::optional<QString> before = stored(ApiService::kDevicesKey);
    ASSERT_TRUE(before.has_value());
    backend.script("POST", QStringLiteral("/v1/device"), FakeAnswer::success(Json {{"devices", Json::array()}}));
    awaitVoid(api->loadDevices());
    EXPECT_TRUE(api->devices().empty());
    EXPECT_EQ(stored(ApiService::kDevicesKey), before);
}

TEST_F(ApiProviderDevicesTest, RatingSignedOutAndIn)
{
    EXPECT_FALSE(await(api->loadRating()).has_value());
    EXPECT_FALSE(await(api->submitRating(4)));
    // Neither call reached the backend: without a session loading gives no value and submitting
    // gives false.
    EXPECT_TRUE(backend.requests().isEmpty());

    ASSERT_TRUE(loginDemo());
    EXPECT_EQ(await(api->loadRating()), std::optional<std::int64_t>(5));
    EXPECT_TRUE(await(api->submitRating(3)));
    EXPECT_EQ(await(api->loadRating()), std::optional<std::int64_t>(3));
    const Json answer = await(service().getRating());
    EXPECT_EQ(answer.value("status", ""), "success");
    backend.script("GET", QStringLiteral("/v1/review"), FakeAnswer::envelope(500, ""));
    const Json refused = await(service().getRating());
    // Compared as a whole, so data must be present and null, not left out.
    EXPECT_EQ(
        refused, (Json {{"code", 500}, {"status", "error"}, {"message", "Failed to get rating"}, {"data", nullptr}}));
}

// The seam the account screens ask before reading a failure text for
// "invalid", "code" or "verification".
TEST(ClientFailureTest, ClientMadeFailuresAreToldFromBackendRefusals)
{
    struct Case {
        Json result;
        bool clientMade;
    };
    // Code 500 occurs on both sides, so the text decides there: "Unexpected error: boom" is the
    // client's, "Database unavailable" the backend's. A result without a code counts as the
    // client's.
    const Case cases[] = {
        {Json {{"code", -1}, {"message", "Network error: connection refused"}}, true},
        {Json {{"code", 408}, {"message", "Request timeout"}}, true},
        {Json {{"code", 500}, {"message", "Invalid response format from server"}}, true},
        {Json {{"code", 500}, {"message", "Unexpected error: boom"}}, true},
        {Json {{"code", 500}, {"message", "Login error: boom"}}, true},
        {Json {{"code", 500}, {"message", "Database unavailable"}}, false},
        {Json {{"code", 400}, {"message", "Invalid verification code"}}, false},
        {Json {{"code", 401}, {"message", "Verification required"}}, false},
        {Json {{"message", "no code"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result.dump());
        // The second argument is the caller's own prefix for exceptions; it is what makes "Login
        // error: boom" count as client-made.
        EXPECT_EQ(quorval::isClientMadeFailure(c.result, "Login error: "), c.clientMade);
    }
    // Here the text alone decides, without a code. Two of these begin with "Invalid", so that word
    // by itself does not mark a refusal by the backend.
    for (const char* text : {"Invalid response format from server", "Network error: x", "Request timeout",
             "Unexpected error: x", "Request timed out. Please try again.", "Invalid data format received from server.",
             "Network connection error. Please check your internet connection."})
        EXPECT_TRUE(quorval::isClientMadeFailureText(text)) << text;
    for (const char* text : {"Invalid verification code", "Verification code expired", "Invalid credentials"})
        EXPECT_FALSE(quorval::isClientMadeFailureText(text)) << text;
}
