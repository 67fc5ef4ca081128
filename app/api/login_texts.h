#pragma once

// The texts the sign-in screen hands to ApiProvider::login: the screen
// localises them, the provider only picks one.

#include "api/network_manager.h"

#include <QString>

#include <optional>

namespace quorval {

// One text per reason endpoint discovery can fail for.
struct DiscoveryFailureMessages {
    QString noNetwork;
    QString cloudflareBlocked;
    QString bitlyBlocked;
    QString githubBlocked;
    QString serverUnreachable;
    QString clockWrong;
    QString unknown;

    const QString& forReason(DiscoveryFailureReason reason) const
    {
        switch (reason) {
        case DiscoveryFailureReason::noNetwork:
            return noNetwork;
        case DiscoveryFailureReason::cloudflareBlocked:
            return cloudflareBlocked;
        case DiscoveryFailureReason::bitlyBlocked:
            return bitlyBlocked;
        case DiscoveryFailureReason::githubBlocked:
            return githubBlocked;
        case DiscoveryFailureReason::serverUnreachable:
            return serverUnreachable;
        case DiscoveryFailureReason::clockWrong:
            return clockWrong;
        case DiscoveryFailureReason::unknown:
            break;
        }
        return unknown;
    }
};

struct LoginTexts {
    std::optional<QString> fallbackMessage;
    std::optional<QString> connectingMessage;
    std::optional<DiscoveryFailureMessages> failureMessages;
};

// The optional values of a registration.
struct RegisterOptions {
    std::optional<QString> username;
    std::optional<QString> code;
    std::optional<QString> referrer;
};

} // namespace quorval
