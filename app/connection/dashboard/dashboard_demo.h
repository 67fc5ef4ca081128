#pragma once

// Development builds only: the dashboard in a chosen state without a
// tunnel host, for screenshots. The tunnel is scripted; the other providers
// are the real ones with the few values a state needs put over them.

#include "connection/dashboard/dashboard_services.h"

#include <QString>

namespace quorval {

// "connecting", "connected", "usage", "guest", "logs" or "picker"; false
// for any other name.
bool installDashboardDemo(const QString& state);

} // namespace quorval
