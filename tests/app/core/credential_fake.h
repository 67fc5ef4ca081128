#pragma once

// The platform's credential store stood in for by memory, put in place for
// one test: what it holds, whether it answers, and answers held back until
// the test lets them go.

#include "core/credential_store.h"

#include <QFuture>
#include <QHash>
#include <QPromise>

#include <QCoro/QCoroFuture>

#include <memory>

namespace credential_testing {

using quorval::CredentialAnswer;

class MemoryCredentialStore : public quorval::CredentialStore {
public:
    MemoryCredentialStore() { renewGate(); }

    QHash<QString, QString> entries;
    // False: every call, also one held back, answers that the store is not
    // reachable when it answers.
    bool reachable = true;
    // True: a write or removal is made, but answers as one that kept no
    // answer within the limit (its job ran on after the time was up).
    bool late = false;
    int calls = 0;

    // From now on calls wait until release().
    void hold() { holding_ = true; }
    // From now on removals (only they) wait until release().
    void holdRemovals() { holdingRemovals_ = true; }
    void release()
    {
        holding_ = false;
        holdingRemovals_ = false;
        gate_->finish();
        renewGate();
    }

    QCoro::Task<CredentialAnswer> read(QString name) override
    {
        co_await passGate();
        if (!reachable)
            co_return CredentialAnswer::unavailable(QStringLiteral("no Secret Service on the session bus"));
        if (!entries.contains(name))
            co_return CredentialAnswer::absent();
        co_return CredentialAnswer::done(entries.value(name));
    }
    QCoro::Task<CredentialAnswer> write(QString name, QString secret) override
    {
        co_await passGate();
        if (!reachable)
            co_return CredentialAnswer::unavailable(QStringLiteral("no Secret Service on the session bus"));
        entries.insert(name, secret);
        co_return settled();
    }
    QCoro::Task<CredentialAnswer> remove(QString name) override
    {
        co_await passGate(holdingRemovals_);
        if (!reachable)
            co_return CredentialAnswer::unavailable(QStringLiteral("no Secret Service on the session bus"));
        entries.remove(name);
        co_return settled();
    }

private:
    CredentialAnswer settled() const
    {
        if (late)
            return CredentialAnswer::unavailable(QStringLiteral("the credential store did not answer in time"));
        return CredentialAnswer::done();
    }
    void renewGate()
    {
        gate_ = std::make_shared<QPromise<void>>();
        gate_->start();
    }
    QCoro::Task<> passGate(bool held = false)
    {
        ++calls;
        if (!holding_ && !held)
            co_return;
        const std::shared_ptr<QPromise<void>> gate = gate_;
        co_await gate->future();
    }

    bool holding_ = false;
    bool holdingRemovals_ = false;
    std::shared_ptr<QPromise<void>> gate_;
};

// The process-wide credential store is a fresh memory one while alive.
class CredentialStoreScope {
public:
    CredentialStoreScope() { quorval::CredentialStore::setSharedForTesting(store); }
    ~CredentialStoreScope() { quorval::CredentialStore::setSharedForTesting(nullptr); }
    CredentialStoreScope(const CredentialStoreScope&) = delete;
    CredentialStoreScope& operator=(const CredentialStoreScope&) = delete;

    const std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
};

} // namespace credential_testing
