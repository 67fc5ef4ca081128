// The orders of ApiProvider and ApiService against the fake catalogue: the
// answer's shapes, the known list as the fallback of every failure, the
// failures without one, and cancelling with its reload.

#include "provider_test_support.h"

#include "app/core/log_capture.h"

using namespace provider_testing;
using fakes::FakeAnswer;
using shell_testing::LogCapture;

namespace {

// Each test scripts the fake backend's reply for a route, calls the service or the provider above
// it, then compares the JSON result, the provider's list and error text, and the requests that
// reached the backend. The service keeps the known orders and announces a new list through
// ordersChanged; the provider takes its own list from that signal, which is why the pushes are
// counted. Cases that expect a cached answer have to load the orders first, because the service
// has nothing to fall back on before that. Clearing the base URL stands for a call that throws
// instead of getting an answer.
const QString kOrders = QStringLiteral("/v1/order");

class ApiProviderOrdersTest : public BackendProviderFixture {
protected:
    std::unique_ptr<quorval::SettingsProvider> settings;
    std::unique_ptr<ApiProvider> api;
    int pushes = 0;
    QMetaObject::Connection pushCount;

    // The base fixture comes first because the timing, backend and service used below belong to
    // it. Scaling the guard by 0.3 turns its 30 s into 9 s. The account is signed in before the
    // provider is built on the service.
    void SetUp() override
    {
        BackendProviderFixture::SetUp();
        // The guard's 30 s outlast the request core's attempts and retries.
        timing->scale[quorval::ApiWait::guardLimit] = 0.3;
        settings = loadedSettings();
        signInAccount(fakes::FakeCatalogue::kDemoEmail);
        api = std::make_unique<ApiProvider>(service());
        api->attachSettings(*settings);
        // This connection has no receiver object whose destruction would end it, and the lambda
        // writes to a member of the fixture. The handle is kept so that TearDown can disconnect
        // before the fixture goes away.
        pushCount = QObject::connect(&service(), &ApiService::ordersChanged, [this] { ++pushes; });
    }
    void TearDown() override
    {
        QObject::disconnect(pushCount);
        // A scripted hang can leave a request open, so connections are dropped while the provider
        // still exists. The provider goes before the settings because it was given a reference to
        // them.
        backend.dropConnections();
        api.reset();
        settings.reset();
        BackendProviderFixture::TearDown();
    }

    // The demo account's three orders, known to the service and the provider.
    void loadKnownOrders()
    {
        // Loading through the provider fills the service's list as well. The counter and the
        // request log are cleared only afterwards, since the load itself sends a GET and can push;
        // later counts then belong to the test's own calls.
        awaitVoid(api->loadOrders());
        ASSERT_EQ(api->orders().size(), 3U);
        pushes = 0;
        backend.clearRequests();
    }

    // An order without an id yields an empty string instead of being skipped, so the result keeps
    // the length and order of the list.
    static std::vector<std::string> idsOf(const std::vector<Json>& orders)
    {
        std::vector<std::string> ids;
        for (const Json& order : orders)
            ids.push_back(order.value("id", ""));
        return ids;
    }

    // Reads the provider's list, not the service's, so a changed status also proves that the push
    // arrived. An unknown id gives an empty string, the same as an order without a status.
    std::string statusOf(const std::string& id) const
    {
        for (const Json& order : api->orders())
            if (order.value("id", "") == id)
                return order.value("status", "");
        return {};
    }
};

// The first order leaves out amount, status, payment methods and pk so that the defaults can be
// checked; the second carries a status and a pk to show that given values survive.
const Json kTwoOrders = Json::array({Json {{"id", "ord-1"}, {"product_id", "p-monthly"}},
    Json {{"id", "ord-2"}, {"product_id", "p-annual"}, {"status", "completed"}, {"pk", "pk_test_quorval"}}});

} // namespace

TEST_F(ApiProviderOrdersTest, EachAnswerShapeBecomesTheListOfOrderMaps)
{
    struct Case {
        const char* name;
        Json data;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"bare list", kTwoOrders, {"ord-1", "ord-2"}},
        {"orders map", Json {{"orders", kTwoOrders}, {"total", 2}}, {"ord-1", "ord-2"}},
        {"map without orders", Json {{"total", 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.scriptOnce("GET", kOrders, FakeAnswer::success(c.data));
        // Reset for each case, because a successful answer pushes even when nothing changed: the
        // second case brings the same two orders as the first and still has to count one push.
        pushes = 0;
        const Json result = await(service().getOrders());
        EXPECT_EQ(result.value("code", -1), 0);
        EXPECT_EQ(result.value("message", ""), "Orders retrieved successfully");
        // The bare list carries no total, so the 2 expected there has to come from counting its
        // orders. The fallback of -1 makes a missing key fail even where the expected total is 0.
        EXPECT_EQ(result["data"].value("total", -1), std::int64_t(c.ids.size()));
        EXPECT_EQ(result["data"].value("offset", -1), 0);
        EXPECT_EQ(result["data"].value("limit", -1), 50);
        EXPECT_FALSE(result["data"].contains("fromCache"));
        EXPECT_EQ(idsOf(service().orders()), c.ids);
        EXPECT_EQ(pushes, 1);
        // The provider follows the push.
        EXPECT_EQ(idsOf(api->orders()), c.ids);
    }
    // Absent keys read as the record's defaults.
    backend.scriptOnce("GET", kOrders, FakeAnswer::success(kTwoOrders));
    // The last case left the list empty, so the two orders checked below can only come from this
    // load.
    awaitVoid(api->loadOrders(20, 10));
    ASSERT_EQ(api->orders().size(), 2U);
    const Json& first = api->orders()[0];
    EXPECT_EQ(first.value("amount", 0), 1);
    EXPECT_EQ(first.value("status", ""), "pending");
    EXPECT_EQ(first.value("payment_methods", Json()), Json::array());
    // Unlike the other absent keys, a missing pk gets no default: the key stays out of the map.
    EXPECT_FALSE(first.contains("pk"));
    EXPECT_EQ(api->orders()[1].value("pk", ""), "pk_test_quorval");
    // Paging is not sent.
    EXPECT_TRUE(backend.requestsTo("GET", kOrders).back().query.isEmpty());
    EXPECT_FALSE(api->lastErrorText());
}

// With the orders known, every failure serves them marked as cached and
// the provider keeps its list.
TEST_F(ApiProviderOrdersTest, FailuresWithKnownOrdersServeTheKnownList)
{
    loadKnownOrders();
    // A copy, so the comparison after each failure is with the list as it was loaded and not with
    // the provider's current one.
    const auto before = api->orders();
    struct Case {
        const char* name;
        FakeAnswer answer;
        // The code the service reports, which can differ from the backend's: a 503 whose message
        // says "Rate Limit reached" comes out as 429, a closed connection as -1 and a hanging
        // request as 408.
        std::int64_t code;
        std::string message; // empty: only "not empty" is checked
    };
    const Case cases[] = {
        {"rate limited", FakeAnswer::envelope(429, "Slow down"), 429, "Rate limit exceeded. Using cached data."},
        {"rate limit in the message", FakeAnswer::envelope(503, "Rate Limit reached"), 429,
            "Rate limit exceeded. Using cached data."},
        {"refused", FakeAnswer::envelope(409, "Orders are being moved"), 409, "Orders are being moved"},
        {"refused without a message", FakeAnswer::envelope(409, ""), 409, "Failed to fetch orders"},
        {"a non-map element", FakeAnswer::success(Json {{"orders", Json::array({"ord-1"})}}), 500, ""},
        {"network error", FakeAnswer::closeConnection(), -1, ""},
        {"request timeout", FakeAnswer::hang(), 408, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script stays in place until clearScripts, because the service's call and the
        // provider's load below both need the same failure.
        backend.script("GET", kOrders, c.answer);
        const Json result = await(service().getOrders());
        EXPECT_EQ(result.value("code", 0), c.code);
        if (!c.message.empty()) {
            EXPECT_EQ(result.value("message", ""), c.message);
        }
        EXPECT_EQ(result["data"].value("fromCache", false), true);
        EXPECT_EQ(result["data"].value("total", 0), 3);

        // Cleared so that the error text checked below comes from this load and not from the
        // previous case.
        api->setLastError(std::nullopt);
        awaitVoid(api->loadOrders());
        backend.clearScripts();
        backend.dropConnections();
        EXPECT_EQ(api->orders(), before);
        EXPECT_FALSE(api->isLoading());
        EXPECT_FALSE(api->lastError().isEmpty());
        if (!c.message.empty()) {
            EXPECT_EQ(api->lastError().toStdString(), c.message);
        }
        EXPECT_EQ(pushes, 0);
    }
}

TEST_F(ApiProviderOrdersTest, FailuresWithoutKnownOrdersAnswerNoData)
{
    struct Case {
        const char* name;
        FakeAnswer answer;
        std::int64_t code;
        std::string message;
    };
    const Case cases[] = {
        // Rate limited with nothing to serve is an ordinary refusal.
        {"rate limited", FakeAnswer::envelope(429, "Slow down"), 429, "Slow down"},
        {"refused", FakeAnswer::envelope(409, "Orders are being moved"), 409, "Orders are being moved"},
        {"refused without a message", FakeAnswer::envelope(409, ""), 409, "Failed to fetch orders"},
        {"a non-map element", FakeAnswer::success(Json::array({7})), 500, "Invalid response format from server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A one-time script is used up by the service's call, so the provider's load needs its
        // own. No case here succeeds, so the known list stays empty from case to case.
        backend.scriptOnce("GET", kOrders, c.answer);
        const Json result = await(service().getOrders());
        EXPECT_EQ(result.value("code", 0), c.code);
        EXPECT_EQ(result.value("message", ""), c.message);
        EXPECT_TRUE(result["data"].is_null());

        backend.scriptOnce("GET", kOrders, c.answer);
        awaitVoid(api->loadOrders());
        EXPECT_TRUE(api->orders().empty());
        EXPECT_EQ(api->lastError().toStdString(), c.message);
    }
}

// No endpoint known yet: the request core throws.
TEST_F(ApiProviderOrdersTest, AnExceptionServesTheKnownOrdersOrAnEmptyPage)
{
    quorval::NetworkManager::instance().setBaseUrlForTesting(std::nullopt);
    const Json empty = await(service().getOrders());
    EXPECT_EQ(empty.value("code", 0), 500);
    // Only the start of the message is fixed; the rest is the exception's text. The data is an
    // empty page with the default limit of 50, where a refusal without known orders gives null.
    EXPECT_EQ(empty.value("message", "").rfind("Failed to fetch orders: ", 0), 0U) << empty.dump();
    EXPECT_EQ(empty["data"], (Json {{"orders", Json::array()}, {"total", 0}, {"offset", 0}, {"limit", 50}}));

    // The endpoint has to be back for the orders to load and is then removed again. With orders
    // known, the same exception is answered with code 0 instead of 500.
    quorval::NetworkManager::instance().setBaseUrlForTesting(backend.apiBaseUrl());
    loadKnownOrders();
    quorval::NetworkManager::instance().setBaseUrlForTesting(std::nullopt);
    const Json cached = await(service().getOrders());
    EXPECT_EQ(cached.value("code", -1), 0);
    EXPECT_EQ(cached.value("message", ""), "Orders retrieved from cache");
    EXPECT_EQ(cached["data"].value("fromCache", false), true);
    EXPECT_EQ(cached["data"].value("total", 0), 3);
    EXPECT_EQ(pushes, 0);
}

TEST_F(ApiProviderOrdersTest, SignedOutTheKnownOrdersComeBackWithoutARequest)
{
    service().setSessionForTesting(std::nullopt, std::nullopt);
    backend.clearRequests();
    const Json result = await(service().getOrders());
    EXPECT_EQ(result.value("code", 0), 401);
    EXPECT_EQ(result.value("message", ""), "Authentication required");
    // No orders were loaded in this test, so the known list that comes back has a total of 0.
    EXPECT_EQ(result["data"].value("total", -1), 0);
    awaitVoid(api->loadOrders());
    EXPECT_EQ(api->lastError(), QStringLiteral("Authentication required"));
    EXPECT_EQ(backend.requestCount("GET", kOrders), 0);
    EXPECT_EQ(await(service().cancelOrder("ord-3003")).value("code", 0), 401);
    EXPECT_EQ(backend.requestCount("DELETE", QStringLiteral("/v1/order/*")), 0);
}

TEST_F(ApiProviderOrdersTest, CancellingMarksOnlyAKnownOrderAndReloads)
{
    struct Case {
        const char* name;
        std::string id;
        std::optional<FakeAnswer> answer; // none: the catalogue's own
        std::int64_t code;
        std::string message;
        int pushes;
    };
    const Case cases[] = {
        {"pending order", "ord-3003", std::nullopt, 0, "Order cancelled successfully", 1},
        // Accepted by the backend but not in the known list: nothing to mark.
        {"unknown id", "ord-elsewhere", FakeAnswer::success(nullptr), 0, "Order cancelled successfully", 0},
        {"completed order", "ord-3001", std::nullopt, 409, "A completed order cannot be cancelled", 0},
        {"refused without a message", "ord-3002", FakeAnswer::envelope(409, ""), 409, "Failed to cancel order", 0},
    };
    const QString cancelRoute = QStringLiteral("/v1/order/{id}");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The service's answer and its push.
        loadKnownOrders();
        // Taken after the load and before the cancel, as the value a refused cancel must leave.
        // For the unknown id it is empty before and after.
        const std::string statusBefore = statusOf(c.id);
        if (c.answer)
            backend.scriptOnce("DELETE", cancelRoute, *c.answer);
        const Json result = await(service().cancelOrder(c.id));
        EXPECT_EQ(result.value("code", -1), c.code);
        EXPECT_EQ(result.value("message", ""), c.message);
        EXPECT_TRUE(result["data"].is_null());
        EXPECT_EQ(pushes, c.pushes);
        EXPECT_EQ(statusOf(c.id), c.pushes > 0 ? "cancelled" : statusBefore);
        // The new status is set in the known list without asking the backend; only the provider's
        // cancel below reloads.
        EXPECT_EQ(backend.requestCount("GET", kOrders), 0);

        // The provider's: a reload only after a cancel.
        loadKnownOrders();
        // The first cancel used up the one-time answer. The pending order has no script, so the
        // catalogue itself has to accept cancelling ord-3003 both times.
        if (c.answer)
            backend.scriptOnce("DELETE", cancelRoute, *c.answer);
        api->setLastError(std::nullopt);
        // Success follows the backend's code, not the known list: the unknown id returns true and
        // causes a reload although nothing was marked.
        EXPECT_EQ(await(api->cancelOrder(QString::fromStdString(c.id))), c.code == 0);
        EXPECT_EQ(backend.requestCount("DELETE", cancelRoute), 1);
        EXPECT_EQ(backend.requestCount("GET", kOrders), c.code == 0 ? 1 : 0);
        EXPECT_EQ(api->lastError().toStdString(), c.code == 0 ? "" : c.message);
        EXPECT_FALSE(api->isLoading());
    }
}

// The id goes into the path percent-encoded, so it cannot name another path.
TEST_F(ApiProviderOrdersTest, TheCancelledIdStaysOnePathSegment)
{
    const Json result = await(service().cancelOrder("ord-3003/../3001"));
    EXPECT_EQ(result.value("code", 0), 404);
    const auto sent = backend.requestsTo("DELETE", QStringLiteral("/v1/order/*"));
    ASSERT_EQ(sent.size(), 1);
    // The raw path is compared because decoding would hide the difference. With plain slashes the
    // path would resolve to /v1/order/3001, another order; as %2F they stay inside the id.
    EXPECT_EQ(sent[0].rawPath, QByteArray("/v1/order/ord-3003%2F..%2F3001"));
}

TEST_F(ApiProviderOrdersTest, AReloadFailingAfterAGoodCancelKeepsThePushedList)
{
    loadKnownOrders();
    // The cancel sends no GET of its own, so this failure is met by the reload after it. The call
    // still returns true, and the error text tells of the reload alone.
    backend.scriptOnce("GET", kOrders, FakeAnswer::envelope(503, "Orders are being moved"));
    EXPECT_TRUE(await(api->cancelOrder(QStringLiteral("ord-3003"))));
    EXPECT_EQ(statusOf("ord-3003"), "cancelled");
    EXPECT_EQ(api->orders().size(), 3U);
    EXPECT_EQ(api->lastError(), QStringLiteral("Orders are being moved"));
    EXPECT_EQ(pushes, 1);
}

TEST_F(ApiProviderOrdersTest, ACancelThatThrowsIsLoggedWithoutItsText)
{
    quorval::NetworkManager::instance().setBaseUrlForTesting(std::nullopt);
    LogCapture log("quorval.api.service");
    const Json result = await(service().cancelOrder("ord-3003"));
    // The whole object is compared, so an added key would fail too. The message is fixed, unlike
    // that of getOrders, which appends the exception's text.
    EXPECT_EQ(result, (Json {{"code", 500}, {"message", "Failed to cancel order"}, {"data", nullptr}}));
    EXPECT_TRUE(log.contains(QStringLiteral("[ApiService] Cancel order request failed")));
    EXPECT_FALSE(await(api->cancelOrder(QStringLiteral("ord-3003"))));
    EXPECT_EQ(api->lastError(), QStringLiteral("Failed to cancel order"));
}

TEST_F(ApiProviderOrdersTest, TheStatusFilterNotifiesAndNarrowsTheList)
{
    loadKnownOrders();
    // Created after the load so that only the filter's own notification is counted.
    ProviderNotes notes(*api);
    api->setOrderStatusFilter(QStringLiteral("pending"));
    EXPECT_EQ(notes.count, 1);
    EXPECT_EQ(api->orderStatusFilter(), QStringLiteral("pending"));
    EXPECT_EQ(idsOf(api->filteredOrders()), std::vector<std::string> {"ord-3003"});
    // Read through the meta-object as well, the way QML reaches the property.
    EXPECT_EQ(api->property("filteredOrders").toList().size(), 1);
    EXPECT_EQ(api->orders().size(), 3U);
    EXPECT_EQ(backend.requests().size(), 0);
}

// A reader keeps the list it was given instead of a copy: a reload that
// changed nothing keeps the revision, a changed one is a new list with a
// new revision and stamps only where an order changed, and the kept list
// stays as it was through both and through a sign-out's reset.
TEST_F(ApiProviderOrdersTest, EachChangedListIsANewRevisionAndAKeptListStaysAsItWas)
{
    loadKnownOrders();
    const auto kept = api->orderSnapshot();
    // Separate copies of the orders and stamps: the kept snapshot is checked against them after
    // each change, since comparing it with itself would prove nothing.
    const std::vector<Json> keptOrders = kept->orders;
    const std::vector<std::uint64_t> keptStamps = kept->stamps;
    ASSERT_EQ(keptStamps.size(), keptOrders.size());
    std::uint64_t revision = api->ordersRevision();

    Json renamed = keptOrders;
    renamed[1]["product_name"] = "Renamed plan";
    struct Case {
        const char* name;
        std::function<void()> change;
        bool newRevision;
        // The orders whose stamp differs from the kept list's (by index).
        std::vector<size_t> restamped;
    };
    // The order matters: a revision is compared with that of the case before, while stamps are
    // compared with the kept list. Renaming the order at index 1 must therefore give a new
    // revision and restamp index 1 alone.
    const Case cases[] = {
        {"a reload of the same orders", [&] { awaitVoid(api->loadOrders()); }, false, {}},
        {"the service's push of the same orders", [&] { Q_EMIT service().ordersChanged(keptOrders); }, false, {}},
        {"one order changed",
            [&] {
                backend.scriptOnce("GET", kOrders, FakeAnswer::success(renamed));
                awaitVoid(api->loadOrders());
            },
            true, {1}},
        {"the sign-out's reset", [&] { api->resetState(); }, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(api->ordersRevision() != revision, c.newRevision);
        revision = api->ordersRevision();
        const auto now = api->orderSnapshot();
        ASSERT_EQ(now->stamps.size(), now->orders.size());
        // The reset leaves no orders, so there are no stamps to compare by index and that case is
        // judged by its revision and the kept list.
        if (!now->orders.empty()) {
            ASSERT_EQ(now->orders.size(), keptStamps.size());
            std::vector<size_t> restamped;
            for (size_t i = 0; i < keptStamps.size(); ++i)
                if (now->stamps[i] != keptStamps[i])
                    restamped.push_back(i);
            EXPECT_EQ(restamped, c.restamped);
        }
        EXPECT_EQ(kept->orders, keptOrders);
        EXPECT_EQ(kept->stamps, keptStamps);
    }
    EXPECT_TRUE(api->orders().empty());
}
