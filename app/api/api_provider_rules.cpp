// The referral rules, the commission statistics and ticket replies of
// ApiProvider.

#include "api/api_provider.h"
#include "api/api_service.h"
#include "api/provider_json.h"
#include "core/app_exception.h"

#include <array>

namespace quorval {

namespace pj = provider_json;

namespace {

// The position is the tier: entry i names the reward built from requirement i of each list, and
// the size of this array caps how many tiers readRules builds.
constexpr std::array<const char*, 5> kTierNames {"Bronze", "Silver", "Gold", "Platinum", "Diamond"};

// All or nothing: one element that pj::realOf cannot read throws with the key in the message.
// Skipping it instead would shift later values onto the wrong tier, since the lists are matched by
// position. An empty array passes and gives an empty vector.
std::vector<double> realsOf(const Json& list, const char* key)
{
    if (!list.is_array())
        throw AppException(std::string("Invalid rule data: ") + key);
    std::vector<double> values;
    for (const Json& item : list) {
        const auto value = pj::realOf(&item);
        if (!value)
            throw AppException(std::string("Invalid rule data: ") + key);
        values.push_back(*value);
    }
    return values;
}

// Everything one rule answer sets, read before any of it is kept.
struct Rules {
    std::vector<ApiProvider::Json> rewards;
    ApiProvider::Json payout;
    std::vector<double> firstRates;
    std::int64_t serverCountOffset = 50;
};

// Fills a local Rules and throws AppException on missing or malformed data, so a caller that
// assigns only after the return keeps its earlier rules when the answer is bad.
Rules readRules(const ApiProvider::Json& data)
{
    using Json = ApiProvider::Json;
    const Json* nested = read::field(data, "rule");
    // The rule may sit under "rule" or be the data itself; a "rule" that is not an object is
    // ignored in favour of the data.
    const Json& rule = nested && nested->is_object() ? *nested : data;
    // Must come before the reads below: operator[] on a const Json has no defined result for an
    // absent key.
    for (const char* key : {"default_commission_rates", "referral_requirements", "revenue_requirements"})
        if (!read::field(rule, key))
            throw AppException(std::string("API missing: ") + key);
    const std::vector<double> rates = realsOf(rule["default_commission_rates"], "default_commission_rates");
    const std::vector<double> members = realsOf(rule["referral_requirements"], "referral_requirements");
    const std::vector<double> revenues = realsOf(rule["revenue_requirements"], "revenue_requirements");

    Rules out;
    const Json* first = read::field(rule, "first_commission_rates");
    // Without an array here the default rates stand in. An empty array is kept as empty, and an
    // unreadable element still throws.
    out.firstRates = first && first->is_array() ? realsOf(*first, "first_commission_rates") : rates;

    const auto valueOr = [&](const char* key, Json fallback) {
        const Json* value = read::field(rule, key);
        return value ? *value : fallback;
    };
    Json rateFee = valueOr("rate_fee_config", Json::object());
    if (!rateFee.is_object())
        throw AppException("Invalid rule data: rate_fee_config");
    Json currencies = Json::array();
    // Only an absent list brings the three default currencies; a list that is present but empty
    // stays empty.
    if (const Json* listed = read::field(rule, "supported_currencies")) {
        if (!listed->is_array())
            throw AppException("Invalid rule data: supported_currencies");
        for (const Json& currency : *listed)
            currencies.push_back(jsonTextForm(currency));
    } else {
        currencies = Json::array({"HKD", "AUD", "CNY"});
    }
    out.payout = Json {{"min_withdraw_config", valueOr("min_withdraw_config", 50000)},
        {"withdrawal_fee_config", valueOr("withdrawal_fee_config", 200)}, {"rate_fee_config", rateFee},
        {"supported_currencies", currencies}};

    const Json* offset = read::field(rule, "server_count_per_region_offset");
    // An absent offset leaves the 50 set in Rules, while one that is present but not readable as
    // an integer rejects the whole answer.
    if (offset) {
        const auto value = pj::integerOf(offset);
        if (!value)
            throw AppException("Invalid rule data: server_count_per_region_offset");
        out.serverCountOffset = *value;
    }

    Json indirect = Json::array();
    // Starts at 1 because rates[0] is the direct commission. Three rates thus give one direct
    // value and a list of two indirect ones, the same list for every tier.
    for (std::size_t i = 1; i < rates.size(); ++i)
        indirect.push_back(pj::ratePercent(rates[i]));
    // Builds one tier per rate, at most five; a requirement list that is too short counts as 0.
    // With three rates and two member requirements, Gold gets a member threshold of 0. The casts
    // drop fractions, so 99.9 becomes 99. With no rates the loop never runs, so rates[0] is not
    // read.
    for (std::size_t i = 0; i < rates.size() && i < kTierNames.size(); ++i) {
        const auto member = i < members.size() ? static_cast<std::int64_t>(members[i]) : 0;
        const auto commission = i < revenues.size() ? static_cast<std::int64_t>(revenues[i]) : 0;
        out.rewards.push_back(Json {{"name", kTierNames[i]}, {"direct_commission", pj::ratePercent(rates[0])},
            {"indirect_commission", indirect}, {"threshold", {{"member", member}, {"commission", commission}}}});
    }
    return out;
}

} // namespace

// Cached rules spare the request; otherwise they are fetched and cached. Both paths then refresh
// the commission statistics and notify once at the end, even when fetching the rules failed.
QCoro::Task<> ApiProvider::loadReferralRules()
{
    // Becomes null if the provider is destroyed during a wait, so it is checked after a co_await
    // before members are touched again.
    QPointer<ApiProvider> self(this);
    const std::optional<Json> cached = settings_ ? settings_->cachedReferralRules() : std::nullopt;
    if (cached && cached->is_object()) {
        const Json* rewards = read::field(*cached, "rewards");
        // Unlike readRules, this branch does not throw on a malformed part: it falls back to an
        // empty list, an empty object or 50.
        referralRewards_ = rewards && rewards->is_array() ? JsonList(rewards->begin(), rewards->end()) : JsonList();
        const Json* payout = read::field(*cached, "payout");
        payoutRules_ = payout && payout->is_object() ? *payout : Json::object();
        firstCommissionRates_.clear();
        if (const Json* rates = read::field(*cached, "first_commission_rates"); rates && rates->is_array())
            for (const Json& rate : *rates)
                if (const auto value = pj::realOf(&rate))
                    firstCommissionRates_.push_back(*value);
        serverCountOffset_ = pj::integerOf(read::field(*cached, "server_count_offset")).value_or(50);
    } else {
        auto fetch = [self]() -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            auto request = self->service_.getRules();
            const Json result = co_await std::move(request);
            const Json* data = read::field(result, "data");
            if (!self || result.value("code", -1) != 0 || !data)
                co_return false;
            // Parsed in full before the first assignment, so a throw here leaves the provider's
            // current rules as they were.
            Rules rules = readRules(*data);
            self->firstCommissionRates_ = rules.firstRates;
            self->payoutRules_ = rules.payout;
            self->serverCountOffset_ = rules.serverCountOffset;
            self->referralRewards_ = rules.rewards;
            // Rules without tiers are not cached: any cached object satisfies the branch above,
            // which would then skip the request and show no rewards.
            if (self->settings_ && !rules.rewards.empty()) {
                Json rewards = Json::array();
                for (const Json& tier : rules.rewards)
                    rewards.push_back(tier);
                Json firstRates = Json::array();
                for (double rate : rules.firstRates)
                    firstRates.push_back(rate);
                // These keys must match the ones the cached branch reads; the offset's name here
                // differs from the backend's.
                auto cache = self->settings_->cacheReferralRules(Json {{"rewards", rewards}, {"payout", rules.payout},
                    {"first_commission_rates", firstRates}, {"server_count_offset", rules.serverCountOffset}});
                co_await std::move(cache);
            }
            co_return true;
        };
        auto guarded = runWithTimeout(std::move(fetch), ViewContext(), false, GuardScope::none);
        const RequestResult<bool> result = co_await std::move(guarded);
        if (!self)
            co_return;
        if (!result.success)
            lastError_ = QString::fromStdString(result.error.value_or(std::string()));
    }
    auto stats = refreshCommissionStats();
    co_await std::move(stats);
    if (self)
        notify();
}

// Replaces the statistics only on code 0 with an object as data; otherwise the earlier ones stay.
// It does not notify, which is left to the caller.
QCoro::Task<> ApiProvider::refreshCommissionStats()
{
    QPointer<ApiProvider> self(this);
    auto request = service_.getCommissionStats();
    const Json result = co_await std::move(request);
    if (!self)
        co_return;
    const Json* data = read::field(result, "data");
    if (result.value("code", -1) == 0 && data && data->is_object())
        commissionStats_ = *data;
}

QCoro::Task<ApiProvider::Json> ApiProvider::replyToTicket(std::int64_t ticketId, QString content)
{
    QPointer<ApiProvider> self(this);
    auto action = [self, ticketId, text = content.toStdString()]() -> QCoro::Task<Json> {
        if (!self)
            co_return Json {{"success", false}};
        auto request = self->service_.replyToTicket(text, ticketId);
        const Json result = co_await std::move(request);
        if (result.value("code", -1) == 0)
            co_return Json {{"success", true}};
        const Json* message = read::field(result, "message");
        std::string error = message ? jsonTextForm(*message) : std::string();
        // An absent message and an empty one both end as "Unknown error", so a refusal always
        // carries some text.
        co_return Json {{"success", false}, {"error", error.empty() ? "Unknown error" : error}};
    };
    // Never cut off: a reply that may still land is not offered again.
    auto guarded = runTimedFor(Operation::ticketReply, std::move(action));
    RequestResult<Json> result = co_await std::move(guarded);
    // Checked before success, so a session that ended sets no error and triggers no notification.
    if (result.sessionEnded)
        co_return Json {{"success", false}, {"sessionEnded", true}};
    if (!result.success) {
        const std::string error = result.error.value_or(std::string());
        // The caller gets its answer even when the provider is gone; only the stored error and the
        // notification need it alive.
        if (self) {
            lastError_ = QString::fromStdString(error);
            notify();
        }
        co_return Json {{"success", false}, {"error", error}};
    }
    // On this path the map built by the action passes through unchanged, so a backend refusal
    // reaches the caller with its error but without touching lastError_.
    co_return result.data&& result.data->is_object() ? *result.data : Json {{"success", false}};
}

} // namespace quorval
