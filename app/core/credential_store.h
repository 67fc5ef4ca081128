#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace quorval {

// What the credential store said: the secret (for a read that found one),
// nothing, or that it could not be reached, with its reason.
struct CredentialAnswer {
    enum class State { done, absent, unavailable };

    static CredentialAnswer done(std::optional<QString> secret = std::nullopt)
    {
        return {State::done, std::move(secret), {}};
    }
    static CredentialAnswer absent() { return {State::absent, std::nullopt, {}}; }
    static CredentialAnswer unavailable(QString reason)
    {
        return {State::unavailable, std::nullopt, std::move(reason)};
    }

    bool isUnavailable() const { return state == State::unavailable; }

    State state = State::absent;
    std::optional<QString> secret;
    QString reason;
};

// Secrets kept outside the profile folder, by name: the platform's
// credential store (the Secret Service on Linux, the credential manager on
// Windows), which backups and profile copies do not carry. Every call
// answers, in time; a store that cannot be reached says so instead of
// failing.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    virtual QCoro::Task<CredentialAnswer> read(QString name) = 0;
    virtual QCoro::Task<CredentialAnswer> write(QString name, QString secret) = 0;
    // Done also when there was nothing to delete.
    virtual QCoro::Task<CredentialAnswer> remove(QString name) = 0;

    // The one the app uses: the platform's, unless a test put another.
    static std::shared_ptr<CredentialStore> shared();
    // Puts `store` in place (none: the platform's again).
    static void setSharedForTesting(std::shared_ptr<CredentialStore> store);
};

} // namespace quorval
