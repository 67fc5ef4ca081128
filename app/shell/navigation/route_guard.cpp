#include "route_guard.h"

// The provider header needs the types it points at.
#include "shell/providers.h"

#include <array>

namespace quorval {

SignInState signInStateOf(const ApiProvider* provider)
{
    if (!provider)
        return SignInState::noProvider;
    return provider->isLoggedIn() ? SignInState::signedIn : SignInState::signedOut;
}

bool isPublicPath(const QString& path)
{
    static const std::array<QString, 7> publicPaths {QStringLiteral("/"), QStringLiteral("/login"),
        QStringLiteral("/register"), QStringLiteral("/about"), QStringLiteral("/dashboard"), QStringLiteral("/shop"),
        QStringLiteral("/profile")};
    for (const QString& candidate : publicPaths) {
        if (candidate == path)
            return true;
    }
    return false;
}

GuardDecision routeGuard(const RouteLocation& target, SignInState user)
{
    if (isPublicPath(target.path()) || user == SignInState::signedIn)
        return GuardDecision::allow();
    // The target is not kept: after signing in, the sign-in screen goes
    // on to its own destination.
    return GuardDecision::blockThenGo(QStringLiteral("/login"));
}

} // namespace quorval
