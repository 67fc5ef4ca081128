// Sign-in, registration, password reset and the session check of
// ApiProvider against the fake catalogue: one identifier key, the
// no-endpoint texts, the client's own failures, the profile fetch failing,
// the tunnel stop, late answers after the guard's time-out, the
// verification readings, bonus claims in order and a session saved over
// another account's lists.

#include "account_test_support.h"

using namespace provider_testing;
using quorval::DiscoveryFailureMessages;
using quorval::DiscoveryFailureReason;
using quorval::LoginTexts;

namespace {

class ApiProviderSigninTest : public AccountFixture { };

// Three different texts, so an assertion on lastError() tells which discovery reason was chosen
// and not merely that some text was shown.
DiscoveryFailureMessages failureTexts()
{
    DiscoveryFailureMessages texts;
    texts.noNetwork = QStringLiteral("no network text");
    texts.serverUnreachable = QStringLiteral("unreachable text");
    texts.unknown = QStringLiteral("unknown text");
    return texts;
}

// The fallback and connecting texts differ from each other and from the three failure texts, so
// lastError() shows which source a sign-in took its message from.
LoginTexts screenTexts()
{
    return LoginTexts {QStringLiteral("fallback text"), QStringLiteral("connecting text"), failureTexts()};
}

} // namespace

TEST_F(ApiProviderSigninTest, TheIdentifierIsTrimmedAndSentUnderOneKey)
{
    struct Case {
        const char* identifier;
        const char* password;
        const char* key;
        const char* absentKey;
        const char* sent;
    };
    const Case cases[] = {
        {"  demo@quorval.test \t", FakeCatalogue::kDemoPassword, "email", "username", "demo@quorval.test"},
        {" mika2026 ", FakeCatalogue::kUsernamePassword, "username", "email", "mika2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        // Without this the second round would count the first round's request too, and the size
        // check below would fail.
        backend.clearRequests();
        EXPECT_TRUE(login(QString::fromLatin1(c.identifier), QString::fromLatin1(c.password)));
        const QList<Json> sent = bodies("POST", "/v1/auth/login");
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].value(c.key, ""), c.sent);
        EXPECT_FALSE(sent[0].contains(c.absentKey));
        EXPECT_EQ(sent[0].value("password", ""), c.password);
        EXPECT_TRUE(api->isLoggedIn());
        EXPECT_FALSE(api->isLoading());
        // A sign-in counts as an open flow while it runs; the count must be back at zero on every
        // way out, so the failing cases in this file check it as well.
        EXPECT_EQ(service().authFlowCount(), 0);
        EXPECT_EQ(stored(ApiService::kTokenKey), service().token());
        EXPECT_TRUE(service().currentDeviceId().has_value());
        // Signs out locally, so the next round starts without a session.
        await(api->logout(true));
    }
}

// With no base URL, sign-in runs the endpoint search one more time. When that finds nothing it
// fails with the text for the search's reason, or with the screen's fallback if no failure texts
// were given, and neither the backend nor the tunnel is touched.
TEST_F(ApiProviderSigninTest, WithoutAnEndpointSignInLooksOnceMoreThenGivesTheScreensText)
{
    // The search finds nothing: the configured endpoint refuses connections.
    quorval::BuildSettings settings = quorval::BuildSettings::current();
    settings.buildEndpoint = QStringLiteral("https://127.0.0.1:1/v1");
    quorval::BuildSettings::overrideForTesting(settings);
    struct Case {
        const char* name;
        bool withFailureTexts;
        const char* expected;
    };
    const Case cases[] = {
        {"failure texts", true, "unreachable text"},
        {"no failure texts", false, "fallback text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both resets belong inside the loop: the first takes away any endpoint, the second any
        // failure recorded by the previous round, so the text checked below comes from this
        // round's search.
        quorval::NetworkManager::instance().setBaseUrlForTesting(std::nullopt);
        quorval::ApiClient::instance().clearLastFailure();
        const int runs = quorval::NetworkManager::instance().runCount();
        // The tunnel is reported as running, so zero toggles below means that sign-in gave up
        // before its tunnel stop, not that there was nothing to stop.
        tunnel.current = QStringLiteral("STARTED");
        LoginTexts texts = screenTexts();
        if (!c.withFailureTexts)
            texts.failureMessages.reset();
        backend.clearRequests();
        EXPECT_FALSE(login(QString::fromLatin1(FakeCatalogue::kDemoEmail), QStringLiteral("x"), texts));
        EXPECT_EQ(quorval::NetworkManager::instance().runCount(), runs + 1);
        EXPECT_EQ(api->lastError(), QString::fromLatin1(c.expected));
        EXPECT_EQ(tunnel.toggles, 0);
        EXPECT_TRUE(backend.requests().isEmpty());
        EXPECT_EQ(service().authFlowCount(), 0);
    }
}

// A failure made by the client itself (-1 or 408) is shown as the discovery text for the recorded
// reason, while a refusal from the backend is shown in its own words. An empty refusal message
// becomes "Login failed", not the screen's fallback text.
TEST_F(ApiProviderSigninTest, TheClientsOwnFailuresAtSignInGiveTheDiscoveryText)
{
    struct Case {
        const char* name;
        FakeAnswer answer;
        const char* expected; // none: the text for the failure the core recorded
    };
    const Case cases[] = {
        {"network error (-1)", FakeAnswer::closeConnection(), nullptr},
        {"request timeout (408)", FakeAnswer::hang(), nullptr},
        {"backend refusal", FakeAnswer::envelope(401, "Invalid credentials"), "Invalid credentials"},
        {"refusal without a message", FakeAnswer::envelope(401, ""), "Login failed"},
    };
    // The core's four attempts (0.9 s each) end well inside the guard (9 s).
    timing->scale[quorval::ApiWait::attemptLimit] = 0.03;
    // Four attempts of 0.9 s take 3.6 s, which leaves more than 5 s of the guard for whatever
    // comes between them. A shorter guard would end the hanging case first, and its time-out text
    // would replace the one expected here.
    timing->scale[quorval::ApiWait::guardLimit] = 0.3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quorval::ApiClient::instance().clearLastFailure();
        // script() keeps answering until clearScripts(), unlike scriptOnce(), so the core's
        // repeated attempts all meet the same failure.
        backend.script("POST", QStringLiteral("/v1/auth/login"), c.answer);
        EXPECT_FALSE(login(QString::fromLatin1(FakeCatalogue::kDemoEmail),
            QString::fromLatin1(FakeCatalogue::kDemoPassword), screenTexts()));
        backend.clearScripts();
        // The hanging case leaves a request unanswered; its connection is closed here so that it
        // does not reach into the next round.
        backend.dropConnections();
        const auto recorded = quorval::ApiClient::instance().lastFailure();
        if (c.expected) {
            EXPECT_EQ(api->lastError(), QString::fromLatin1(c.expected));
        } else {
            // Asserted, not expected, because the reason is read through the optional on the next
            // line.
            ASSERT_TRUE(recorded.has_value());
            EXPECT_EQ(api->lastError(), failureTexts().forReason(recorded->reason));
            // The comparison above would also hold if both sides were empty, so the text itself is
            // checked too.
            EXPECT_FALSE(api->lastError().isEmpty());
        }
        EXPECT_FALSE(api->isLoggedIn());
        EXPECT_FALSE(service().token().has_value());
        EXPECT_EQ(service().authFlowCount(), 0);
    }
}

// By answer the token goes; by exception (no endpoint left for the
// profile fetch) it stays in memory and storage for a later check.
TEST_F(ApiProviderSigninTest, AProfileFetchFailingAfterSignIn)
{
    // Only the profile fetch is scripted to fail. The sign-in request before it succeeds and
    // yields a token, which must then be taken out of memory and storage again.
    backend.script("POST", QStringLiteral("/v1/user"), FakeAnswer::envelope(503, "Profile service unavailable"));
    EXPECT_FALSE(loginDemo());
    EXPECT_EQ(api->lastError(), QStringLiteral("Profile service unavailable"));
    EXPECT_FALSE(service().token().has_value());
    EXPECT_FALSE(stored(ApiService::kTokenKey).has_value());
    backend.clearScripts();

    // The endpoint is removed at the moment the sign-in request reaches the backend. That request
    // is already on its way and still gets its answer, but the profile fetch that follows has no
    // address to go to.
    const auto cut = QObject::connect(&backend, &fakes::FakeBackend::requestReceived, [](const fakes::FakeRequest& r) {
        if (r.path.endsWith(QLatin1String("/auth/login")))
            quorval::NetworkManager::instance().setBaseUrlForTesting(std::nullopt);
    });
    EXPECT_FALSE(loginDemo());
    QObject::disconnect(cut);
    EXPECT_EQ(api->lastError(), QStringLiteral("Failed to retrieve user profile after login"));
    ASSERT_TRUE(service().token().has_value());
    EXPECT_EQ(stored(ApiService::kTokenKey), service().token());
    // The session is left half made: a token without a user. A later session check can complete
    // it, which is why the token is kept in this case.
    EXPECT_FALSE(service().currentUser().has_value());
    EXPECT_EQ(service().authFlowCount(), 0);
}

// Sign-in toggles a running tunnel once and then polls until it has stopped or the polls run out.
// Either way it goes on to send the request, so a tunnel that never stops delays a sign-in but
// does not block it.
TEST_F(ApiProviderSigninTest, ARunningTunnelIsStoppedWithAtMostTenPolls)
{
    struct Case {
        const char* name;
        bool stops;
        int reads; // before the sign-in request leaves
    };
    // One read decides to stop; each poll reads once more.
    const Case cases[] = {{"stops at once", true, 2}, {"never stops", false, 1 + ApiProvider::kTunnelStopPolls}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tunnel.current = QStringLiteral("STARTED");
        tunnel.stopsWhenToggled = c.stops;
        tunnel.toggles = 0;
        tunnel.reads = 0;
        // Starts at -1, a value no count can have, so a sign-in request that never arrived cannot
        // pass for a matching number of reads.
        int readsAtRequest = -1;
        // The reads are copied when the request arrives, because reads made after that moment do
        // not belong to the wait for the tunnel.
        const auto seen
            = QObject::connect(&backend, &fakes::FakeBackend::requestReceived, [&](const fakes::FakeRequest& r) {
                  if (r.path.endsWith(QLatin1String("/auth/login")))
                      readsAtRequest = tunnel.reads;
              });
        EXPECT_TRUE(loginDemo());
        QObject::disconnect(seen);
        EXPECT_EQ(tunnel.toggles, 1);
        EXPECT_EQ(readsAtRequest, c.reads);
        await(api->logout(true));
    }
}

// When the guard gives up, the request underneath may still be answered. That answer must not
// write a token or a user, in memory or in storage, after the screen has been told that sign-in
// failed.
TEST_F(ApiProviderSigninTest, AnAnswerAfterTheGuardsTimeOutSignsNobodyIn)
{
    // Attempts of 3 s, a guard of 300 ms, answers after 800 ms.
    timing->scale[quorval::ApiWait::attemptLimit] = 0.1;
    // The order matters: the guard (300 ms) ends before the answer (800 ms), which comes well
    // before the attempt limit (3 s). The request is therefore still open when its answer arrives.
    timing->scale[quorval::ApiWait::guardLimit] = 0.01;
    // The late sign-in answer carries a token issued by the catalogue, so an answer wrongly
    // accepted could go on to a working session instead of failing for another reason.
    const std::string token = catalogue.signIn(catalogue.accountByEmail(FakeCatalogue::kDemoEmail)->id);
    struct Case {
        const char* name;
        const char* path;
        FakeAnswer answer;
    };
    // In the second case the sign-in answer arrives in time and only the profile is late, so a
    // token already received has to be dropped as well.
    const Case cases[] = {
        {"late sign-in answer", "/v1/auth/login",
            FakeAnswer::success(Json {{"id", "101"}, {"token", token}}).after(std::chrono::milliseconds(800))},
        {"late profile answer", "/v1/user",
            FakeAnswer::success(Json {{"id", "1001"}, {"email", FakeCatalogue::kDemoEmail}})
                .after(std::chrono::milliseconds(800))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.scriptOnce("POST", QString::fromLatin1(c.path), c.answer);
        EXPECT_FALSE(loginDemo());
        EXPECT_EQ(api->lastError(), QString::fromLatin1(quorval::kGuardTimeoutText));
        // The state is read after settle() and not straight after the time-out, since the point is
        // what a late answer might still write.
        settle();
        EXPECT_FALSE(service().token().has_value());
        EXPECT_FALSE(service().currentUser().has_value());
        EXPECT_FALSE(stored(ApiService::kTokenKey).has_value());
        EXPECT_FALSE(stored(ApiService::kCurrentUserKey).has_value());
        EXPECT_FALSE(api->isLoggedIn());
        EXPECT_EQ(service().authFlowCount(), 0);
    }
}

// Covers how registration reads an answer and which bonuses it claims afterwards. A "verification
// required" refusal counts as success while no code was given, because the code is the next step;
// the same refusal with a code is a real failure and keeps its text.
TEST_F(ApiProviderSigninTest, RegistrationReadingsAndBonusClaimsInOrder)
{
    struct Case {
        const char* name;
        std::optional<QString> email;
        quorval::RegisterOptions options;
        std::optional<FakeAnswer> script;
        bool result;
        bool signedIn;
        const char* lastError; // none for ""
        std::vector<std::string> claims;
    };
    // Several cases can share this address because none of them signs in an account under it: they
    // stop at verification, are refused, or drop the e-mail in favour of the user name.
    const QString newMail = QStringLiteral("new-user@quorval.test");
    const Case cases[] = {
        {"verification required, no code", newMail, {}, std::nullopt, true, false, "", {}},
        {"mixed case, no code", newMail, {}, FakeAnswer::envelope(401, "Email VERIFICATION Required before sign-up"),
            true, false, "", {}},
        {"mixed case with a code", newMail, {std::nullopt, QStringLiteral("111111"), std::nullopt},
            FakeAnswer::envelope(401, "Email VERIFICATION Required before sign-up"), false, false,
            "Email VERIFICATION Required before sign-up", {}},
        {"user name, e-mail dropped", newMail, {QStringLiteral("river"), std::nullopt, std::nullopt}, std::nullopt,
            true, true, "", {"welcome_bonus"}},
        {"e-mail with code and referrer", QStringLiteral("second@quorval.test"),
            {std::nullopt, QString::fromLatin1(FakeCatalogue::kVerificationCode), QStringLiteral("DEMO2026")},
            std::nullopt, true, true, "", {"welcome_bonus", "refer_bonus"}},
        {"refused", newMail, {std::nullopt, QStringLiteral("000000"), std::nullopt}, std::nullopt, false, false,
            "Invalid verification code", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        if (c.script)
            backend.scriptOnce("POST", QStringLiteral("/v1/auth/register"), *c.script);
        EXPECT_EQ(await(api->registerAccount(c.email, QStringLiteral("pass-word-1"), c.options)), c.result);
        EXPECT_EQ(api->isLoggedIn(), c.signedIn);
        EXPECT_EQ(api->lastError(), QString::fromLatin1(c.lastError));
        const QList<Json> sent = bodies("POST", "/v1/auth/register");
        ASSERT_EQ(sent.size(), 1);
        // A user name replaces the e-mail: case "user name, e-mail dropped" passes both, and only
        // the user name may be sent.
        EXPECT_EQ(sent[0].contains("email"), !c.options.username.has_value());
        EXPECT_EQ(sent[0].contains("code"), c.options.code.has_value());
        // The claims follow the outcome, which does not wait for them.
        EXPECT_TRUE(testing_support::waitUntil(
            [&] { return bodies("POST", "/v1/bonus").size() == static_cast<qsizetype>(c.claims.size()); }));
        // The wait above ends as soon as the count matches, which for an empty list is at once.
        // Settling gives a claim too many the time to show up in the comparison below.
        settle();
        std::vector<std::string> claims;
        for (const Json& body : bodies("POST", "/v1/bonus"))
            claims.push_back(body.value("name", ""));
        // Compares the order as well as the names: the welcome bonus is claimed before the
        // referral bonus, and the latter only when a referrer was given.
        EXPECT_EQ(claims, c.claims);
        EXPECT_EQ(service().authFlowCount(), 0);
        await(api->logout(true));
    }
}

// A code request answered by an immediate registration signs the account
// in and runs registration's success steps; the usual answer waits for
// the code.
TEST_F(ApiProviderSigninTest, SendRegistrationCodeTellsAnImmediateRegistration)
{
    // The usual answer asks for a code: the call reports success, yet nobody is signed in and no
    // bonus is claimed.
    EXPECT_TRUE(await(api->sendRegistrationCode(QStringLiteral("fresh@quorval.test"), QStringLiteral("pw-1"))));
    EXPECT_FALSE(api->isLoggedIn());
    EXPECT_EQ(requests("POST", "/v1/bonus"), 0);

    // The token is issued for an existing account, so the profile fetch that follows the scripted
    // answer finds a user.
    const std::string token = catalogue.signIn(catalogue.accountByEmail("noor@quorval.test")->id);
    backend.scriptOnce("POST", QStringLiteral("/v1/auth/register"),
        FakeAnswer::success(Json {{"id", "9"}, {"token", token}}, "Registration successful"));
    EXPECT_TRUE(await(api->sendRegistrationCode(QStringLiteral("noor@quorval.test"), QStringLiteral("pw-1"))));
    EXPECT_TRUE(api->isLoggedIn());
    EXPECT_TRUE(testing_support::waitUntil([&] { return !bodies("POST", "/v1/bonus").isEmpty(); }));
    settle();
    const QList<Json> claims = bodies("POST", "/v1/bonus");
    // Exactly one claim, as no referrer is passed with a code request.
    ASSERT_EQ(claims.size(), 1);
    EXPECT_EQ(claims[0].value("name", ""), "welcome_bonus");
}

TEST_F(ApiProviderSigninTest, PasswordResetCodeAndReset)
{
    const QString demo = QString::fromLatin1(FakeCatalogue::kDemoEmail);
    const Json sent = await(api->sendVerificationCode(demo, QStringLiteral("new-pass-2")));
    EXPECT_EQ(sent, (Json {{"success", true}, {"message", "Verification code sent to your email"}}));
    const Json unknown = await(api->sendVerificationCode(QStringLiteral("nobody@quorval.test"), QStringLiteral("x")));
    EXPECT_EQ(unknown, (Json {{"success", false}, {"message", "Account not found"}}));

    struct Case {
        const char* name;
        const char* code;
        std::optional<FakeAnswer> script;
        bool result;
        bool signedIn;
        const char* lastError;
    };
    // The reset that yields a token comes last because the loop does not sign out, and the checks
    // after it read the session that case leaves. A reset answered without a token still succeeds
    // but signs nobody in.
    const Case cases[] = {
        {"no token in the answer", FakeCatalogue::kVerificationCode,
            FakeAnswer::success(Json {{"reset", true}}, "Password reset"), true, false, ""},
        {"wrong code", "000000", std::nullopt, false, false, "Invalid verification code"},
        {"reset with a token", FakeCatalogue::kVerificationCode, std::nullopt, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.script)
            backend.scriptOnce("POST", QStringLiteral("/v1/auth/reset"), *c.script);
        EXPECT_EQ(await(api->resetPassword(demo, QString::fromLatin1(c.code), QStringLiteral("new-pass-2"))), c.result);
        EXPECT_EQ(api->isLoggedIn(), c.signedIn);
        EXPECT_EQ(api->lastError(), QString::fromLatin1(c.lastError));
        EXPECT_EQ(service().authFlowCount(), 0);
    }
    EXPECT_EQ(service().currentUser()->value("email", ""), FakeCatalogue::kDemoEmail);
    EXPECT_EQ(stored(ApiService::kTokenKey), service().token());
}

TEST_F(ApiProviderSigninTest, TheSessionCheckNeverRaisesTheLoadingFlag)
{
    bool everLoading = false;
    // Samples the flag at each change notice, so a flag raised and lowered again within one check
    // is caught, which a look at the end would miss.
    const auto watch = QObject::connect(api.get(), &ApiProvider::changed, [&] { everLoading |= api->isLoading(); });
    EXPECT_FALSE(await(api->checkAuth()));
    ASSERT_TRUE(loginDemo());
    // The sign-in just before may have raised the flag, so the record starts afresh and covers the
    // session check alone.
    everLoading = false;
    EXPECT_TRUE(await(api->checkAuth()));
    EXPECT_FALSE(everLoading);
    QObject::disconnect(watch);
}

// A sign-in over another account's session: no devices, orders or device
// limit of the previous account stay, in memory or stored.
TEST_F(ApiProviderSigninTest, ASessionForAnotherAccountDropsThePreviousLists)
{
    ASSERT_TRUE(loginDemo());
    awaitVoid(api->loadDevices());
    // Both places must hold the first account's list beforehand, or the checks for emptiness below
    // would prove nothing.
    ASSERT_FALSE(service().devices().empty());
    ASSERT_TRUE(stored(ApiService::kDevicesKey).has_value());

    // There is deliberately no sign-out in between: saving the new session has to clear the old
    // lists itself. The new account's own devices have not been loaded at this point, so an empty
    // list is the right result.
    ASSERT_TRUE(login(QStringLiteral("noor@quorval.test"), QStringLiteral("noor-pass-1")));
    EXPECT_TRUE(service().devices().empty());
    EXPECT_TRUE(api->devices().empty());
    EXPECT_FALSE(service().deviceLimit().has_value());
    EXPECT_FALSE(stored(ApiService::kDevicesKey).has_value());
}
