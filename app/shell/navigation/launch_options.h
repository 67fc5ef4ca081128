#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

namespace quorval {

// Development builds only: where the app starts, in which theme and
// language, against which backend and as whom, so that a screenshot can
// show any route in any state. Given as the app's arguments:
// --route /shop --theme dark --locale ar (also "--route=/shop").
struct LaunchOptions {
    std::optional<QString> route;
    std::optional<QString> theme; // "light", "dark" or "system"
    std::optional<QString> locale; // a language code such as "ar" or "zh_SG"
    // A local backend in place of the built-in endpoint: its origin
    // ("https://127.0.0.1:8443"), the CA its certificate is made under and
    // the key it presents ("keyId=key").
    std::optional<QString> backend;
    std::optional<QString> extraCa;
    std::optional<QString> trustedKey;
    // The local card processor's origin (the development backend's second
    // port), in place of the build's.
    std::optional<QString> cardProcessor;
    // --user: "signed-out", "guest" or "account:<login>", settled once the
    // start-up sequence has run; the account's password comes from the
    // environment (launchPasswordVariable), never from the command line,
    // which every user of the machine may read. (Not "--session": Qt's own
    // session option of that name never reaches the app.)
    std::optional<QString> user;

    // The dashboard in a scripted state: --dashboard-state connecting
    // (disconnected, connecting, connected, usage, guest, logs, picker,
    // route-mode).
    std::optional<QString> dashboardState;

    bool empty() const { return !route && !theme && !locale && !backend && !user && !dashboardState; }
};

LaunchOptions parseLaunchOptions(const std::vector<std::string>& arguments);

// Where "--user account:<login>" finds its password; read once and taken
// out of the environment, so that no process started later inherits it.
inline constexpr const char* launchPasswordVariable = "QUORVAL_LAUNCH_PASSWORD";

struct LaunchAccount {
    QString login;
    QString password;
};

// The account of a --user value "account:<login>" with `password`; none
// for anything else, for an empty login or password, and for a value that
// carries a password itself ("account:<login>:<password>").
std::optional<LaunchAccount> launchAccount(const QString& user, const QString& password);

// Points the build's settings at the backend of --backend (before any
// request is made); false, with the reason logged, when the option is
// malformed.
bool applyBackendOption(const LaunchOptions& options);

// Set true on the application object once the options are applied.
inline constexpr const char* launchSettledProperty = "quorvalLaunchSettled";

// Puts the theme and language into the settings store once it has loaded,
// then settles the session.
QCoro::Task<> applyLaunchOptions(LaunchOptions options);

} // namespace quorval
