#pragma once

#include <QCoro/QCoroTask>

namespace engine {
class AppContext;
}

namespace quorval {

// Registers the QML module's types; safe to call more than once.
void registerQmlTypes();

// The app's start: runs once, on the GUI thread, after the host loaded the
// module; ends after attaching the root view.
QCoro::Task<> appMain(engine::AppContext& context);

} // namespace quorval
