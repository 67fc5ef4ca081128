#pragma once

#include "core/session_storage.h"
#include "core/store_status.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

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

    // The request core's sign-in-needed hook: calls the handler the root
    // view registered, when there is one.
    void onAuthRequired();
    static void setSessionHook(std::function<void()> handler);

    const std::optional<Json>& currentUser() const { return currentUser_; }
    const std::optional<QString>& token() const { return token_; }
    bool sessionRestored() const { return sessionRestored_; }

    // Ends the session; local only leaves the backend alone. Always code 0.
    QCoro::Task<Json> logout(bool localOnly = false);

Q_SIGNALS:
    // A session was saved for this account (a sign-in, a registration, a
    // guest account).
    void sessionSaved(const QString& accountId);
    void userChanged();

private:
    QString storageLocation_;
    std::unique_ptr<SessionStorage> storage_;
    std::optional<Json> currentUser_;
    std::optional<QString> token_;
    bool sessionRestored_ = false;
    std::optional<QFuture<void>> startup_;
};

} // namespace quorval
