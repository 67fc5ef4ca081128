// What must not be sent twice goes out once however often it is asked for:
// every operation the request catalogue marks harmful, called a second time
// 600 ms after the first and again after the guard's limit while the
// first's request is held at the fake, sends one request; the calls stay
// on their way past the limit and all get the one late answer. Calls for
// another target, or of another session, run on their own. Sign-in and
// registration are busy from the call, before their preparation, also
// while the endpoint search they wait for is held.

#include "account_test_support.h"

#include "api/requests/order_api.h"
#include "api/requests/payment_api.h"
#include "api/requests/subscription_api.h"
#include "api/requests/wallet_api.h"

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
    static QCoro::Task<bool> otherTicket(ApiProvider& api)
    {
        const auto made = co_await api.submitSupportTicket(
            QStringLiteral("Invoice needed"), QStringLiteral("Please send the invoice for my plan."));
        co_return made.has_value();
    }
    static bool succeeded(const Json& answer) { return answer.value("success", false); }
    template <typename T> static QCoro::Task<bool> accepted(QCoro::Task<quorval::ApiResponse<T>> sent)
    {
        const quorval::ApiResponse<T> answer = co_await std::move(sent);
        co_return answer.code == 0;
    }

    // The call's outcome, and whether it has come.
    struct Tracked {
        std::shared_ptr<std::optional<bool>> outcome = std::make_shared<std::optional<bool>>();
        QCoro::Task<bool> task;
    };
    static Tracked track(QCoro::Task<bool> call)
    {
        Tracked tracked;
        tracked.task = [](QCoro::Task<bool> call, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<bool> {
            const bool value = co_await std::move(call);
            *out = value;
            co_return value;
        }(std::move(call), tracked.outcome);
        return tracked;
    }
};

} // namespace

TEST_F(OnePressTest, EveryHarmfulOperationPressedAgainSendsOnceAndWaitsForItsAnswer)
{
    struct Case {
        const char* name;
        const char* signedInAs; // none: signed out
        const char* password;
        QByteArray method;
        const char* path;
        Call call;
        bool busy; // the loading flag stands throughout
        // Harmful: never cut off at the guard's limit, so a press after it
        // still joins. A sign-in is cut off there and may be sent again.
        bool harmful = true;
        bool searching = false; // no endpoint known: the call waits for the held endpoint search
        const char* saying = nullptr; // the provider's text while it waits
    };
    static constexpr const char* kConnecting = "Connecting to server, please wait...";
    const char* demo = FakeCatalogue::kDemoEmail;
    const char* demoPass = FakeCatalogue::kDemoPassword;
    const Case cases[] = {
        {"sign-in", nullptr, nullptr, "POST", "/v1/auth/login",
            [](ApiProvider& api) {
                return api.login(
                    QString::fromLatin1(FakeCatalogue::kDemoEmail), QString::fromLatin1(FakeCatalogue::kDemoPassword));
            },
            true, false},
        {"registration code", nullptr, nullptr, "POST", "/v1/auth/register",
            [](ApiProvider& api) {
                return api.registerAccount(QStringLiteral("fresh@quorval.test"), QStringLiteral("fresh-pass-1"));
            },
            true},
        {"registration code by its own call", nullptr, nullptr, "POST", "/v1/auth/register",
            [](ApiProvider& api) {
                return api.sendRegistrationCode(QStringLiteral("second@quorval.test"), QStringLiteral("second-pass-1"));
            },
            true},
        {"username registration", nullptr, nullptr, "POST", "/v1/auth/register",
            [](ApiProvider& api) {
                quorval::RegisterOptions options;
                options.username = QStringLiteral("newcomer2026");
                return api.registerAccount(std::nullopt, QStringLiteral("newcomer-pass-1"), options);
            },
            true},
        {"password-reset code", nullptr, nullptr, "POST", "/v1/auth/reset",
            [](ApiProvider& api) -> QCoro::Task<bool> {
                const Json answer = co_await api.sendVerificationCode(
                    QStringLiteral("lee@quorval.test"), QStringLiteral("lee-pass-1"));
                co_return succeeded(answer);
            },
            true},
        {"password reset", nullptr, nullptr, "POST", "/v1/auth/reset",
            [](ApiProvider& api) {
                return api.resetPassword(QStringLiteral("lee@quorval.test"),
                    QString::fromLatin1(FakeCatalogue::kVerificationCode), QStringLiteral("lee-pass-1"));
            },
            true},
        {"bonus claim", demo, demoPass, "POST", "/v1/bonus",
            [](ApiProvider& api) { return api.claimBonus(QStringLiteral("share_bonus")); }, false},
        {"order cancellation", demo, demoPass, "DELETE", "/v1/order/{id}",
            [](ApiProvider& api) { return api.cancelOrder(QStringLiteral("ord-3003")); }, false},
        {"device removal", demo, demoPass, "DELETE", "/v1/device/{serial}",
            [](ApiProvider& api) { return api.removeDevice(QStringLiteral("demo-serial-laptop")); }, false},
        {"new ticket", demo, demoPass, "POST", "/v1/ticket", &ticket, false},
        {"ticket reply", demo, demoPass, "PUT", "/v1/ticket/{id}",
            [](ApiProvider& api) -> QCoro::Task<bool> {
                const Json answer = co_await api.replyToTicket(4001, QStringLiteral("Still slow tonight."));
                co_return succeeded(answer);
            },
            false},
        {"order creation", demo, demoPass, "POST", "/v1/order",
            [](ApiProvider&) { return accepted(quorval::OrderApi().createOrder("p-monthly", 1)); }, false},
        {"payment", demo, demoPass, "POST", "/v1/payment",
            [](ApiProvider&) {
                return accepted(quorval::PaymentApi().createPayment("card", "ord-3003", std::nullopt, "tok_visa"));
            },
            false},
        {"subscription", demo, demoPass, "POST", "/v1/subscribe",
            [](ApiProvider&) { return accepted(quorval::SubscriptionApi().subscribe("monthly")); }, false},
        {"subscription confirmation", demo, demoPass, "POST", "/v1/subscribe/confirm",
            [](ApiProvider&) {
                return accepted(quorval::SubscriptionApi().confirm("card", "pi_1", "sub_1", std::nullopt));
            },
            false},
        {"withdrawal", demo, demoPass, "PUT", "/v1/wallet",
            [](ApiProvider&) {
                return accepted(quorval::WalletApi().updateBankDetails(
                    "062-000 1234 5678", "1 Test Street", "Sydney", "Demo Person", "2000", "AUD"));
            },
            false},
        {"notice publication", FakeCatalogue::kAdminEmail, FakeCatalogue::kAdminPassword, "POST", "/v1/admin/notices",
            [](ApiProvider& api) {
                return api.publishNotice(
                    QStringLiteral("Maintenance tonight"), QStringLiteral("The service pauses for an hour tonight."));
            },
            false},
        {"account deletion code", "noor@quorval.test", "noor-pass-1", "POST", "/v1/auth/delete",
            [](ApiProvider& api) -> QCoro::Task<bool> {
                const Json answer = co_await api.sendAccountDeletionCode(QStringLiteral("noor-pass-1"));
                co_return succeeded(answer);
            },
            true},
        {"account deletion", "noor@quorval.test", "noor-pass-1", "POST", "/v1/auth/delete",
            [](ApiProvider& api) {
                return api.confirmAccountDeletion(
                    QString::fromLatin1(FakeCatalogue::kVerificationCode), QStringLiteral("noor-pass-1"));
            },
            true},
        {"username account deletion", FakeCatalogue::kUsernameAccount, FakeCatalogue::kUsernamePassword, "POST",
            "/v1/auth/delete",
            [](ApiProvider& api) {
                return api.deleteUsernameAccount(QString::fromLatin1(FakeCatalogue::kUsernamePassword));
            },
            true},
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
            true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.signedInAs) {
            ASSERT_TRUE(login(QString::fromLatin1(c.signedInAs), QString::fromLatin1(c.password)));
            awaitVoid(api->loadDevices());
        }
        settle();
        const auto scales = timing->scale;
        // The guard's limit runs out at 1 s; the held request waits on.
        timing->scale[quorval::ApiWait::guardLimit] = 1.0 / 30;
        timing->scale[quorval::ApiWait::attemptLimit] = 1.0;
        if (c.searching)
            forgetTheEndpoint();
        backend.clearRequests();
        // The search is held at its key check, the other calls at their request.
        backend.hold(c.searching ? QByteArray("GET") : c.method,
            c.searching ? QStringLiteral("/v1/ed25519.pub") : QString::fromLatin1(c.path));

        Tracked first = track(c.call(*api));
        ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 1; }));
        testing_support::spin(std::chrono::milliseconds(600));
        if (c.busy) {
            EXPECT_TRUE(api->isLoading());
        }
        Tracked second = track(c.call(*api));
        testing_support::spin(std::chrono::milliseconds(100));
        EXPECT_EQ(requests(c.method.constData(), c.path), c.searching ? 0 : 1);
        if (c.saying) {
            EXPECT_EQ(api->lastError(), QString::fromLatin1(c.saying));
        }
        std::optional<Tracked> third;
        if (c.harmful && !c.searching) {
            // Past the guard's limit: nobody was told an outcome, the
            // first call still waits, and a third press joins it.
            testing_support::spin(std::chrono::milliseconds(600));
            EXPECT_FALSE(first.outcome->has_value());
            EXPECT_FALSE(second.outcome->has_value());
            third = track(c.call(*api));
            testing_support::spin(std::chrono::milliseconds(100));
            EXPECT_EQ(requests(c.method.constData(), c.path), 1);
        }
        if (c.busy) {
            EXPECT_TRUE(api->isLoading());
        }
        backend.release();
        const bool firstOutcome = await(std::move(first.task), std::chrono::seconds(20));
        EXPECT_EQ(await(std::move(second.task), std::chrono::seconds(20)), firstOutcome);
        if (third) {
            EXPECT_EQ(await(std::move(third->task), std::chrono::seconds(20)), firstOutcome);
        }
        settle();
        EXPECT_EQ(requests(c.method.constData(), c.path), 1);
        EXPECT_FALSE(api->isLoading());
        timing->scale = scales;
        if (api->isLoggedIn())
            await(api->logout(true));
        settle();
    }
}

// Calls for different targets are different requests: a resend of the code
// beside a registration that is on its way, and a second ticket of other
// text, each send their own.
TEST_F(OnePressTest, ACallForAnotherTargetSendsItsOwn)
{
    struct Case {
        const char* name;
        bool signedIn;
        QByteArray method;
        const char* path;
        Call first;
        Call other;
    };
    const Case cases[] = {
        {"a resend beside a registration", false, "POST", "/v1/auth/register",
            [](ApiProvider& api) {
                quorval::RegisterOptions options;
                options.code = QString::fromLatin1(FakeCatalogue::kVerificationCode);
                return api.registerAccount(
                    QStringLiteral("fresh@quorval.test"), QStringLiteral("fresh-pass-1"), options);
            },
            [](ApiProvider& api) {
                return api.sendRegistrationCode(QStringLiteral("fresh@quorval.test"), QStringLiteral("fresh-pass-1"));
            }},
        {"two tickets of different text", true, "POST", "/v1/ticket", &ticket, &otherTicket},
        {"claims of two bonuses", true, "POST", "/v1/bonus",
            [](ApiProvider& api) { return api.claimBonus(QStringLiteral("share_bonus")); },
            [](ApiProvider& api) { return api.claimBonus(QStringLiteral("welcome_bonus")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.signedIn) {
            ASSERT_TRUE(loginDemo());
        }
        settle();
        backend.clearRequests();
        backend.hold(c.method, QString::fromLatin1(c.path));
        auto first = c.first(*api);
        ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 1; }));
        auto other = c.other(*api);
        EXPECT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 2; }));
        backend.release();
        await(std::move(first), std::chrono::seconds(20));
        await(std::move(other), std::chrono::seconds(20));
        settle();
        EXPECT_EQ(requests(c.method.constData(), c.path), 2);
        if (api->isLoggedIn())
            await(api->logout(true));
        settle();
    }
}

// A claim made right after a sign-in as another account, while the ended
// session's claim of the same bonus is still held, does not join it: it
// sends its own request and gets its own answer.
TEST_F(OnePressTest, AClaimOfANewSessionDoesNotJoinTheEndedOnes)
{
    ASSERT_TRUE(loginDemo());
    backend.clearRequests();
    backend.hold("POST", QStringLiteral("/v1/bonus"));
    auto old = api->claimBonus(QStringLiteral("share_bonus"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 1; }));
    // Signed in over it, as the profile's sign-in does, without a sign-out.
    ASSERT_TRUE(await(
        api->login(QString::fromLatin1(FakeCatalogue::kAdminEmail), QString::fromLatin1(FakeCatalogue::kAdminPassword)),
        std::chrono::seconds(20)));
    auto fresh = api->claimBonus(QStringLiteral("share_bonus"));
    EXPECT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 2; }));
    backend.release();
    await(std::move(old), std::chrono::seconds(20));
    await(std::move(fresh), std::chrono::seconds(20));
    settle();
    EXPECT_EQ(requests("POST", "/v1/bonus"), 2);
}

// The loads that follow an accepted sign-in or registration are not covered
// by its guard: with the membership or the bonus claim held past the limit,
// the outcome is told as the success it is.
TEST_F(OnePressTest, AnAcceptedSignInOrRegistrationIsASuccessHoweverSlowTheLoadsAfterIt)
{
    struct Case {
        const char* name;
        QByteArray method;
        const char* held;
        Call call;
    };
    const Case cases[] = {
        {"sign-in with the membership held", "GET", "/v1/member",
            [](ApiProvider& api) {
                return api.login(
                    QString::fromLatin1(FakeCatalogue::kDemoEmail), QString::fromLatin1(FakeCatalogue::kDemoPassword));
            }},
        {"registration with the welcome bonus held", "POST", "/v1/bonus",
            [](ApiProvider& api) {
                quorval::RegisterOptions options;
                options.username = QStringLiteral("latecomer2026");
                return api.registerAccount(std::nullopt, QStringLiteral("latecomer-pass-1"), options);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit (300 ms) runs out long before the held load answers.
        const auto scales = timing->scale;
        timing->scale[quorval::ApiWait::guardLimit] = 0.01;
        timing->scale[quorval::ApiWait::attemptLimit] = 1.0;
        backend.hold(c.method, QString::fromLatin1(c.held));
        Tracked outcome = track(c.call(*api));
        ASSERT_TRUE(testing_support::waitUntil([&] { return outcome.outcome->has_value(); }, std::chrono::seconds(10)));
        EXPECT_TRUE(**outcome.outcome);
        EXPECT_TRUE(api->isLoggedIn());
        EXPECT_TRUE(api->lastError().isEmpty()) << api->lastError().toStdString();
        // The load goes out after the outcome, and is held there.
        EXPECT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() >= 1; }));
        backend.release();
        await(std::move(outcome.task));
        settle();
        timing->scale = scales;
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
