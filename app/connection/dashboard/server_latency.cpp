#include "connection/dashboard/server_latency.h"

#include "connection/probes/deferred.h"
#include "connection/probes/network_probe.h"
#include "connection/probes/probe_socket.h"

#include "api/build_settings.h"

#include <QPointer>
#include <QTcpSocket>

#include <algorithm>
#include <vector>

namespace quorval {

namespace {

std::optional<int>& portOverride()
{
    static std::optional<int> port;
    return port;
}

QString textOf(const QVariantMap& server, const char* key)
{
    const QVariant value = server.value(QLatin1String(key));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

QVariantMap LatencyTestProgress::toMap() const
{
    return {{QStringLiteral("total"), total}, {QStringLiteral("done"), done},
        {QStringLiteral("bestMs"), bestMs ? QVariant(*bestMs) : QVariant()}};
}

LatencyBadgeKind LatencyBadgeLook::kindFor(const std::optional<LatencyTestProgress>& progress)
{
    if (!progress || (!progress->bestMs && progress->done < progress->total))
        return LatencyBadgeKind::waiting;
    if (!progress->bestMs)
        return LatencyBadgeKind::unreachable;
    return *progress->bestMs > kSlowAboveMs ? LatencyBadgeKind::slow : LatencyBadgeKind::good;
}

QString LatencyBadgeLook::textFor(const std::optional<LatencyTestProgress>& progress)
{
    if (!progress || !progress->bestMs)
        return {};
    return QString::number(*progress->bestMs / 10) + QStringLiteral(" ms");
}

std::optional<LatencyTestProgress> LatencyFormat::fromValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const QVariantMap map = value.toMap();
    if (map.isEmpty())
        return std::nullopt;
    LatencyTestProgress progress;
    progress.total = map.value(QStringLiteral("total")).toInt();
    progress.done = map.value(QStringLiteral("done")).toInt();
    const QVariant best = map.value(QStringLiteral("bestMs"));
    if (best.isValid() && !best.isNull())
        progress.bestMs = best.toInt();
    return progress;
}

QString LatencyFormat::kind(const QVariant& progress)
{
    switch (LatencyBadgeLook::kindFor(fromValue(progress))) {
    case LatencyBadgeKind::waiting:
        return QStringLiteral("waiting");
    case LatencyBadgeKind::unreachable:
        return QStringLiteral("unreachable");
    case LatencyBadgeKind::slow:
        return QStringLiteral("slow");
    case LatencyBadgeKind::good:
        break;
    }
    return QStringLiteral("good");
}

QString LatencyFormat::text(const QVariant& progress)
{
    return LatencyBadgeLook::textFor(fromValue(progress));
}

QString ServerLatency::zoneDomain()
{
    return BuildSettings::current().zoneDomain;
}

void ServerLatency::setPortForTesting(std::optional<int> port)
{
    portOverride() = port;
}

int ServerLatency::port()
{
    return portOverride().value_or(kPort);
}

QVariantList ServerLatency::groupByCountry(const QVariantList& servers)
{
    std::vector<QString> order;
    std::vector<QVariantList> groups;
    for (const QVariant& entry : servers) {
        const QString country = textOf(entry.toMap(), "country");
        const auto found = std::find(order.begin(), order.end(), country);
        if (found == order.end()) {
            order.push_back(country);
            groups.push_back({entry});
        } else {
            groups[std::size_t(found - order.begin())].append(entry);
        }
    }
    if (groups.size() <= 1)
        return servers;
    QVariantList interleaved;
    interleaved.reserve(servers.size());
    for (qsizetype pass = 0;; ++pass) {
        bool took = false;
        for (const QVariantList& group : groups) {
            if (pass < group.size()) {
                interleaved.append(group[pass]);
                took = true;
            }
        }
        if (!took)
            break;
    }
    return interleaved;
}

QString ServerLatency::serverHost(const QVariantMap& server)
{
    const QString zone = textOf(server, "zone");
    if (!zone.isEmpty())
        return zone.toLower() + QLatin1Char('.') + zoneDomain();
    return textOf(server, "addr");
}

QString ServerLatency::probeKey(const QString& host)
{
    return QStringLiteral("tcp|") + host + QLatin1Char('|') + QString::number(kPort);
}

QCoro::Task<std::optional<int>> ServerLatency::tcpLatency(QString host, ProbeScheduler::Batch batch)
{
    if (host.isEmpty())
        co_return std::nullopt;
    ProbeScheduler::Run<std::optional<int>> run
        = [host](ProbeScheduler::Token token) { return pingServer(host, std::move(token)); };
    auto scheduled = ProbeScheduler::instance().schedule<std::optional<int>>(
        std::move(batch), probeKey(host), false, std::move(run));
    const std::optional<std::optional<int>> value = co_await std::move(scheduled);
    co_return value ? *value : std::nullopt;
}

QCoro::Task<std::optional<int>> ServerLatency::pingServer(
    QString host, ProbeScheduler::Token token, std::shared_ptr<Clock> clock)
{
    if (host.isEmpty())
        co_return std::nullopt;
    if (!clock)
        clock = Clock::system();
    if (!token)
        token = std::make_shared<ProbeCancelToken>();
    try {
        const std::int64_t startedAt = clock->now().count();
        auto ping = std::make_shared<ProbeSocket>();
        token->onCancel([ping] {
            ping->cleanUp();
            ping->abort.resolve(true);
        });
        if (token->isCancelled())
            co_return std::nullopt;
        auto* socket = new QTcpSocket;
        ping->socket = socket;
        Deferred<bool> connected;
        QObject::connect(socket, &QAbstractSocket::connected, socket, [connected]() { connected.resolve(true); });
        QObject::connect(socket, &QAbstractSocket::errorOccurred, socket,
            [connected](QAbstractSocket::SocketError) { connected.reject(); });
        // The name lookup is part of the attempt, so of the time measured.
        socket->connectToHost(host, static_cast<quint16>(port()));
        const auto closeLate = [ping](const bool&) { ping->cleanUp(); };
        const std::optional<RaceRecord<bool>> outcome = co_await NetworkProbe::race<bool>(
            connected, std::chrono::milliseconds(kConnectLimit), ping->abort, closeLate, *clock);
        // Closed at once, nothing sent; a timeout cancels the attempt.
        ping->cleanUp();
        if (token->isCancelled() || !outcome || outcome->reason)
            co_return std::nullopt;
        co_return static_cast<int>(std::max<std::int64_t>(0, clock->now().count() - startedAt));
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<> ServerLatency::pingAll(QVariantList servers, ProbeScheduler::Batch batch, Result result)
{
    const QVariantList ordered = groupByCountry(servers);
    auto remaining = std::make_shared<int>(int(ordered.size()));
    Deferred<bool> allDone;
    if (*remaining == 0)
        allDone.resolve(true);
    for (const QVariant& entry : ordered) {
        const QVariantMap server = entry.toMap();
        // Each measurement runs on its own; the scheduler keeps the order.
        [](QVariantMap server, ProbeScheduler::Batch batch, Result result, std::shared_ptr<int> remaining,
            Deferred<bool> allDone) -> QCoro::Task<> {
            const QString host = serverHost(server);
            std::optional<int> ms;
            if (!host.isEmpty()) {
                auto measuring = tcpLatency(host, batch);
                ms = co_await std::move(measuring);
            }
            if (!(batch && batch->isCancelled()) && result)
                result(server, ms);
            if (--*remaining == 0)
                allDone.resolve(true);
        }(server, batch, result, remaining, allDone);
    }
    co_await allDone;
}

} // namespace quorval
