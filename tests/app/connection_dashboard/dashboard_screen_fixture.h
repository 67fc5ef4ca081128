#pragma once

// A dashboard screen over the scripted providers and a clock moved by
// hand, its first frame done, for the tests of the screen and its parts.

#include "connection/dashboard/dashboard_screen.h"
#include "fake_dashboard_services.h"
#include "support/test_support.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

namespace dashboard_testing {

inline const QString kPast = QStringLiteral("2027-01-01T00:00:00Z");
inline const QString kFuture = QStringLiteral("2027-06-01T00:00:00Z");

class DashboardScreenFixture : public ::testing::Test {
public:
    FakeDashboard fakes;
    std::unique_ptr<quorval::DashboardScreen> screen;
    QQuickItem view;

    void SetUp() override { quorval::DashboardScreen::resetNoticeForTesting(); }
    void TearDown() override
    {
        screen.reset();
        quorval::DashboardScreen::resetNoticeForTesting();
    }

    quorval::DashboardScreen& make()
    {
        quorval::DashboardScreen::Dependencies dependencies;
        dependencies.clock = fakes.clock;
        dependencies.services = [this] { return fakes.services(); };
        dependencies.followLifecycle = false;
        screen = std::make_unique<quorval::DashboardScreen>(std::move(dependencies));
        screen->setView(&view);
        screen->onFirstFrame();
        return *screen;
    }

    quorval::DashboardConnectFlow& flow() { return screen->connectFlow(); }
    quorval::DashboardExpiryGuard& guard() { return screen->expiryGuard(); }
    quorval::DashboardStatusWatch& watch() { return screen->statusWatch(); }

    void press() { ASSERT_TRUE(testing_support::runTask(flow().onConnectPressed())); }
    QStringList texts() const { return fakes.environment->texts(); }
};

// A part's own scope over the scripted providers, without a screen.
struct PartScope {
    FakeDashboard fakes;
    QQuickItem view;
    quorval::DashboardScope scope {fakes.clock, fakes.services(), &view, {}};
};

} // namespace dashboard_testing
