// The app module's exported entry point, called by the engine once it has
// loaded data/app.so.

#include "shell/app_main.h"

#include "view/app_context.h"

#include <optional>

namespace {
// Kept for the process's life: the start-up coroutine outlives this call.
std::optional<QCoro::Task<>> startup;
} // namespace

QUORVAL_APP_ENTRY_POINT void QuorvalAppMain(engine::AppContext& context)
{
    startup.emplace(quorval::appMain(context));
}
