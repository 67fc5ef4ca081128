#pragma once

// How quickly each server of the backend's list accepts a TCP connection:
// the order servers are measured in, the host measured, the measurement on
// the shared probe scheduler and the progress record the badges show.

#include "connection/probes/probe_scheduler.h"
#include "core/clock.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorval {

struct LatencyTestProgress {
    int total = 0;
    int done = 0;
    std::optional<int> bestMs;

    // One result more; a null result counts as done but never as best.
    void add(std::optional<int> ms)
    {
        ++done;
        if (ms && (!bestMs || *ms < *bestMs))
            bestMs = ms;
    }
    QVariantMap toMap() const;
    bool operator==(const LatencyTestProgress&) const = default;
};

// What the badge shows for a progress record (or none).
enum class LatencyBadgeKind { waiting, unreachable, slow, good };

class LatencyBadgeLook {
public:
    static constexpr int kSlowAboveMs = 2000;
    static LatencyBadgeKind kindFor(const std::optional<LatencyTestProgress>& progress);
    // The best time divided by 10, the remainder dropped, and " ms"; empty
    // without a best time.
    static QString textFor(const std::optional<LatencyTestProgress>& progress);
};

// The badge's look for the views, from a progress map or null.
class LatencyFormat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    static std::optional<LatencyTestProgress> fromValue(const QVariant& value);
    // "waiting", "unreachable", "slow" or "good".
    Q_INVOKABLE static QString kind(const QVariant& progress);
    Q_INVOKABLE static QString text(const QVariant& progress);
};

class ServerLatency {
public:
    static constexpr int kPort = 443;
    static constexpr std::chrono::seconds kConnectLimit {4};
    // The service's domain under which every zone has a host name (the
    // build setting).
    static QString zoneDomain();

    using Result = std::function<void(const QVariantMap& server, std::optional<int> ms)>;

    // Interleaved by country: the first of each country, then the second of
    // each, and so on; countries in order of first appearance.
    static QVariantList groupByCountry(const QVariantList& servers);
    // The zone in lower case under the zone domain, else "addr", else empty.
    static QString serverHost(const QVariantMap& server);
    static QString probeKey(const QString& host);
    // Through the shared scheduler; null for an empty host, a failure, a
    // cancelled batch or a connection slower than 4 s.
    static QCoro::Task<std::optional<int>> tcpLatency(QString host, ProbeScheduler::Batch batch);
    static QCoro::Task<std::optional<int>> pingServer(
        QString host, ProbeScheduler::Token token, std::shared_ptr<Clock> clock = Clock::system());
    // Measures every server (interleaved); `result` is called for each one
    // that ends while the batch is live.
    static QCoro::Task<> pingAll(QVariantList servers, ProbeScheduler::Batch batch, Result result);

    // The measured port is fixed in the app; tests measure local listeners.
    static void setPortForTesting(std::optional<int> port);
    static int port();
};

} // namespace quorval
