#pragma once

#include <QCoro/QCoroTask>
#include <QUrl>

#include <cstdint>

namespace engine {
class AppContext;
}

namespace quorval {

// The most the decoded images may take in memory, in bytes.
inline constexpr std::int64_t kImageCacheLimitBytes = 41'943'040;

// The app's root view.
QUrl defaultRootView();

// Registers the QML module's types; safe to call more than once.
void registerQmlTypes();

// The app's start: runs once, on the GUI thread, after the host loaded the
// module. Settles administrator rights with the host, opens the stored
// state, starts the start-up sequence in the background and attaches the
// root view; when the host has just started an elevated copy, this copy
// steps aside and attaches nothing. A root view that cannot load shows the
// failure window with its QML errors.
QCoro::Task<> appMain(engine::AppContext& context, QUrl rootView = defaultRootView());

} // namespace quorval
