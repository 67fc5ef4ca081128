#pragma once

#include "core/credential_store.h"

#include <chrono>

namespace quorval {

// The platform's credential store through QtKeychain: the Secret Service on
// Linux, the credential manager on Windows. Entries are named under the
// app's own service name; nothing falls back to a file of QtKeychain's.
class KeychainCredentialStore : public CredentialStore {
public:
    static constexpr const char* kServiceName = "com.brenmoor.quorval";
    // A store that keeps no answer for longer than this counts as not
    // reachable: a Secret Service that hangs must not keep the window empty
    // at start-up, nor a sign-out waiting. Long enough for a keyring that
    // first has to wake up.
    static constexpr std::chrono::milliseconds kAnswerLimit {10'000};

    QCoro::Task<CredentialAnswer> read(QString name) override;
    QCoro::Task<CredentialAnswer> write(QString name, QString secret) override;
    QCoro::Task<CredentialAnswer> remove(QString name) override;
};

} // namespace quorval
