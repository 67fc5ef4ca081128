#include "connection/dashboard/zone_list.h"

#include "connection/dashboard/country_helper.h"

#include <algorithm>

namespace quorval {

namespace {

QString zoneOf(const QVariant& server)
{
    const QVariant country = server.toMap().value(QStringLiteral("country"));
    return country.typeId() == QMetaType::QString ? country.toString() : QString();
}

// A server without a status counts as in service, as its record reads it.
QString statusOf(const QVariant& server)
{
    const QVariant status = server.toMap().value(QStringLiteral("status"));
    const QString text = status.typeId() == QMetaType::QString ? status.toString().trimmed().toLower() : QString();
    return text.isEmpty() ? QStringLiteral("active") : text;
}

} // namespace

ZoneList::ZoneList(QObject* parent)
    : QObject(parent)
{
    // Every change the picker tells (servers, language, selection, a
    // latency answer) may touch its rows.
    connect(this, &ZoneList::changed, this, &ZoneList::showRows);
}

void ZoneList::showRows()
{
    QVariantList rows;
    if (api_) {
        rows = zones();
        rows.prepend(QVariantMap {{QStringLiteral("smart"), true}});
    }
    rows_->setRows(rows);
}

ZoneList::~ZoneList()
{
    dispose();
}

void ZoneList::attach(std::shared_ptr<DashboardApi> api, ChangeAction change)
{
    disconnect(apiChanged_);
    api_ = std::move(api);
    change_ = std::move(change);
    servers_ = api_ ? api_->servers() : QVariantList();
    if (api_)
        apiChanged_ = connect(api_.get(), &DashboardNotifier::changed, this, &ZoneList::followServers);
    Q_EMIT changed();
}

void ZoneList::followServers()
{
    // A fresh copy at each change: the servers a background refresh brought
    // show in the open picker and are measured like the first ones; a
    // failed refresh leaves the provider's list, and so this one, as it was.
    const QVariantList fresh = api_ ? api_->servers() : QVariantList();
    if (fresh != servers_) {
        servers_ = fresh;
        if (probingStarted_)
            probe(unmeasured());
        else if (!servers_.isEmpty())
            QMetaObject::invokeMethod(this, &ZoneList::startProbing, Qt::QueuedConnection);
    }
    Q_EMIT changed();
}

QVariantList ZoneList::unmeasured() const
{
    // Each measured entry accounts for one equal entry of the list.
    QVariantList left = measured_;
    QVariantList fresh;
    for (const QVariant& server : servers_) {
        const qsizetype found = left.indexOf(server);
        if (found >= 0)
            left.removeAt(found);
        else
            fresh.append(server);
    }
    return fresh;
}

void ZoneList::setDashboard(DashboardScreen* dashboard)
{
    if (dashboard_ == dashboard)
        return;
    dashboard_ = dashboard;
    if (!dashboard) {
        attach(nullptr, {});
        return;
    }
    QPointer<DashboardScreen> target(dashboard);
    attach(dashboard->services().api, [target](DashboardScreen::RebuildOptions options) -> QCoro::Task<> {
        if (target) {
            auto rebuilding = target->connectFlow().rebuildAndRestart(std::move(options));
            co_await std::move(rebuilding);
        }
    });
}

void ZoneList::setLocaleTag(const QString& tag)
{
    if (localeTag_ == tag)
        return;
    localeTag_ = tag;
    Q_EMIT changed();
}

QStringList ZoneList::zoneOrder() const
{
    QStringList zones;
    for (const QVariant& server : servers_) {
        const QString zone = zoneOf(server);
        if (!zone.isEmpty() && !zones.contains(zone))
            zones.append(zone);
    }
    // Plain text order of the names, no collation.
    std::stable_sort(zones.begin(), zones.end(), [this](const QString& a, const QString& b) {
        return CountryHelper::localizedCountryName(a, localeTag_) < CountryHelper::localizedCountryName(b, localeTag_);
    });
    return zones;
}

QVariantList ZoneList::zones() const
{
    if (!api_)
        return {};
    QHash<QString, int> counts;
    for (const QVariant& server : servers_)
        ++counts[zoneOf(server)];
    QVariantList rows;
    for (const QString& zone : zoneOrder()) {
        const auto latency = zoneLatency(zone);
        rows.append(QVariantMap {
            {QStringLiteral("zone"), zone},
            {QStringLiteral("name"), CountryHelper::localizedCountryName(zone, localeTag_)},
            {QStringLiteral("flag"), CountryHelper::flagEmoji(zone)},
            {QStringLiteral("count"), qint64(counts.value(zone)) + api_->serverCountOffset()},
            {QStringLiteral("selected"), api_->selectedNodeName() == zone && !api_->isAutoNode()},
            {QStringLiteral("locked"), api_->isZoneBlocked(zone)},
            {QStringLiteral("unavailable"), unavailableReason(zone)},
            {QStringLiteral("latency"), latency ? QVariant(latency->toMap()) : QVariant()},
        });
    }
    return rows;
}

int ZoneList::selectedIndex() const
{
    if (!api_ || api_->isAutoNode())
        return -1;
    return int(zoneOrder().indexOf(api_->selectedNodeName()));
}

QString ZoneList::unavailableReason(const QString& zone) const
{
    bool any = false;
    bool allMaintenance = true;
    for (const QVariant& server : servers_) {
        if (zoneOf(server) != zone)
            continue;
        const QString status = statusOf(server);
        if (status == QLatin1String("active"))
            return {};
        any = true;
        allMaintenance = allMaintenance && status == QLatin1String("maintenance");
    }
    if (!any)
        return {};
    return allMaintenance ? QStringLiteral("maintenance") : QStringLiteral("unavailable");
}

std::optional<LatencyTestProgress> ZoneList::zoneLatency(const QString& zone) const
{
    const auto found = latency_.constFind(zone);
    return found == latency_.constEnd() ? std::nullopt : std::optional<LatencyTestProgress>(*found);
}

void ZoneList::startProbing()
{
    if (probingStarted_ || servers_.isEmpty() || probeBatch_->isCancelled())
        return;
    probingStarted_ = true;
    probe(servers_);
}

void ZoneList::probe(const QVariantList& servers)
{
    if (servers.isEmpty() || probeBatch_->isCancelled())
        return;
    for (const QVariant& server : servers) {
        measured_.append(server);
        const QString zone = zoneOf(server);
        if (zone.isEmpty())
            continue;
        ++latency_[zone].total;
    }
    Q_EMIT changed();
    QPointer<ZoneList> self(this);
    auto pinging
        = ServerLatency::pingAll(servers, probeBatch_, [self](const QVariantMap& server, std::optional<int> ms) {
              if (self)
                  self->onResult(server, ms);
          });
    Q_UNUSED(pinging);
}

void ZoneList::onResult(const QVariantMap& server, std::optional<int> ms)
{
    const QString zone = zoneOf(server);
    auto found = latency_.find(zone);
    if (found == latency_.end())
        return;
    found->add(ms);
    Q_EMIT changed();
}

void ZoneList::selectZone(const QString& zone)
{
    if (!api_)
        return;
    // The backend's configuration has no entry for such a zone: the start
    // could not hold, so it is never chosen.
    if (!unavailableReason(zone).isEmpty())
        return;
    if (api_->isZoneBlocked(zone)) {
        Q_EMIT usageInfoRequested();
        return;
    }
    api_->setSelectedNodeName(zone);
    api_->selectNode(zone);
    const ChangeAction change = change_;
    Q_EMIT closeRequested();
    if (change) {
        auto changing = change({zone, false, false, true});
        Q_UNUSED(changing);
    }
}

void ZoneList::selectSmart()
{
    if (!api_)
        return;
    api_->selectNode(QStringLiteral("Smart"));
    api_->setSelectedNodeName(QStringLiteral("Auto"));
    const ChangeAction change = change_;
    Q_EMIT closeRequested();
    if (change) {
        auto changing = change({std::nullopt, false, false, true});
        Q_UNUSED(changing);
    }
}

void ZoneList::dispose()
{
    probeBatch_->cancel();
    disconnect(apiChanged_);
}

} // namespace quorval
