// The data operations of ApiService: commissions, referral data, the
// wallet, legal documents, the membership, bonuses and notices. The cached
// ones answer from memory while one shared stamp is younger than 300 s, and
// fall back on their last good answer when rate-limited or failing.

#include "api/api_client.h"
#include "api/api_service.h"
#include "api/records/service_result.h"
#include "api/requests/affiliate_api.h"
#include "api/requests/auth_api.h"
#include "api/requests/bonus_api.h"
#include "api/requests/commission_api.h"
#include "api/requests/member_api.h"
#include "api/requests/notice_api.h"
#include "api/requests/public_api.h"
#include "api/requests/wallet_api.h"

#include <QScopeGuard>

#include <QCoro/QCoroTimer>

namespace quorval {

namespace {

using Json = nlohmann::ordered_json;
// Joined straight onto the failure text, hence the leading full stop: "Failed to fetch commission
// stats: timeout. Using cached data."
constexpr const char* kUsingCached = ". Using cached data.";

// Also passed by address to cachedFetch as the writer of a response's data; an absent record
// becomes JSON null, not an empty object.
template <typename T> Json recordOrNull(const std::optional<T>& record)
{
    return record ? record->toJson() : Json(nullptr);
}

// An absent list and an empty one both give [], so a reader can loop over the result without a
// null check.
template <typename T> Json recordList(const std::optional<std::vector<T>>& records)
{
    Json list = Json::array();
    if (records)
        for (const T& record : *records)
            list.push_back(record.toJson());
    return list;
}

// The steps every cached fetcher shares; `cache` is the service's member.
template <typename T>
QCoro::Task<Json> cachedFetch(ApiService& service, bool force, std::optional<Json>& cache,
    std::function<QCoro::Task<ApiResponse<T>>()> send, typename ApiResponse<T>::DataWriter writer,
    std::string exceptionPrefix)
{
    // The stamp is shared, so a success of one fetcher keeps the others' caches fresh too: with
    // stats fetched at 0 s and history at 290 s, stats still come from memory at 500 s, as the
    // stamp is then 210 s old. This path needs neither credentials nor a token.
    if (!force && service.isRecentlyFetched() && cache)
        // A copy: the cache stays for the next caller.
        co_return Json(*cache);
    // `cache` and the stamp belong to the session that asks.
    const AnswerRound::Ticket session = service.sessionTicket();
    // The token is looked at only after this wait, so that one brought by the load counts, and
    // after the client has been given it.
    co_await service.loadCredentials();
    service.syncClientToken();
    if (!service.token())
        co_return makeServiceResult(401, "Authentication required");
    // Declared outside the try block so that both handlers can share the fallback below.
    std::string failure;
    try {
        QCoro::Task<ApiResponse<T>> request = send();
        const ApiResponse<T> answer = co_await std::move(request);
        // Checked before the first use of `cache` after the wait: it refers to a member of the
        // service, which may by now serve another session.
        if (!session)
            co_return sessionEndedResult();
        // The code stays 429 although data is filled, so a caller can tell old figures from new
        // ones. With nothing cached, the rate-limited answer goes on below like any other.
        if (answer.isRateLimited() && cache)
            co_return makeServiceResult(429, "Rate limit exceeded. Using cached data.", (*cache)["data"]);
        Json result = answer.toMap(writer);
        // An answer with another code is returned but leaves the cache and the stamp alone, so the
        // last good answer remains the fallback.
        if (answer.code == 0) {
            cache = result;
            service.markFetched();
        }
        co_return result;
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown error";
    }
    // The exception may have come out of a wait during which the session ended, so the ticket is
    // asked again before the cache is read.
    if (!session)
        co_return sessionEndedResult();
    if (!cache)
        co_return makeServiceResult(500, exceptionPrefix + failure);
    // Still a failure by its code, with the last good data attached.
    co_return makeServiceResult(500, exceptionPrefix + failure + kUsingCached, (*cache)["data"]);
}

// Turns a fetcher's result into one with the getter's own success text. On a failure only the code
// and a message go on; cached data that came with a 429 or 500 is not passed along.
Json unwrapped(const Json& fetched, const char* success, const char* fallback)
{
    // A code that is missing or not an integer counts as 500, so {"code": "0"} is a failure.
    // `fetched` must be a JSON object, since value() throws on other types.
    const std::int64_t code = fetched.value("code", Json(500)).is_number_integer()
        ? fetched.value("code", Json(500)).get<std::int64_t>()
        : 500;
    if (code == 0)
        return makeServiceResult(0, success, fetched.value("data", Json(nullptr)));
    const Json message = fetched.value("message", Json(nullptr));
    return makeServiceResult(
        code, message.is_string() ? messageOr(message.get<std::string>(), fallback) : std::string(fallback));
}

QCoro::Task<> sleepMs(std::chrono::milliseconds wait)
{
    co_await QCoro::sleepFor(wait);
}

} // namespace

// The age is taken from a monotonic clock, so a change of the system time neither extends nor ends
// the fresh period.
void ApiService::markFetched()
{
    lastFetchAt_ = monotonicMs();
}

// False before the first success and after clearDataCaches, and also at exactly kFreshForMs, as
// the comparison is strict.
bool ApiService::isRecentlyFetched() const
{
    return lastFetchAt_ && monotonicMs() - *lastFetchAt_ < kFreshForMs;
}

// bonusStatusAt_ keeps its value, which does no harm to cachedBonusList: it also wants
// bonusStatus_, and that is gone. A running authDataLoad_ is left too; its session ticket tells
// whether it still counts.
void ApiService::clearDataCaches()
{
    commissionStatsCache_.reset();
    commissionHistoryCache_.reset();
    affiliateCache_.reset();
    downlineCache_.reset();
    membershipResult_.reset();
    bonusStatus_.reset();
    lastFetchAt_.reset();
    authDataLoaded_ = false;
}

QCoro::Task<Json> ApiService::fetchCommissionHistory(bool force)
{
    return cachedFetch<CommissionPage>(
        *this, force, commissionHistoryCache_, [] { return CommissionApi().getHistory(); },
        &recordOrNull<CommissionPage>, "Failed to fetch commission history: ");
}

QCoro::Task<Json> ApiService::fetchCommissionStats(bool force)
{
    return cachedFetch<CommissionSummary>(
        *this, force, commissionStatsCache_, [] { return CommissionApi().getStats(); },
        &recordOrNull<CommissionSummary>, "Failed to fetch commission stats: ");
}

QCoro::Task<Json> ApiService::fetchAffiliate(bool force)
{
    return cachedFetch<ReferralCode>(
        *this, force, affiliateCache_, [] { return AffiliateApi().getAffiliate(); }, &recordOrNull<ReferralCode>,
        "Failed to fetch affiliate info: ");
}

// Any given depth skips the fresh-cache shortcut, 0 included, because the test is whether a value
// is present.
QCoro::Task<Json> ApiService::fetchDownline(bool force, std::optional<std::int64_t> depth)
{
    // A depth always asks: the stored answer may be of another depth.
    return cachedFetch<Downline>(
        *this, force || depth.has_value(), downlineCache_, [depth] { return AffiliateApi().getDownline(depth); },
        &recordOrNull<Downline>, "Failed to fetch affiliate downline: ");
}

QCoro::Task<Json> ApiService::getCommissionHistory(bool force)
{
    const Json fetched = co_await fetchCommissionHistory(force);
    co_return unwrapped(fetched, "Commission history retrieved", "Failed to get commission history");
}

QCoro::Task<Json> ApiService::getCommissionStats(bool force)
{
    const Json fetched = co_await fetchCommissionStats(force);
    co_return unwrapped(fetched, "Commission stats retrieved", "Failed to get commission stats");
}

// Asks the server on each call and stores nothing, unlike the commission getters.
QCoro::Task<Json> ApiService::getWalletInfo()
{
    co_await loadCredentials();
    syncClientToken();
    if (!token_)
        co_return makeServiceResult(401, "Authentication required");
    std::string failure;
    try {
        const ApiResponse<Wallet> answer = co_await WalletApi().getInfo();
        // Both tests are needed: code 0 does not prove that a wallet came, and the block reads
        // through answer.data.
        if (answer.code == 0 && answer.data) {
            const Wallet& wallet = *answer.data;
            // The clearing balance goes out under two keys, held_balance and clearing_balance; a
            // change to one must keep the other equal.
            co_return makeServiceResult(0, "Wallet info retrieved",
                Json {{"id", wallet.id}, {"balance", wallet.balance}, {"held_balance", wallet.clearingBalance},
                    {"clearing_balance", wallet.clearingBalance}, {"available_balance", wallet.availableBalance},
                    {"next_available_at", write::date(wallet.nextAvailableAt)}, {"currency", wallet.currency},
                    {"status", wallet.status}});
        }
        co_return makeServiceResult(answer.code, messageOr(answer.message, "Failed to get wallet info"));
    } catch (const std::exception& error) {
        failure = error.what();
    }
    co_return makeServiceResult(500, "Failed to get wallet info: " + failure);
}

QCoro::Task<Json> ApiService::getWalletTransactions()
{
    co_await loadCredentials();
    syncClientToken();
    if (!token_)
        co_return makeServiceResult(401, "Authentication required");
    std::string failure;
    try {
        const ApiResponse<WalletTransactions> answer = co_await WalletApi().getTransactions();
        if (answer.code == 0 && answer.data) {
            const WalletTransactions& page = *answer.data;
            co_return makeServiceResult(0, "Transactions retrieved",
                Json {{"wallet_id", page.walletId}, {"balance", page.balance}, {"currency", page.currency},
                    {"transactions", Json(page.transactions)}});
        }
        co_return makeServiceResult(answer.code, messageOr(answer.message, "Failed to get transactions"));
    } catch (const std::exception& error) {
        failure = error.what();
    }
    co_return makeServiceResult(500, "Failed to get transactions: " + failure);
}

// Loads no credentials and checks no token, so it also works before sign-in.
QCoro::Task<Json> ApiService::getLegalDocuments()
{
    std::string failure;
    try {
        const ApiResponse<LegalDocument> answer = co_await PublicApi().getLegalDocuments();
        // The single document is wrapped in an array of one, giving {"legals": [{...}]}, so
        // readers must expect a list.
        if (answer.code == 0 && answer.data)
            co_return makeServiceResult(
                0, "Legal documents retrieved", Json {{"legals", Json::array({answer.data->toJson()})}});
        co_return makeServiceResult(answer.code, messageOr(answer.message, "Failed to get legal documents"));
    } catch (const std::exception& error) {
        failure = error.what();
    }
    co_return makeServiceResult(500, "Failed to get legal documents: " + failure);
}

// There is no token check here: the request goes out either way and the server's answer decides.
// The result is not kept in membershipResult_, which loadAuthenticatedData alone fills in this
// file.
QCoro::Task<Json> ApiService::getMembership()
{
    co_await loadCredentials();
    syncClientToken();
    std::string failure;
    try {
        const ApiResponse<Membership> answer = co_await MemberApi().getMembership(false);
        if (answer.code == 0 && answer.data)
            co_return makeServiceResult(0, "Membership info retrieved", answer.data->toJson());
        co_return makeServiceResult(answer.code, messageOr(answer.message, "Failed to get membership info"));
    } catch (const std::exception& error) {
        failure = error.what();
    }
    co_return makeServiceResult(500, "Failed to get membership info: " + failure);
}

// Loads membership and bonuses as a pair. A caller that finds a load of its own session running
// waits for it and then gets "Already loading" with code 0, which says that the load has ended,
// not how it went.
QCoro::Task<Json> ApiService::loadAuthenticatedData(bool cacheable)
{
    const AnswerRound::Ticket session = sessionTicket();
    // A load of an earlier session is not this one's to wait for.
    if (authDataLoad_ && authDataLoad_->session) {
        // Each round asks again for both the caller's session and the running load, since either
        // can end during the sleep.
        while (session && authDataLoad_ && authDataLoad_->session)
            co_await sleepMs(kAuthDataPoll);
        if (!session)
            co_return sessionEndedResult();
        co_return Json {{"code", 0}, {"message", "Already loading"}};
    }
    // The flag is needed beside the stamp: a commission fetch also renews the stamp without having
    // brought membership or bonuses.
    if (authDataLoaded_ && isRecentlyFetched())
        co_return Json {{"code", 0}, {"message", "Using cached auth data"}};
    co_await loadCredentials();
    syncClientToken();
    if (!token_)
        co_return Json {{"code", 401}, {"message", "Not authenticated"}};

    // Two callers can both pass the check above while loadCredentials waits. Say they get serials
    // 1 and 2: the entry then holds 2, and the end of load 1 must not remove it.
    const std::uint64_t load = ++authDataLoads_;
    authDataLoad_ = AuthDataLoad {session, load};
    // Runs on every way out, exceptions and early returns included; without it a failed load would
    // leave later callers of the session polling on.
    const auto loaded = qScopeGuard([this, session, load] {
        if (session && authDataLoad_ && authDataLoad_->serial == load)
            authDataLoad_.reset();
    });
    // Each half is a whole service result with its own code and message, not bare data, and is
    // null when nothing is held for it.
    const auto cachedData = [this] {
        return Json {{"membership", membershipResult_ ? *membershipResult_ : Json(nullptr)},
            {"bonusStatus", bonusStatus_ ? *bonusStatus_ : Json(nullptr)}};
    };
    std::string failure;
    try {
        // Both at once; with cacheable they may take the start-up answers.
        QCoro::Task<ApiResponse<Membership>> memberRequest = MemberApi().getMembership(cacheable);
        QCoro::Task<ApiResponse<std::vector<Bonus>>> bonusRequest = BonusApi().getBonuses(cacheable);
        // QCoro tasks start when called, so both requests are already running here and the waits
        // overlap: 300 ms and 500 ms take about 500 ms together.
        const ApiResponse<Membership> member = co_await std::move(memberRequest);
        const ApiResponse<std::vector<Bonus>> bonus = co_await std::move(bonusRequest);
        if (!session)
            co_return sessionEndedResult();
        // One limited answer and one held half are enough. The other half's new answer, even a
        // good one, is then not stored.
        if ((member.isRateLimited() || bonus.isRateLimited()) && (membershipResult_ || bonusStatus_))
            co_return makeServiceResult(429, "Rate limit exceeded. Using cached data.", cachedData());
        // Each half is stored on its own success, so good membership data survives a failed bonus
        // request.
        if (member.code == 0)
            membershipResult_ = makeServiceResult(0, member.message, recordOrNull(member.data));
        if (bonus.code == 0) {
            bonusStatus_ = makeServiceResult(0, bonus.message, Json {{"bonuses", recordList(bonus.data)}});
            // A clock of its own for cachedBonusList, so the shared stamp's renewals do not make
            // an old bonus list look new.
            bonusStatusAt_ = monotonicMs();
            if (storage_)
                co_await storage_->setString(kBonusStatusKey, QString::fromStdString(bonusStatus_->dump()));
            // A sign-out while the store wrote: its stamps are not the next
            // session's (the sign-out cleared the store after this write, or
            // clears it now).
            if (!session)
                co_return sessionEndedResult();
        }
        // Only a complete pair sets the flag and renews the stamp; half a load must not pass for a
        // cached whole.
        if (member.code == 0 && bonus.code == 0) {
            authDataLoaded_ = true;
            markFetched();
        }
        co_return Json {{"code", 0}, {"message", "Authenticated data loaded"}};
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown error";
    }
    if (!session)
        co_return sessionEndedResult();
    if (!membershipResult_ && !bonusStatus_)
        co_return Json {{"code", 500}, {"message", "Failed to load authenticated data: " + failure}};
    co_return makeServiceResult(500, "Failed to load authenticated data: " + failure + kUsingCached, cachedData());
}

// No value means that no usable list is held, while an empty vector means that the last answer had
// no bonuses. An age of exactly kBonusListForMs still passes.
std::optional<std::vector<Json>> ApiService::cachedBonusList() const
{
    if (!bonusStatusAt_ || monotonicMs() - *bonusStatusAt_ > kBonusListForMs || !bonusStatus_)
        return std::nullopt;
    // Looked up with find because operator[] on a const JSON object must not be given a missing
    // key.
    const auto data = bonusStatus_->find("data");
    if (data == bonusStatus_->end() || !data->is_object())
        return std::nullopt;
    const auto bonuses = data->find("bonuses");
    if (bonuses == data->end() || !bonuses->is_array())
        return std::nullopt;
    std::vector<Json> list;
    for (const Json& bonus : *bonuses)
        if (bonus.is_object())
            list.push_back(bonus);
    return list;
}

// Works signed in or out, and its results carry a "status" text beside the code. Failures give an
// empty array as data, so a reader can loop over it in every case.
QCoro::Task<Json> ApiService::getBonuses()
{
    const auto answerOf = [](std::int64_t code, const char* status, std::string message, Json data) {
        return Json {{"code", code}, {"status", status}, {"message", std::move(message)}, {"data", std::move(data)}};
    };
    co_await loadCredentials();
    syncClientToken();
    std::string failure;
    try {
        // The choice depends on the token, so the credentials must have been loaded first; signed
        // out, the public list is asked for.
        QCoro::Task<ApiResponse<std::vector<Bonus>>> request
            = token_ ? BonusApi().getBonuses(false) : PublicApi().getPublicBonuses();
        const ApiResponse<std::vector<Bonus>> answer = co_await std::move(request);
        if (answer.code == 0)
            co_return answerOf(0, "success", "Bonuses retrieved successfully", recordList(answer.data));
        co_return answerOf(answer.code, "error", messageOr(answer.message, "Failed to get bonuses"), Json::array());
    } catch (const std::exception& error) {
        failure = error.what();
    }
    co_return answerOf(500, "error", "Failed to get bonuses: " + failure, Json::array());
}

// Passes the server's code and message on unchanged, without a token check; absent data becomes
// null.
QCoro::Task<Json> ApiService::getNotices()
{
    co_await loadCredentials();
    syncClientToken();
    std::string failure;
    try {
        const ApiResponse<Json> answer = co_await NoticeApi().getNotices();
        co_return makeServiceResult(answer.code, answer.message, answer.data ? *answer.data : Json(nullptr));
    } catch (const std::exception& error) {
        failure = error.what();
    }
    co_return makeServiceResult(500, "Failed to get notices: " + failure);
}

QCoro::Task<Json> ApiService::sendAccountDeletionCode(Json deviceInfo, std::string email, std::string password)
{
    std::string failure;
    try {
        // The request takes the password before the e-mail address, the reverse of this method's
        // parameters. Both are strings, so swapping them would still compile.
        const ApiResponse<Json> answer
            = co_await AuthApi().requestAccountDeletion(deviceInfo, std::move(password), std::move(email));
        // A lowered copy for the search only; the results below use the message as the server
        // wrote it.
        std::string lower = answer.message;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // A 401 that speaks of verification means the code step has begun, so it becomes a
        // success: "Verification required" gives code 0, while "Wrong password" stays a 401.
        if (answer.code == 401 && lower.find("verification") != std::string::npos)
            co_return makeServiceResult(
                0, "Verification code sent to your email", Json {{"verification_required", true}});
        if (answer.code != 0)
            co_return makeServiceResult(answer.code, messageOr(answer.message, "Failed to send verification code"));
        co_return makeServiceResult(
            0, messageOr(answer.message, "Verification code sent"), Json {{"verification_required", true}});
    } catch (const std::exception& error) {
        failure = error.what();
    }
    co_return makeServiceResult(500, "Failed to send verification code: " + failure);
}

} // namespace quorval
