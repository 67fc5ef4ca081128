// The referral rules and ticket replies of ApiProvider against the fake
// catalogue: the tiers, the payout defaults, the missing keys, the one rule
// request per run, the settings store's copy and the reply failures.

#include "provider_test_support.h"

#include "api/records/referral.h"

using namespace provider_testing;

namespace {

// Each test builds its own provider on a common service and settings store. Both can hold rules
// from an earlier load, so a test that loads more than once has to empty them in between.
class ApiProviderRulesTest : public BackendProviderFixture {
protected:
    std::unique_ptr<quorval::SettingsProvider> settings;

    void SetUp() override
    {
        BackendProviderFixture::SetUp();
        settings = loadedSettings();
        signInAccount(fakes::FakeCatalogue::kDemoEmail);
    }
    void TearDown() override
    {
        settings.reset();
        BackendProviderFixture::TearDown();
    }

    // The provider refers to the fixture's store, so it must be gone before TearDown resets it;
    // the tests keep it as a local.
    std::unique_ptr<ApiProvider> provider()
    {
        auto api = std::make_unique<ApiProvider>(service());
        api->attachSettings(*settings);
        return api;
    }

    // Counts from the start of the test, failed requests included.
    int ruleRequests() const { return backend.requestCount("GET", QStringLiteral("/v1/public/rule")); }
};

// Builds one reward as the provider is expected to show it: commissions in whole percent, so a
// rate of 0.3 is 30, and a threshold of members and commission.
Json tier(const char* name, int direct, Json indirect, int member, int commission)
{
    return Json {{"name", name}, {"direct_commission", direct}, {"indirect_commission", std::move(indirect)},
        {"threshold", {{"member", member}, {"commission", commission}}}};
}

} // namespace

TEST_F(ApiProviderRulesTest, TiersFollowTheDefaultCommissionRates)
{
    struct Case {
        const char* name;
        Json rule;
        std::vector<Json> tiers;
    };
    // The first rate becomes the direct commission and the rest the indirect ones, the same for
    // each tier: 0.3, 0.1 and 0.05 give 30 and {10, 5}. The thresholds go by position, so Silver
    // needs 20 members and 500. A requirement that is not there counts as 0, and 99.9 is cut to
    // 99, not rounded.
    const Case cases[] = {
        {"three rates",
            Json {{"default_commission_rates", {0.3, 0.1, 0.05}}, {"referral_requirements", {5, 20, 50}},
                {"revenue_requirements", {100, 500, 1000}}},
            {tier("Bronze", 30, {10, 5}, 5, 100), tier("Silver", 30, {10, 5}, 20, 500),
                tier("Gold", 30, {10, 5}, 50, 1000)}},
        {"one rate",
            Json {{"default_commission_rates", {0.25}}, {"referral_requirements", Json::array()},
                {"revenue_requirements", {99.9}}},
            {tier("Bronze", 25, Json::array(), 0, 99)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the service's rules and the store's copy have to go, since either would answer the
        // load without a request and the case's rule would not be seen.
        service().forgetRulesForTesting();
        run(settings->clearOnSignOut());
        catalogue.rule = c.rule;
        auto api = provider();
        awaitVoid(api->loadReferralRules());
        EXPECT_EQ(api->referralRewards(), c.tiers);
        EXPECT_FALSE(api->lastErrorText());
        // No first rates: the default ones.
        EXPECT_EQ(api->firstCommissionRatePercent(), c.tiers.front()["direct_commission"].get<std::int64_t>());
        // The load stores the finished tiers for later runs. The check stops the test here, as the
        // next line dereferences the copy.
        ASSERT_TRUE(settings->cachedReferralRules());
        EXPECT_EQ((*settings->cachedReferralRules())["rewards"].size(), c.tiers.size());
    }
}

TEST_F(ApiProviderRulesTest, SevenRatesGiveFiveTiersAndThePayoutDefaults)
{
    // There are seven of everything, but the tiers stop at the fifth, Diamond. The rates are not
    // cut with them: the six after the first all stay as indirect commissions. 0.455 is 45.5
    // percent, which rounds to 46.
    catalogue.rule = Json {{"default_commission_rates", {0.3, 0.2, 0.1, 0.05, 0.04, 0.03, 0.02}},
        {"referral_requirements", {1, 2, 3, 4, 5, 6, 7}}, {"revenue_requirements", {1, 2, 3, 4, 5, 6, 7}},
        {"first_commission_rates", {0.455}}};
    auto api = provider();
    awaitVoid(api->loadReferralRules());
    // Stops the test if there are fewer tiers, because index 4 is read next.
    ASSERT_EQ(api->referralRewards().size(), 5U);
    EXPECT_EQ(api->referralRewards()[4]["name"], "Diamond");
    EXPECT_EQ(api->referralRewards()[4]["indirect_commission"], Json::array({20, 10, 5, 4, 3, 2}));
    EXPECT_EQ(api->firstCommissionRatePercent(), 46);
    // The rule above has four keys, none of them about payouts or the server count, so these
    // values and the offset of 50 are the provider's own defaults.
    EXPECT_EQ(api->payoutRules(),
        (Json {{"min_withdraw_config", 50000}, {"withdrawal_fee_config", 200}, {"rate_fee_config", Json::object()},
            {"supported_currencies", {"HKD", "AUD", "CNY"}}}));
    EXPECT_EQ(api->serverCountOffset(), 50);
}

TEST_F(ApiProviderRulesTest, BadRuleAnswersLeaveThePreviousValuesAndSetTheError)
{
    auto api = provider();
    // A good load comes first, so that there are values to keep.
    awaitVoid(api->loadReferralRules());
    ASSERT_EQ(api->referralRewards().size(), 3U);
    // These are copies taken now, so the checks in the loop compare with the state before the bad
    // answers.
    const auto rewards = api->referralRewards();
    const auto payout = api->payoutRules();
    const auto offset = api->serverCountOffset();
    struct Case {
        const char* name;
        Json data;
        // None where the answer never reaches the rules: the request core
        // refuses a rule answer of the wrong shape (code 500), which
        // changes nothing and sets no error.
        std::optional<QString> error;
    };
    const Json rates = {0.3, 0.1};
    const auto rule = [](Json body) { return Json {{"rule", std::move(body)}}; };
    // A missing key and one of the wrong kind give different texts, and only the first key at
    // fault is named: an empty rule reports default_commission_rates alone. The currencies may be
    // left out, but when present in the wrong kind they refuse the whole rule.
    const Case cases[] = {
        {"no revenue requirements", rule({{"default_commission_rates", rates}, {"referral_requirements", {1, 2}}}),
            QStringLiteral("API missing: revenue_requirements")},
        {"nothing", rule(Json::object()), QStringLiteral("API missing: default_commission_rates")},
        {"a list for the map", rule(Json::array({1, 2})), std::nullopt},
        {"a list for the answer", Json::array({1, 2}), std::nullopt},
        {"rates of the wrong kind",
            rule({{"default_commission_rates", {"a lot"}}, {"referral_requirements", {1}},
                {"revenue_requirements", {1}}}),
            QStringLiteral("Invalid rule data: default_commission_rates")},
        {"requirements as a map",
            rule({{"default_commission_rates", rates}, {"referral_requirements", {{"a", 1}}},
                {"revenue_requirements", {1}}}),
            QStringLiteral("Invalid rule data: referral_requirements")},
        {"currencies as text",
            rule({{"default_commission_rates", rates}, {"referral_requirements", {1}}, {"revenue_requirements", {1}},
                {"supported_currencies", "AUD"}}),
            QStringLiteral("Invalid rule data: supported_currencies")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rules can come from three places without a new request: the service, the client's
        // shared responses and the settings store. All three are emptied, so that the scripted
        // answer is the one that gets read.
        service().forgetRulesForTesting();
        quorval::ApiClient::instance().clearSharedResponses();
        run(settings->clearOnSignOut());
        // Clears the text of the previous case, so that an error found below belongs to this one.
        api->setLastError(std::nullopt);
        backend.scriptOnce("GET", QStringLiteral("/v1/public/rule"), fakes::FakeAnswer::success(c.data));
        awaitVoid(api->loadReferralRules());
        EXPECT_EQ(api->lastErrorText(), c.error);
        EXPECT_EQ(api->referralRewards(), rewards);
        EXPECT_EQ(api->payoutRules(), payout);
        EXPECT_EQ(api->serverCountOffset(), offset);
        // The store was emptied just above, so a copy here could only come from the bad answer,
        // which must not be stored.
        EXPECT_FALSE(settings->cachedReferralRules());
    }
}

TEST_F(ApiProviderRulesTest, RulesAreAskedOncePerRunAfterASuccessAndAgainAfterAFailure)
{
    backend.scriptOnce("GET", QStringLiteral("/v1/public/rule"), fakes::FakeAnswer::envelope(503, ""));
    // The backend's code 503 is passed on, and its empty message is replaced by the service's own
    // text.
    const Json failed = await(service().getRules());
    EXPECT_EQ(failed.value("code", 0), 503);
    EXPECT_EQ(failed.value("message", ""), "Failed to get rule");
    // A failure is not remembered, which is why the next call asks again.
    EXPECT_FALSE(service().rulesResult());
    const Json first = await(service().getRules());
    EXPECT_EQ(first.value("message", ""), "Rule retrieved");
    const Json second = await(service().getRules());
    EXPECT_EQ(second, first);
    // One request for the failure and one for the success; the third call is answered with the
    // kept result.
    EXPECT_EQ(ruleRequests(), 2);
    EXPECT_EQ(quorval::subscriptionPriceIds().value("Monthly", ""), "price_monthly_local");
}

TEST_F(ApiProviderRulesTest, TheStoredRulesAreUsedWithoutARequest)
{
    // The store holds the provider's finished form, with tiers and payout already worked out, and
    // not the backend's rule. The "x" among the rates is skipped and the rest used, so 0.125
    // remains and gives 13 percent.
    run(settings->cacheReferralRules(
        Json {{"rewards", {tier("Bronze", 10, Json::array(), 0, 0)}}, {"payout", {{"min_withdraw_config", 1}}},
            {"first_commission_rates", {0.125, "x"}}, {"server_count_offset", 7}}));
    auto api = provider();
    // Made after the provider and before the load, so it counts the load's notifications alone.
    ProviderNotes notes(*api);
    awaitVoid(api->loadReferralRules());
    EXPECT_EQ(ruleRequests(), 0);
    EXPECT_EQ(api->referralRewards().size(), 1U);
    EXPECT_EQ(api->firstCommissionRates(), std::vector<double> {0.125});
    EXPECT_EQ(api->firstCommissionRatePercent(), 13);
    EXPECT_EQ(api->serverCountOffset(), 7);
    // Taking over the whole set of rules is announced once, not once per value.
    EXPECT_EQ(notes.count, 1);
}

TEST_F(ApiProviderRulesTest, TicketRepliesAnswerTheBackendsTextOrTheDefaults)
{
    // The request core gives up after 3 s of its own, long after the
    // guard's limit (300 ms).
    timing->scale[quorval::ApiWait::attemptLimit] = 0.1;
    auto api = provider();
    struct Case {
        const char* name;
        fakes::FakeAnswer answer;
        Json expected;
        bool setsError;
    };
    // An empty message from the backend gives way to the default text, while one with words is
    // passed on as it is. Failures are told in the answer and leave the provider's error text
    // unset.
    const Case cases[] = {
        {"forbidden without a message", fakes::FakeAnswer::envelope(403, ""),
            Json {{"success", false}, {"error", "Failed to reply to ticket"}}, false},
        {"forbidden with one", fakes::FakeAnswer::envelope(403, "Ticket closed"),
            Json {{"success", false}, {"error", "Ticket closed"}}, false},
        {"sent", fakes::FakeAnswer::success(nullptr), Json {{"success", true}}, false},
        // Past the guard's limit the reply still waits, for the request's
        // own end: it is never offered again while it may still land.
        {"past the guard's limit", fakes::FakeAnswer::hang(), Json {{"success", false}, {"error", "Request timeout"}},
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that an error text found after the reply comes from that
        // reply.
        api->setLastError(std::nullopt);
        backend.scriptOnce("PUT", QStringLiteral("/v1/ticket/{id}"), c.answer);
        EXPECT_EQ(await(api->replyToTicket(41, QStringLiteral("Thanks"))), c.expected);
        EXPECT_EQ(api->lastErrorText().has_value(), c.setsError);
        if (c.setsError) {
            EXPECT_EQ(api->lastError(), QStringLiteral("Request timed out. Please try again."));
        }
    }
    const auto replies = backend.requestsTo("PUT", QStringLiteral("/v1/ticket/{id}"));
    ASSERT_FALSE(replies.isEmpty());
    // The scripts and the request list go by the path pattern; the ticket's number is what the
    // pattern's {id} caught.
    EXPECT_EQ(replies.front().captures.value(0), QStringLiteral("41"));
    // A request without a readable body becomes a null value here, so the comparison fails instead
    // of the access to an empty optional.
    EXPECT_EQ(replies.front().json().value_or(Json())["response"], "Thanks");
    // Lets go of the connection the hanging answer kept open, while the provider and the store
    // still exist.
    backend.dropConnections();
}
