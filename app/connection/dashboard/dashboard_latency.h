#pragma once

#include "connection/dashboard/dashboard_scope.h"
#include "connection/dashboard/server_latency.h"
#include "connection/probes/probe_scheduler.h"

#include <QObject>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

namespace quorval {

// The dashboard's latency test: once after the first frame, and again on
// each refresh; its progress is what the zone tile's badge shows.
class DashboardLatencyTest : public QObject {
    Q_OBJECT

public:
    explicit DashboardLatencyTest(DashboardScope& scope, QObject* parent = nullptr);

    // The backend's server list loaded again; the picker waits for it too.
    QCoro::Task<> refreshServers();
    // Runs once unless `force`d.
    QCoro::Task<> runLatencyTest(bool force = false);
    // Forgets the last test, so that the next one starts afresh.
    void reset();
    // The page is gone: the probes stop.
    void cancel();

    const std::optional<LatencyTestProgress>& latencyProgress() const { return latencyProgress_; }
    bool latencyTestStarted() const { return latencyTestStarted_; }

Q_SIGNALS:
    void changed();

private:
    void onLatencyResult(const QVariantMap& server, std::optional<int> ms);

    DashboardScope& scope_;
    std::optional<LatencyTestProgress> latencyProgress_;
    bool latencyTestStarted_ = false;
    ProbeScheduler::Batch pingBatch_;
};

} // namespace quorval
