#pragma once

#include "route_location.h"

#include <QString>

#include <optional>

namespace quorval {

class ApiProvider;

// What the guard can tell of the user.
enum class SignInState {
    noProvider, // no ApiProvider reachable: counts as signed out
    signedOut,
    signedIn, // any account, a silent guest account included
};

SignInState signInStateOf(const ApiProvider* provider);

// The guard's answer: let the navigation through, or drop it and then go
// somewhere else as a separate step.
struct GuardDecision {
    bool allowed = true;
    std::optional<QString> thenGo;

    static GuardDecision allow() { return {}; }
    static GuardDecision blockThenGo(QString location) { return {false, std::move(location)}; }
    bool operator==(const GuardDecision&) const = default;
};

// True for the paths anyone may open.
bool isPublicPath(const QString& path);

// Decides from the target's path alone (its query does not matter) and
// the user's state; the current location plays no part.
GuardDecision routeGuard(const RouteLocation& target, SignInState user);

} // namespace quorval
