// Sign-out and account deletion of ApiProvider against the fake catalogue:
// local only, the device key, every revoke outcome (refused, hanging,
// offline: nothing lives on), the streams, nothing left for the next user,
// and both deletion paths with their early refusals.

#include "account_test_support.h"

using namespace provider_testing;

namespace {

class ApiProviderSignoutTest : public AccountFixture { };

} // namespace

// A local sign-out answers with the full success envelope and sends no request, and each of the
// three streams reports the emptied state exactly once.
TEST_F(ApiProviderSignoutTest, ALocalSignOutSendsNothingAndEmptiesTheStreams)
{
    ASSERT_TRUE(loginDemo());
    awaitVoid(api->loadDevices());
    ASSERT_FALSE(api->devices().empty());
    std::vector<std::optional<Json>> users;
    std::vector<std::vector<Json>> devices;
    std::vector<std::vector<Json>> orders;
    // Connected after the loads, so the vectors hold only what the sign-out emits. The lambdas
    // write to local vectors by reference, so the connections are cut before the test ends.
    const QMetaObject::Connection streams[] = {
        QObject::connect(&service(), &ApiService::userChanged, [&](const auto& user) { users.push_back(user); }),
        QObject::connect(&service(), &ApiService::devicesChanged, [&](const auto& list) { devices.push_back(list); }),
        QObject::connect(&service(), &ApiService::ordersChanged, [&](const auto& list) { orders.push_back(list); }),
    };
    backend.clearRequests();

    const Json answer = await(api->logout(true));
    EXPECT_EQ(answer, (Json {{"code", 0}, {"message", "Logout successful"}, {"data", nullptr}}));
    EXPECT_TRUE(backend.requests().isEmpty());
    for (const auto& connection : streams)
        QObject::disconnect(connection);
    // The sizes are asserted because the first element is read next; one event per stream also
    // rules out an intermediate state being shown.
    ASSERT_EQ(users.size(), 1u);
    EXPECT_FALSE(users[0].has_value());
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_TRUE(devices[0].empty());
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_TRUE(orders[0].empty());
    for (const QString& key : {ApiService::kTokenKey, ApiService::kCurrentUserKey, ApiService::kCurrentDeviceIdKey,
             ApiService::kDevicesKey, ApiService::kTokenTimestampKey})
        EXPECT_FALSE(stored(key).has_value()) << key.toStdString();
    EXPECT_FALSE(api->isLoggedIn());
    EXPECT_TRUE(api->devices().empty());
    EXPECT_FALSE(service().deviceLimit().has_value());
}

// Whatever happens to the revoke, sign-out returns code 0 and ends the local session; only the
// message tells the outcomes apart. A refusal's own text is appended to "Logged out locally; ".
TEST_F(ApiProviderSignoutTest, TheRevokeOutcomes)
{
    struct Case {
        const char* name;
        std::optional<Json> deviceInfo; // none: the settings store's, as sign-in installed it
        std::optional<fakes::FakeAnswer> answer;
        int revokes;
        const char* message;
        bool byDeviceId = false;
    };
    // Two fallback texts differ only in their first letter: "server session..." follows a refusal
    // whose message is blank, "Server session..." a request that got no answer. The case of that
    // letter shows which path was taken.
    const Case cases[] = {
        {"revoked by serial", std::nullopt, std::nullopt, 1, "Logout successful"},
        // The catalogue knows devices by serial only, so it refuses the id.
        {"no serial: the current device id", Json {{"name", "Desk"}}, std::nullopt, 1,
            "Logged out locally; Device not found", true},
        {"refused with a message", std::nullopt, fakes::FakeAnswer::envelope(409, "Device is locked"), 1,
            "Logged out locally; Device is locked"},
        {"refused without a message", std::nullopt, fakes::FakeAnswer::envelope(409, "   "), 1,
            "Logged out locally; server session could not be revoked"},
        {"hanging", std::nullopt, fakes::FakeAnswer::hang(), 1,
            "Logged out locally; Server session could not be revoked"},
        {"offline", std::nullopt, fakes::FakeAnswer::closeConnection(), 1,
            "Logged out locally; Server session could not be revoked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loginDemo());
        // Serial and device id are read before the sign-out: the serial may be replaced a few
        // lines down, and the sign-out clears the current device id.
        const QString serial = QString::fromStdString(service().deviceInfo()->value("serial", std::string()));
        const QString deviceId = service().currentDeviceId().value_or(QString());
        if (c.deviceInfo)
            service().setDeviceInfo(*c.deviceInfo);
        if (c.answer)
            backend.script("DELETE", QStringLiteral("/v1/device/{serial}"), *c.answer);
        backend.clearRequests();
        // Reset after the sign-in, so that only hook calls made by the sign-out are counted.
        sessionHookCalls = 0;

        const Json answer = await(api->logout());
        EXPECT_EQ(answer.value("code", -1), 0);
        EXPECT_EQ(answer.value("message", ""), c.message);
        EXPECT_FALSE(api->isLoggedIn());
        EXPECT_FALSE(stored(ApiService::kTokenKey).has_value());
        // Nothing of the revoke lives on: no request after the sign-out
        // ended (none without the token), no sign-in hook, so no
        // session-expired dialog. The HTTP client may resend once on a
        // connection that closed, within the attempt.
        const qsizetype sentDuringSignOut = backend.requests().size();
        // Gives a leftover retry of the revoke time to appear before the requests are counted
        // again.
        testing_support::spin(std::chrono::milliseconds(300));
        const auto revokes = backend.requestsTo("DELETE", QStringLiteral("/v1/device/{serial}"));
        EXPECT_EQ(backend.requests().size(), sentDuringSignOut);
        EXPECT_GE(revokes.size(), c.revokes);
        // Every request of the sign-out has to be a revoke; together with the count above this
        // rules out any other call.
        EXPECT_EQ(revokes.size(), backend.requests().size());
        ASSERT_FALSE(revokes.isEmpty());
        // The key in the path is the serial when there is one, otherwise the current device id.
        EXPECT_EQ(revokes[0].captures.value(0), c.byDeviceId ? deviceId : serial);
        // The revoke needs the token, so it has to leave before the local session is cleared.
        for (const auto& revoke : revokes)
            EXPECT_TRUE(revoke.header("Authorization").startsWith("Bearer "));
        EXPECT_EQ(sessionHookCalls, 0);
        backend.clearScripts();
        backend.dropConnections();
        // The replaced device info would stay in the service, and the next rounds would revoke by
        // device id instead of by serial.
        if (c.deviceInfo)
            service().setDeviceInfo(settings->deviceInfo());
    }
}

// Neither a serial nor a current device id: nothing to revoke.
TEST_F(ApiProviderSignoutTest, WithoutADeviceKeyNoRevokeIsSent)
{
    // This way of signing in leaves no current device id, which the assertion below confirms; with
    // one present, the sign-out would fall back to it and send a revoke.
    signInAccount(FakeCatalogue::kDemoEmail);
    // A serial made of blanks counts as no serial.
    service().setDeviceInfo(Json {{"name", "Desk"}, {"serial", "  "}});
    ASSERT_FALSE(service().currentDeviceId().has_value());
    backend.clearRequests();
    const Json answer = await(api->logout());
    EXPECT_EQ(answer.value("message", ""), "Logout successful");
    EXPECT_TRUE(backend.requests().isEmpty());
    EXPECT_FALSE(api->isLoggedIn());
}

// After one account signs out, its wallet, devices, orders and membership must be gone from
// memory, and the next account must see only what it loads itself.
TEST_F(ApiProviderSignoutTest, NothingIsLeftForTheNextUser)
{
    ASSERT_TRUE(loginDemo());
    awaitVoid(api->loadDevices());
    ASSERT_EQ(api->devices().size(), 3u);
    awaitVoid(api->loadWallet());
    ASSERT_FALSE(api->walletId().isEmpty());
    await(api->logout());
    // The wallet card would show this id to the next account.
    EXPECT_TRUE(api->walletId().isEmpty());
    EXPECT_EQ(api->balance(), 0);
    EXPECT_TRUE(service().devices().empty());
    EXPECT_TRUE(service().orders().empty());
    EXPECT_FALSE(service().authDataLoaded());
    EXPECT_FALSE(service().membershipResult().has_value());

    ASSERT_TRUE(login(QStringLiteral("noor@quorval.test"), QStringLiteral("noor-pass-1")));
    awaitVoid(api->loadDevices());
    // One device instead of the previous three, and owned by the new account, shows that the list
    // was replaced and not added to.
    ASSERT_EQ(api->devices().size(), 1u);
    EXPECT_EQ(api->devices()[0].value("user_id", ""), "1004");
}

// An account with a user name is deleted in one step by password, an e-mail account by code and
// password. Choosing the wrong way is refused before anything is sent, which is why those cases
// expect no delete request.
TEST_F(ApiProviderSignoutTest, AccountDeletion)
{
    enum class Way { oneStep, confirm };
    struct Case {
        const char* name;
        const char* identifier;
        const char* password;
        Way way;
        const char* secret; // the password given to the deletion
        const char* code;
        bool deleted;
        const char* lastError;
        int deleteRequests;
    };
    // The order matters: the refusals come first because the last two cases remove the very
    // accounts that the earlier ones sign in to.
    const Case cases[] = {
        {"user name, wrong password", FakeCatalogue::kUsernameAccount, FakeCatalogue::kUsernamePassword, Way::oneStep,
            "wrong", "", false, "Invalid credentials", 1},
        {"user name confirming by code", FakeCatalogue::kUsernameAccount, FakeCatalogue::kUsernamePassword,
            Way::confirm, FakeCatalogue::kUsernamePassword, FakeCatalogue::kVerificationCode, false,
            "This account was registered with a username and is deleted in one step", 0},
        {"e-mail account in one step", "noor@quorval.test", "noor-pass-1", Way::oneStep, "noor-pass-1", "", false,
            "Username not found", 0},
        {"e-mail, wrong code", "noor@quorval.test", "noor-pass-1", Way::confirm, "noor-pass-1", "000000", false,
            "Invalid verification code", 1},
        {"user name in one step", FakeCatalogue::kUsernameAccount, FakeCatalogue::kUsernamePassword, Way::oneStep,
            FakeCatalogue::kUsernamePassword, "", true, "", 1},
        {"e-mail confirmed", "noor@quorval.test", "noor-pass-1", Way::confirm, "noor-pass-1",
            FakeCatalogue::kVerificationCode, true, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(login(QString::fromLatin1(c.identifier), QString::fromLatin1(c.password)));
        backend.clearRequests();
        const bool deleted = c.way == Way::oneStep
            ? await(api->deleteUsernameAccount(QString::fromLatin1(c.secret)))
            : await(api->confirmAccountDeletion(QString::fromLatin1(c.code), QString::fromLatin1(c.secret)));
        EXPECT_EQ(deleted, c.deleted);
        EXPECT_EQ(api->lastError(), QString::fromLatin1(c.lastError));
        EXPECT_EQ(requests("POST", "/v1/auth/delete"), c.deleteRequests);
        if (c.deleteRequests == 1) {
            const Json body = bodies("POST", "/v1/auth/delete").value(0);
            EXPECT_EQ(body.contains("code"), c.way == Way::confirm);
            // Exactly one of the two keys may be present; unequal booleans say just that.
            EXPECT_NE(body.contains("email"), body.contains("username"));
        }
        // A refused deletion changes nothing; a done one signs out.
        EXPECT_EQ(api->isLoggedIn(), !c.deleted);
        EXPECT_EQ(stored(ApiService::kTokenKey).has_value(), !c.deleted);
        if (c.deleted) {
            // Looks the account up by the same kind of name it signed in with, so a null result
            // means that the catalogue no longer has it.
            const Json named
                = c.way == Way::oneStep ? Json {{"username", c.identifier}} : Json {{"email", c.identifier}};
            EXPECT_EQ(catalogue.accountNamedIn(named), nullptr);
        }
        // After a refusal this ends the session that is still open; after a deletion there is none
        // left to end.
        await(api->logout(true));
    }
}
