#pragma once

// The dashboard's state over the real provider, the scripted fakes standing
// in for the rest, attached to a view and past its first frame.

#include "connection/dashboard/dashboard_screen.h"
#include "fake_dashboard_services.h"

#include <QQuickItem>

#include <functional>
#include <memory>

namespace dashboard_testing {

// `provider` is asked each time the screen looks for its services, so a
// fixture may replace its provider afterwards.
inline std::unique_ptr<quorval::DashboardScreen> dashboardOverProvider(
    const FakeDashboard& fakes, std::function<quorval::ApiProvider*()> provider, QQuickItem& view)
{
    quorval::DashboardScreen::Dependencies dependencies;
    dependencies.clock = fakes.clock;
    dependencies.services = [&fakes, provider = std::move(provider)] { return fakes.servicesOver(provider()); };
    dependencies.followLifecycle = false;
    auto screen = std::make_unique<quorval::DashboardScreen>(std::move(dependencies));
    screen->setView(&view);
    screen->onFirstFrame();
    return screen;
}

} // namespace dashboard_testing
