#pragma once

#include "connection/dashboard/dashboard_screen.h"
#include "connection/dashboard/dashboard_services.h"
#include "connection/dashboard/server_latency.h"
#include "core/record_list_model.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorval {

// The server picker's list: one entry per country zone of the provider's
// server list as it is now, ordered by the zone's name in the user's
// language, with its server count and the latency of its servers measured
// while the picker is open; and the selection, which restarts the tunnel
// through the change action.
class ZoneList : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ZoneListState)
    Q_PROPERTY(quorval::DashboardScreen* dashboard READ dashboard WRITE setDashboard NOTIFY changed)
    Q_PROPERTY(QString localeTag READ localeTag WRITE setLocaleTag NOTIFY changed)
    Q_PROPERTY(bool hasApi READ hasApi NOTIFY changed)
    Q_PROPERTY(bool isAutoNode READ isAutoNode NOTIFY changed)
    // The picker's rows: Smart Selection ({smart: true}), then zones() as
    // one row per zone, keyed by the zone. A change (a latency answer, a
    // refresh) is told to the list as the rows it touched, so the list
    // keeps its rows and its place; none without a provider.
    Q_PROPERTY(QAbstractItemModel* rows READ rowModel CONSTANT)
    // The selected zone's place in the list; -1 with Smart Selection.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)

public:
    using ChangeAction = std::function<QCoro::Task<>(DashboardScreen::RebuildOptions)>;

    explicit ZoneList(QObject* parent = nullptr);
    ~ZoneList() override;

    // For tests and for the view's dashboard: the provider and the action
    // a selection runs.
    void attach(std::shared_ptr<DashboardApi> api, ChangeAction change);

    DashboardScreen* dashboard() const { return dashboard_; }
    void setDashboard(DashboardScreen* dashboard);
    QString localeTag() const { return localeTag_; }
    void setLocaleTag(const QString& tag);
    bool hasApi() const { return bool(api_); }
    bool isAutoNode() const { return !api_ || api_->isAutoNode(); }
    RecordListModel* rowModel() const { return rows_; }
    // Each: zone, name, flag, count (servers plus the offset), selected,
    // locked, unavailable with its reason ("maintenance" or "unavailable",
    // empty when the zone can be used), latency (a progress map or null).
    QVariantList zones() const;
    // The zones in their order, by their names in the locale.
    QStringList zoneOrder() const;
    int selectedIndex() const;
    std::optional<LatencyTestProgress> zoneLatency(const QString& zone) const;
    // Why no server of the zone can carry the tunnel now: "maintenance"
    // when they are all under maintenance, "unavailable" for any other
    // status; empty when one of them can.
    QString unavailableReason(const QString& zone) const;
    bool probingStarted() const { return probingStarted_; }

    // Measures every server once per picker.
    Q_INVOKABLE void startProbing();
    Q_INVOKABLE void selectZone(const QString& zone);
    Q_INVOKABLE void selectSmart();
    // Closing the picker: the latency pass stops.
    Q_INVOKABLE void dispose();

Q_SIGNALS:
    void changed();
    // The view closes the picker.
    void closeRequested();
    // The view shows the usage explanation for a locked zone.
    void usageInfoRequested();

private:
    void showRows();
    void followServers();
    // The servers of the list not measured yet in this picker.
    QVariantList unmeasured() const;
    void probe(const QVariantList& servers);
    void onResult(const QVariantMap& server, std::optional<int> ms);

    QPointer<DashboardScreen> dashboard_;
    std::shared_ptr<DashboardApi> api_;
    ChangeAction change_;
    QString localeTag_ = QStringLiteral("en");
    QVariantList servers_;
    QVariantList measured_;
    QHash<QString, LatencyTestProgress> latency_;
    bool probingStarted_ = false;
    ProbeScheduler::Batch probeBatch_ = std::make_shared<ProbeBatch>();
    QMetaObject::Connection apiChanged_;
    // Smart Selection has no zone: it is told apart by its place, the first.
    RecordListModel* rows_ = new RecordListModel(QStringLiteral("zone"), this);
};

} // namespace quorval
