#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

namespace quorval {

// Development builds only: where the app starts and in which theme and
// language, so that a screenshot can show any route. Given as the app's
// arguments: --route /shop --theme dark --locale ar (also "--route=/shop").
struct LaunchOptions {
    std::optional<QString> route;
    std::optional<QString> theme; // "light", "dark" or "system"
    std::optional<QString> locale; // a language code such as "ar" or "zh_SG"

    // The dashboard in a scripted state: --dashboard-state connecting
    // (disconnected, connecting, connected, usage, guest, logs, picker,
    // route-mode).
    std::optional<QString> dashboardState;

    bool empty() const { return !route && !theme && !locale; }
};

LaunchOptions parseLaunchOptions(const std::vector<std::string>& arguments);

// Puts the theme and language into the settings store once it has loaded.
QCoro::Task<> applyLaunchOptions(LaunchOptions options);

} // namespace quorval
