#pragma once

// What a dashboard made by QML takes in a view test while this lives: the
// fakes' clock and services, no lifecycle of its own, the notice unseen.

#include "connection/dashboard/dashboard_screen.h"
#include "fake_dashboard_services.h"

namespace dashboard_testing {

class DashboardViewDefaults {
public:
    explicit DashboardViewDefaults(FakeDashboard& fakes)
    {
        quorval::DashboardScreen::Dependencies dependencies;
        dependencies.clock = fakes.clock;
        dependencies.services = [&fakes] { return fakes.services(); };
        dependencies.followLifecycle = false;
        quorval::DashboardScreen::setDefaultDependencies(dependencies);
        quorval::DashboardScreen::resetNoticeForTesting();
    }
    ~DashboardViewDefaults()
    {
        quorval::DashboardScreen::setDefaultDependencies(std::nullopt);
        quorval::DashboardScreen::resetNoticeForTesting();
    }
    DashboardViewDefaults(const DashboardViewDefaults&) = delete;
    DashboardViewDefaults& operator=(const DashboardViewDefaults&) = delete;
};

} // namespace dashboard_testing
