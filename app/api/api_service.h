#pragma once

#include "core/session_storage.h"
#include "core/store_status.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorval {

// The API layer's process-wide service: the stored session, the start-up
// sequence and the operations the providers call.
class ApiService : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    static ApiService& instance();
    static void resetInstanceForTesting();

    // Opens the key-value store and restores what the app keeps there. A
    // store that cannot be opened is answered as a failure, with the file
    // it tried in storageLocation().
    QCoro::Task<StoreStatus> initStorage();
    const QString& storageLocation() const { return storageLocation_; }
    SessionStorage* storage() const { return storage_.get(); }

    // Runs the start-up sequence in the background; callers that need its
    // outcome wait on the answer, which is shared while one is in flight.
    QFuture<void> runStartupSequence(bool force = false);
    QFuture<void> forceStartupSequence() { return runStartupSequence(true); }

    // The request core's sign-in-needed hook: calls the handler the root
    // view registered, when there is one.
    void onAuthRequired();
    static void setSessionHook(std::function<void()> handler);

    const std::optional<Json>& currentUser() const { return currentUser_; }
    // The current user map itself, for ApiProvider's writes into it.
    Json* currentUserMap() { return currentUser_ ? &*currentUser_ : nullptr; }
    const std::optional<QString>& token() const { return token_; }
    bool sessionRestored() const { return sessionRestored_; }
    const std::optional<Json>& deviceInfo() const { return deviceInfo_; }
    void setDeviceInfo(std::optional<Json> info) { deviceInfo_ = std::move(info); }
    void syncClientToken();
    void setSessionForTesting(std::optional<QString> token, std::optional<Json> user);

    QCoro::Task<Json> getCommissionHistory(bool force = false);
    QCoro::Task<Json> getCommissionStats(bool force = false);
    QCoro::Task<Json> getWalletInfo();
    QCoro::Task<Json> getWalletTransactions();
    QCoro::Task<Json> getLegalDocuments();
    QCoro::Task<Json> getMembership();
    QCoro::Task<Json> loadAuthenticatedData(bool cacheable = false);
    QCoro::Task<Json> getBonuses();
    QCoro::Task<Json> getNotices();
    QCoro::Task<Json> sendAccountDeletionCode(Json deviceInfo, std::string email, std::string password);
    std::optional<std::vector<Json>> cachedBonusList() const;
    const std::optional<Json>& membershipResult() const { return membershipResult_; }

    // --- Referral rules and ticket replies ---------------------------------

    // GET /public/rule; the first success is kept for the rest of the run.
    QCoro::Task<Json> getRules();
    const std::optional<Json>& rulesResult() const { return rulesResult_; }
    void forgetRulesForTesting() { rulesResult_.reset(); }
    // PUT /ticket/{id}; "data" is the updated ticket or none.
    QCoro::Task<Json> replyToTicket(std::string content, std::int64_t ticketId);

    // Ends the session; local only leaves the backend alone. Always code 0.
    QCoro::Task<Json> logout(bool localOnly = false);

Q_SIGNALS:
    // A session was saved for this account (a sign-in, a registration, a
    // guest account).
    void sessionSaved(const QString& accountId);
    void userChanged(const std::optional<nlohmann::ordered_json>& user);
    void devicesChanged(const std::vector<nlohmann::ordered_json>& devices);
    void ordersChanged(const std::vector<nlohmann::ordered_json>& orders);

private:
    QString storageLocation_;
    std::unique_ptr<SessionStorage> storage_;
    std::optional<Json> currentUser_;
    std::optional<QString> token_;
    bool sessionRestored_ = false;
    std::optional<QFuture<void>> startup_;
    std::optional<Json> deviceInfo_;
    std::optional<Json> membershipResult_;
    std::optional<Json> rulesResult_;
};

} // namespace quorval
