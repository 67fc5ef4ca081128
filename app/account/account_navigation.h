#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace quorval {

// How the account screens reach the app's router from below the shell: the
// shell puts its "go", "push", "pop", back test and the path below here at start. Until
// then every call does nothing and nothing can be popped.
struct AccountNavigation {
    std::function<void(const QString&)> go;
    std::function<void(const QString&)> push;
    // Closes the top screen with a result; false when there was none.
    std::function<bool(const QVariant&)> pop;
    // Whether there is a screen to go back to.
    std::function<bool()> canPop;
    // The path of the screen a pop would reveal; empty when there is none.
    std::function<QString()> pathBelow;

    static void install(AccountNavigation navigation);
    static const AccountNavigation& installed();
};

} // namespace quorval
