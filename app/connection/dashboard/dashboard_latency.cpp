/*
 * Loads the server list, probes the servers in one batch and counts the answers into the progress
 * the view shows. Each step of the progress is announced through changed(). A new run cancels the
 * batch before it, and results are dropped once the page's ticket no longer counts.
 */
#include "connection/dashboard/dashboard_latency.h"

namespace quorval {

DashboardLatencyTest::DashboardLatencyTest(DashboardScope& scope, QObject* parent)
    : QObject(parent)
    , scope_(scope)
{
}

QCoro::Task<> DashboardLatencyTest::refreshServers()
{
    if (const auto api = scope_.services.api) {
        auto loading = api->loadServers();
        co_await std::move(loading);
    }
}

QCoro::Task<> DashboardLatencyTest::runLatencyTest(bool force)
{
    const AnswerRound::Ticket shown = scope_.ticket();
    if (latencyTestStarted_ && !force)
        co_return;
    // Set before the first wait, so a second unforced call during the load returns at once.
    latencyTestStarted_ = true;
    try {
        auto loading = refreshServers();
        co_await std::move(loading);
    } catch (...) {
        // The test goes on with the list held.
    }
    // The page or its services may have gone during the wait.
    if (!shown || !scope_.services.api)
        co_return;
    const QVariantList servers = scope_.services.api->servers();
    if (servers.isEmpty()) {
        // The load that would have brought servers is over: with nothing to
        // measure, the badge says no server answered instead of waiting.
        latencyProgress_ = LatencyTestProgress {0, 0, std::nullopt};
        Q_EMIT changed();
        co_return;
    }
    latencyProgress_ = LatencyTestProgress {int(servers.size()), 0, std::nullopt};
    Q_EMIT changed();
    if (pingBatch_)
        pingBatch_->cancel();
    pingBatch_ = std::make_shared<ProbeBatch>();
    // Not awaited: the run ends here while results still come in through the callback, which
    // checks the ticket before it touches this object.
    auto pinging
        = ServerLatency::pingAll(servers, pingBatch_, [this, shown](const QVariantMap& server, std::optional<int> ms) {
              if (shown)
                  onLatencyResult(server, ms);
          });
    Q_UNUSED(pinging);
}

void DashboardLatencyTest::reset()
{
    latencyProgress_.reset();
    latencyTestStarted_ = false;
    Q_EMIT changed();
}

void DashboardLatencyTest::cancel()
{
    if (pingBatch_)
        pingBatch_->cancel();
}

void DashboardLatencyTest::onLatencyResult(const QVariantMap&, std::optional<int> ms)
{
    // A late probe can answer after reset() has cleared the progress.
    if (!latencyProgress_)
        return;
    latencyProgress_->add(ms);
    Q_EMIT changed();
}

} // namespace quorval
