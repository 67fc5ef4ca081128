#pragma once

#include "api/records/api_response.h"
#include "core/answer_round.h"
#include "core/session_storage.h"
#include "core/store_status.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorval {

struct User;

// The API layer's process-wide service: the stored session, the start-up
// sequence and the operations the providers call. Its operations never fail
// towards their callers: each answers a result map {"code", "message",
// "data"}.
class ApiService : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    // The session's keys in the key-value store.
    static const QString kTokenKey; // "brenmoor.quorval.v1.auth_token"
    static const QString kTokenTimestampKey; // "brenmoor.quorval.v1.auth_token_timestamp"
    static const QString kCurrentUserKey; // "brenmoor.quorval.v1.current_user"
    static const QString kCurrentDeviceIdKey; // "brenmoor.quorval.v1.current_device_id"
    static const QString kDevicesKey; // "brenmoor.quorval.v1.user_devices"
    static const QString kBonusStatusKey; // "brenmoor.quorval.v1.user_bonus_status"

    // How long the cached data counts as fresh, on ApiTiming's clock.
    static constexpr std::int64_t kFreshForMs = 300'000;
    // How long the stored bonus status spares a bonus request.
    static constexpr std::int64_t kBonusListForMs = 30'000;
    // A start-up sequence this soon after a successful one does nothing.
    static constexpr std::int64_t kStartupQuietMs = 30'000;
    static constexpr std::chrono::milliseconds kAuthDataPoll {50};

    static ApiService& instance();
    static void resetInstanceForTesting();

    // --- Storage and the session ------------------------------------------

    // Opens the key-value store, the endpoint, the stored session, the
    // cached devices and the bonus status. A store that cannot be opened is
    // answered as a failure, with the file it tried in storageLocation().
    QCoro::Task<StoreStatus> initStorage();
    const QString& storageLocation() const { return storageLocation_; }
    SessionStorage* storage() const { return storage_.get(); }
    // Takes the stored token and user when both read well; nothing of a
    // corrupt session is taken.
    void restoreSession();

    // Takes the stored token and device id when none is held.
    QCoro::Task<> loadCredentials();
    // Hands the held token (or none) to the request core.
    void syncClientToken();
    // Sets "is_current" on each device map by the current device id.
    void markCurrentDevice();
    // Stores the user, the token with its save time and the device id.
    QCoro::Task<> saveSession();
    // Removes every stored session key and forgets the bonus status; the
    // token, user and device id in memory are the caller's.
    QCoro::Task<> clearStoredSession();
    bool isGuest() const;
    // The silent guest account; "guarded" when another session won.
    QCoro::Task<Json> registerGuest();

    // The request core's sign-in-needed hook: calls the handler the root
    // view registered, when there is one.
    void onAuthRequired();
    // A signed-in request of `session` that the backend answered 401: it no
    // longer knows this session. Calls the hook once per token, so that a
    // poll refused again and again does not bring the sign-in dialog back
    // after the user closed it; nothing for a session that already ended
    // (the refusal says nothing of the one running now).
    void reportSessionRefused(const AnswerRound::Ticket& session);
    // The backend refused the token held now (the user closed the sign-in
    // dialog without signing in): what needs the session asks again.
    bool isSessionRefused() const { return token_ && token_ == refusedToken_; }
    static void setSessionHook(std::function<void()> handler);

    const std::optional<Json>& currentUser() const { return currentUser_; }
    // The current user map itself, for ApiProvider's writes into it.
    Json* currentUserMap() { return currentUser_ ? &*currentUser_ : nullptr; }
    const std::optional<QString>& token() const { return token_; }
    const std::optional<QString>& currentDeviceId() const { return currentDeviceId_; }
    const std::optional<Json>& restoredUser() const { return restoredUser_; }
    bool sessionRestored() const { return sessionRestored_; }
    const std::vector<Json>& devices() const { return devices_; }
    const std::vector<Json>& orders() const { return orders_; }
    const std::optional<Json>& deviceInfo() const { return deviceInfo_; }
    void setDeviceInfo(std::optional<Json> info) { deviceInfo_ = std::move(info); }
    int authFlowCount() const { return authFlowCount_; }
    // Sign-in, registration and password reset hold one while they run.
    void beginAuthFlow() { ++authFlowCount_; }
    void endAuthFlow() { authFlowCount_ = authFlowCount_ > 0 ? authFlowCount_ - 1 : 0; }

    // Tests: the session as another operation would leave it.
    void setSessionForTesting(std::optional<QString> token, std::optional<Json> user);

    // The session's round, the request core's: it ends when the session
    // does or another one begins (a sign-out, a token the backend refused, a
    // new sign-in or guest account). An answer counts only for the session
    // that asked for it.
    AnswerRound::Ticket sessionTicket() const;

    // Ends the session; local only leaves the backend alone. Always code 0;
    // "superseded": true when another session began while it waited, whose
    // state it then left alone.
    QCoro::Task<Json> logout(bool localOnly = false);

    // --- Account operations ---
    // Set by a caller whose guard gave up: the late answer then signs
    // nobody in and stores nothing.
    using Abandoned = std::shared_ptr<const bool>;
    static constexpr std::chrono::milliseconds kRevokeLimit {5000};
    static constexpr std::chrono::milliseconds kCurrentDeviceWait {200};
    QCoro::Task<Json> login(QString identifier, std::string password, Abandoned abandoned = {});
    QCoro::Task<Json> registerAccount(std::optional<std::string> email, std::string password,
        std::optional<std::string> username = std::nullopt, std::optional<std::string> code = std::nullopt,
        std::optional<std::string> referrer = std::nullopt, Abandoned abandoned = {});
    QCoro::Task<Json> sendVerificationCode(Json deviceIdentity, std::string email, std::string newPassword);
    QCoro::Task<Json> resetPassword(
        Json deviceIdentity, std::string email, std::string newPassword, std::string code, Abandoned abandoned = {});
    QCoro::Task<Json> deleteUsernameAccount(Json deviceIdentity, std::string password, std::string username);
    QCoro::Task<Json> confirmAccountDeletion(
        Json deviceIdentity, std::string email, std::string password, std::string code);
    QCoro::Task<Json> getDevices();
    QCoro::Task<Json> getCurrentDevice();
    // By serial or id; the device in use is refused.
    QCoro::Task<Json> removeDevice(std::string key);
    QCoro::Task<Json> getRating();
    QCoro::Task<Json> submitRating(std::int64_t stars);
    QCoro::Task<Json> claimBonus(std::string name);
    const std::optional<std::int64_t>& deviceLimit() const { return deviceLimit_; }

    // --- Start-up ---------------------------------------------------------

    // The start-up sequence, shared while one runs; within 30 s of a
    // successful run with an endpoint available, nothing runs unless forced.
    QFuture<void> runStartupSequence(bool force = false);
    QFuture<void> forceStartupSequence() { return runStartupSequence(true); }
    // The authentication check, shared while one runs.
    QFuture<Json> checkAuthOnce(bool cacheable);
    QCoro::Task<Json> checkAuth(bool cacheable);
    const std::optional<std::int64_t>& lastStartupSuccess() const { return lastStartupSuccess_; }

    // --- Cached data ------------------------------------------------------

    QCoro::Task<Json> fetchCommissionHistory(bool force = false);
    QCoro::Task<Json> getCommissionHistory(bool force = false);
    QCoro::Task<Json> fetchCommissionStats(bool force = false);
    QCoro::Task<Json> getCommissionStats(bool force = false);
    QCoro::Task<Json> fetchAffiliate(bool force = false);
    QCoro::Task<Json> fetchDownline(bool force = false, std::optional<std::int64_t> depth = std::nullopt);
    QCoro::Task<Json> getWalletInfo();
    QCoro::Task<Json> getWalletTransactions();
    QCoro::Task<Json> getLegalDocuments();
    QCoro::Task<Json> getMembership();
    QCoro::Task<Json> loadAuthenticatedData(bool cacheable = false);
    QCoro::Task<Json> getBonuses();
    QCoro::Task<Json> getNotices();
    // --- Orders and catalogue ---
    // GET /order; falls back on the known orders when refused or failing.
    QCoro::Task<Json> getOrders();
    // DELETE /order/{id}; the known order is marked "cancelled".
    QCoro::Task<Json> cancelOrder(std::string orderId);
    // {"code", "status", "message", "data": the product maps}.
    QCoro::Task<Json> getProducts();
    // {"status", "code", "message", "servers"}.
    QCoro::Task<Json> getServers();
    QCoro::Task<Json> sendAccountDeletionCode(Json deviceInfo, std::string email, std::string password);
    // The bonuses of the combined load while at most 30 s old.
    std::optional<std::vector<Json>> cachedBonusList() const;

    void markFetched();
    bool isRecentlyFetched() const;
    // Forgets every cached answer (the bonus status's time stays).
    void clearDataCaches();
    const std::optional<Json>& bonusStatus() const { return bonusStatus_; }
    const std::optional<Json>& membershipResult() const { return membershipResult_; }
    bool authDataLoaded() const { return authDataLoaded_; }

    // --- Referral rules and ticket replies ---------------------------------

    // GET /public/rule; the first success is kept for the rest of the run.
    QCoro::Task<Json> getRules();
    const std::optional<Json>& rulesResult() const { return rulesResult_; }
    void forgetRulesForTesting() { rulesResult_.reset(); }
    // PUT /ticket/{id}; "data" is the updated ticket or none.
    QCoro::Task<Json> replyToTicket(std::string content, std::int64_t ticketId);

    // --- Notices, tickets and referral ---

    // The four notice calls answer the request core's answer as it came.
    QCoro::Task<Json> getUnreadNoticeCount();
    QCoro::Task<Json> markNoticeRead(std::string noticeId);
    QCoro::Task<Json> markAllNoticesRead();
    QCoro::Task<Json> publishNotice(std::string title, std::string content);
    // "data" is the list of ticket maps.
    QCoro::Task<Json> getSupportTickets();
    // "data" is the created ticket's map or null.
    QCoro::Task<Json> submitSupportTicket(std::string subject, std::string content);
    QCoro::Task<Json> getReferralCode();
    // A depth always asks the backend.
    QCoro::Task<Json> getDownline(std::optional<std::int64_t> depth);
    // The downline without a depth, so a fresh stored one answers.
    QCoro::Task<Json> getReferralStats();

Q_SIGNALS:
    // A session was saved for this account (a sign-in, a registration, a
    // guest account).
    void sessionSaved(const QString& accountId);
    // The user stream: every change of the current user, none after sign-out.
    void userChanged(const std::optional<nlohmann::ordered_json>& user);
    void devicesChanged(const std::vector<nlohmann::ordered_json>& devices);
    void ordersChanged(const std::vector<nlohmann::ordered_json>& orders);
    // The backend refused the session held now.
    void sessionRefused();
    // The session's round ended (a sign-out, a deletion, a refused token, a
    // new token): what was held for it belongs to nobody now.
    void sessionEnded();

private:
    QCoro::Task<> startupSequence();
    QCoro::Task<bool> startupProbe(QString baseUrl);
    // The backend refused the token: forgets it and the session, and asks an
    // account holder (not a silent guest) to sign in again.
    QCoro::Task<Json> expireSession(const std::optional<QString>& checkedToken);
    void publishUser() { Q_EMIT userChanged(currentUser_); }
    // The fetched profile as the current user, with its device's id.
    void takeProfile(const User& user);
    // The stored user when it reads as a map; a corrupt one is removed.
    QCoro::Task<std::optional<Json>> storedUser();
    QCoro::Task<> removeStored(const QString& key);
    std::int64_t nowMs() const;
    // The request core's monotonic clock: the caches' ages.
    std::int64_t monotonicMs() const;

    QString storageLocation_;
    std::unique_ptr<SessionStorage> storage_;

    // The session.
    // Ends the session's round and with it every request still on its way.
    void endSession();
    std::optional<QString> token_;
    // The token whose refusal was last reported.
    std::optional<QString> refusedToken_;
    int authFlowCount_ = 0;
    // Account operations.
    std::optional<std::int64_t> deviceLimit_;
    // The profile fetch after a sign-in (or a registration) gave a token.
    QCoro::Task<Json> adoptToken(std::string token, bool registration, Abandoned abandoned);
    QCoro::Task<Json> finishDeletion(const ApiResponse<Json>& answer);
    Json devicesAnswer(bool withLimit, bool fromCache) const;
    void forgetAccountLists();
    std::optional<QString> currentDeviceId_;
    std::optional<Json> deviceInfo_;
    std::optional<Json> currentUser_;
    std::optional<Json> restoredUser_;
    bool sessionRestored_ = false;
    std::vector<Json> devices_;
    std::vector<Json> orders_;
    // Whose data the caches below hold.
    std::optional<QString> cachesAccountId_;

    // Start-up.
    std::optional<QFuture<void>> runningStartup_;
    std::optional<std::int64_t> lastStartupSuccess_;
    std::optional<QFuture<Json>> runningAuthCheck_;
    std::optional<bool> probeVerified_;

    // Cached data.
    std::optional<Json> commissionStatsCache_;
    std::optional<Json> commissionHistoryCache_;
    std::optional<Json> affiliateCache_;
    std::optional<Json> downlineCache_;
    std::optional<Json> membershipResult_;
    std::optional<Json> bonusStatus_;
    std::optional<std::int64_t> bonusStatusAt_;
    // The running combined load, by the session it loads for.
    struct AuthDataLoad {
        AnswerRound::Ticket session;
        std::uint64_t serial = 0;
    };
    std::optional<AuthDataLoad> authDataLoad_;
    std::uint64_t authDataLoads_ = 0;
    bool authDataLoaded_ = false;
    std::optional<std::int64_t> lastFetchAt_;
    // The first successful rule answer, for the rest of the run.
    std::optional<Json> rulesResult_;
};

} // namespace quorval
