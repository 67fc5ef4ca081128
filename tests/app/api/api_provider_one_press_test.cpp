// What must not be sent twice goes out once however often it is asked for:
// the second call, 600 ms after the first and while the first's request is
// held at the fake, joins it and gets its outcome, also past the guard's
// limit. Sign-in and registration are busy from the call, before their
// preparation, also while the endpoint search they wait for is held.

#include "account_test_support.h"

using namespace provider_testing;

namespace {

class OnePressTest : public AccountFixture {
protected:
    using Call = std::function<QCoro::Task<bool>(ApiProvider&)>;

    // No endpoint known: a start-up sequence finds the fake by its key check.
    void forgetTheEndpoint()
    {
        quorval::BuildSettings settings = quorval::BuildSettings::current();
        settings.buildEndpoint = backend.apiBaseUrl();
        settings.trustedKeys = {{QString::fromLatin1(fakes::FakeBackend::kTestKeyId),
            QString::fromLatin1(fakes::FakeBackend::kTestPublicKey)}};
        quorval::BuildSettings::overrideForTesting(settings);
        backend.serveKey(fakes::FakeBackend::KeyAnswer::trusted);
        quorval::NetworkManager::instance().setBaseUrlForTesting(std::nullopt);
    }

    static QCoro::Task<bool> ticket(ApiProvider& api)
    {
        const auto made = co_await api.submitSupportTicket(
            QStringLiteral("Slow in the evening"), QStringLiteral("Every evening the tunnel slows down."));
        co_return made.has_value();
    }
};

} // namespace

TEST_F(OnePressTest, ASecondCallWhileTheFirstIsOnItsWayJoinsIt)
{
    struct Case {
        const char* name;
        const char* signedInAs; // none: signed out
        const char* password;
        QByteArray method;
        const char* path;
        Call call;
        bool busy; // the loading flag stands throughout
        bool pastLimit = false; // the second call comes after the guard's limit ran out
        bool searching = false; // no endpoint known: the call waits for the held endpoint search
        const char* saying = nullptr; // the provider's text while it waits
    };
    static constexpr const char* kConnecting = "Connecting to server, please wait...";
    const Case cases[] = {
        {"sign-in", nullptr, nullptr, "POST", "/v1/auth/login",
            [](ApiProvider& api) {
                return api.login(
                    QString::fromLatin1(FakeCatalogue::kDemoEmail), QString::fromLatin1(FakeCatalogue::kDemoPassword));
            },
            true},
        {"registration", nullptr, nullptr, "POST", "/v1/auth/register",
            [](ApiProvider& api) {
                return api.registerAccount(QStringLiteral("fresh@quorval.test"), QStringLiteral("fresh-pass-1"));
            },
            true},
        {"password reset", nullptr, nullptr, "POST", "/v1/auth/reset",
            [](ApiProvider& api) {
                return api.resetPassword(QStringLiteral("lee@quorval.test"),
                    QString::fromLatin1(FakeCatalogue::kVerificationCode), QStringLiteral("lee-pass-1"));
            },
            true},
        {"account deletion", "noor@quorval.test", "noor-pass-1", "POST", "/v1/auth/delete",
            [](ApiProvider& api) {
                return api.confirmAccountDeletion(
                    QString::fromLatin1(FakeCatalogue::kVerificationCode), QStringLiteral("noor-pass-1"));
            },
            true},
        {"bonus claim", FakeCatalogue::kDemoEmail, FakeCatalogue::kDemoPassword, "POST", "/v1/bonus",
            [](ApiProvider& api) { return api.claimBonus(QStringLiteral("share_bonus")); }, false},
        {"order cancellation", FakeCatalogue::kDemoEmail, FakeCatalogue::kDemoPassword, "DELETE", "/v1/order/{id}",
            [](ApiProvider& api) { return api.cancelOrder(QStringLiteral("ord-3003")); }, false},
        {"device removal", FakeCatalogue::kDemoEmail, FakeCatalogue::kDemoPassword, "DELETE", "/v1/device/{serial}",
            [](ApiProvider& api) { return api.removeDevice(QStringLiteral("demo-serial-laptop")); }, false},
        {"new ticket", FakeCatalogue::kDemoEmail, FakeCatalogue::kDemoPassword, "POST", "/v1/ticket", &ticket, false},
        // A guard that ran out does not free an operation whose request may
        // still land.
        {"bonus claim past the limit", FakeCatalogue::kDemoEmail, FakeCatalogue::kDemoPassword, "POST", "/v1/bonus",
            [](ApiProvider& api) { return api.claimBonus(QStringLiteral("share_bonus")); }, false, true},
        {"order cancellation past the limit", FakeCatalogue::kDemoEmail, FakeCatalogue::kDemoPassword, "DELETE",
            "/v1/order/{id}", [](ApiProvider& api) { return api.cancelOrder(QStringLiteral("ord-3003")); }, false,
            true},
        {"device removal past the limit", FakeCatalogue::kDemoEmail, FakeCatalogue::kDemoPassword, "DELETE",
            "/v1/device/{serial}",
            [](ApiProvider& api) { return api.removeDevice(QStringLiteral("demo-serial-laptop")); }, false, true},
        {"new ticket past the limit", FakeCatalogue::kDemoEmail, FakeCatalogue::kDemoPassword, "POST", "/v1/ticket",
            &ticket, false, true},
        // The request goes out once the search has found the backend.
        {"sign-in during the endpoint search", nullptr, nullptr, "POST", "/v1/auth/login",
            [](ApiProvider& api) {
                quorval::LoginTexts texts;
                texts.connectingMessage = QString::fromLatin1(kConnecting);
                return api.login(QString::fromLatin1(FakeCatalogue::kDemoEmail),
                    QString::fromLatin1(FakeCatalogue::kDemoPassword), texts);
            },
            true, false, true, kConnecting},
        {"registration during the endpoint search", nullptr, nullptr, "POST", "/v1/auth/register",
            [](ApiProvider& api) {
                return api.registerAccount(QStringLiteral("searcher@quorval.test"), QStringLiteral("searcher-pass-1"));
            },
            true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.signedInAs) {
            ASSERT_TRUE(login(QString::fromLatin1(c.signedInAs), QString::fromLatin1(c.password)));
            awaitVoid(api->loadDevices());
        }
        settle();
        const auto scales = timing->scale;
        if (c.pastLimit) {
            // The limit runs out at 300 ms; the held request waits on.
            timing->scale[quorval::ApiWait::guardLimit] = 0.01;
            timing->scale[quorval::ApiWait::attemptLimit] = 1.0;
        }
        if (c.searching)
            forgetTheEndpoint();
        backend.clearRequests();
        // The search is held at its key check, the other calls at their request.
        backend.hold(c.searching ? QByteArray("GET") : c.method,
            c.searching ? QStringLiteral("/v1/ed25519.pub") : QString::fromLatin1(c.path));

        auto first = c.call(*api);
        ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 1; }));
        testing_support::spin(std::chrono::milliseconds(600));
        if (c.busy) {
            EXPECT_TRUE(api->isLoading());
        }
        auto second = c.call(*api);
        testing_support::spin(std::chrono::milliseconds(100));
        EXPECT_EQ(requests(c.method.constData(), c.path), c.searching ? 0 : 1);
        if (c.busy) {
            EXPECT_TRUE(api->isLoading());
        }
        if (c.saying) {
            EXPECT_EQ(api->lastError(), QString::fromLatin1(c.saying));
        }
        backend.release();
        const bool firstOutcome = await(std::move(first), std::chrono::seconds(20));
        const bool secondOutcome = await(std::move(second), std::chrono::seconds(20));
        EXPECT_EQ(secondOutcome, firstOutcome);
        settle();
        EXPECT_EQ(requests(c.method.constData(), c.path), 1);
        EXPECT_FALSE(api->isLoading());
        timing->scale = scales;
        if (api->isLoggedIn())
            await(api->logout(true));
        settle();
    }
}

// A sign-in pressed again while the first one still waits for the tunnel
// to stop joins it: one request, busy all along.
TEST_F(OnePressTest, ASignInPressedAgainWhileTheTunnelStopsSendsOnce)
{
    tunnel.current = QStringLiteral("STARTED");
    auto first
        = api->login(QString::fromLatin1(FakeCatalogue::kDemoEmail), QString::fromLatin1(FakeCatalogue::kDemoPassword));
    EXPECT_TRUE(api->isLoading());
    ASSERT_TRUE(testing_support::waitUntil([&] { return tunnel.reads >= 2; }));
    auto second
        = api->login(QString::fromLatin1(FakeCatalogue::kDemoEmail), QString::fromLatin1(FakeCatalogue::kDemoPassword));
    EXPECT_EQ(requests("POST", "/v1/auth/login"), 0);
    EXPECT_TRUE(api->isLoading());
    EXPECT_TRUE(await(std::move(first), std::chrono::seconds(20)));
    EXPECT_TRUE(await(std::move(second), std::chrono::seconds(20)));
    EXPECT_EQ(requests("POST", "/v1/auth/login"), 1);
}
