#pragma once

#include "connection/dashboard/dashboard_connect_flow.h"
#include "connection/dashboard/dashboard_expiry_guard.h"
#include "connection/dashboard/dashboard_latency.h"
#include "connection/dashboard/dashboard_scope.h"
#include "connection/dashboard/dashboard_status_watch.h"
#include "core/clock.h"

#include <QJSValue>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace quorval {

// The dashboard's state: it composes the connect flow (with the rebuild
// and the route mode), the expiry guard, the latency test and the status
// watch over one scope, starts them after the view's first frame, and
// keeps what the status card, the connect button and the other parts of
// the view show. The view's actions come in here and go on to their part.
class DashboardScreen : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DashboardScreenState)
    // The view the screen's messages go to; its life is the screen's.
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY changed)
    Q_PROPERTY(bool hasTunnel READ hasTunnel NOTIFY changed)
    Q_PROPERTY(bool hasApi READ hasApi NOTIFY changed)
    Q_PROPERTY(bool hasSettings READ hasSettings NOTIFY changed)
    Q_PROPERTY(bool connectBusy READ connectBusy NOTIFY changed)
    Q_PROPERTY(bool routeModeBusy READ routeModeBusy NOTIFY changed)
    Q_PROPERTY(QString expandedSection READ expandedSection NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed)
    Q_PROPERTY(QString buttonSubtitle READ buttonSubtitle NOTIFY changed)
    Q_PROPERTY(bool buttonBusy READ buttonBusy NOTIFY changed)
    Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY changed)
    Q_PROPERTY(bool routeModeGlobal READ routeModeGlobal NOTIFY changed)
    Q_PROPERTY(bool isAutoNode READ isAutoNode NOTIFY changed)
    Q_PROPERTY(QString selectedNodeName READ selectedNodeName NOTIFY changed)
    Q_PROPERTY(bool showUsageWarning READ showUsageWarning NOTIFY changed)
    Q_PROPERTY(bool isOverQuota READ isOverQuota NOTIFY changed)
    Q_PROPERTY(int monthUsageGb READ monthUsageGb NOTIFY changed)
    Q_PROPERTY(int capGb READ capGb NOTIFY changed)
    Q_PROPERTY(bool showGuestCard READ showGuestCard NOTIFY changed)
    Q_PROPERTY(bool showServiceLogs READ showServiceLogs NOTIFY changed)
    Q_PROPERTY(quorval::ServiceLogLines* logLines READ logLines NOTIFY changed)
    Q_PROPERTY(QVariant latencyProgress READ latencyProgressValue NOTIFY changed)
    Q_PROPERTY(QVariantList servers READ servers NOTIFY changed)
    Q_PROPERTY(int serverCountOffset READ serverCountOffset NOTIFY changed)

public:
    struct Dependencies {
        std::shared_ptr<Clock> clock;
        // Looked up after the first frame, as the view's providers would be.
        std::function<DashboardServices()> services;
        // Runs checkMembershipExpiry on the app's return to the foreground.
        bool followLifecycle = true;
        // The section open and the dialog ("picker", "route-mode") shown from
        // the start; development screenshots only.
        QString expandedSection;
        QString openDialog;
    };
    using RebuildOptions = DashboardConnectFlow::RebuildOptions;

    static inline const QString firstFrameMark = QStringLiteral("dashboard first frame");

    explicit DashboardScreen(QObject* parent = nullptr);
    DashboardScreen(Dependencies dependencies, QObject* parent = nullptr);
    ~DashboardScreen() override;

    static void setDefaultDependencies(std::optional<Dependencies> dependencies);

    // Runs the first-frame work once, after the window's next frame.
    Q_INVOKABLE void attachToWindow(QQuickWindow* window);
    // The first-frame work: the trace mark, the providers and their
    // listeners, the first latency test, the status watch and the expiry
    // guard.
    void onFirstFrame();
    Q_INVOKABLE void dispose();
    // The view's language changed: every text is read again.
    Q_INVOKABLE void retranslate() { Q_EMIT changed(); }
    bool isMounted() const { return scope_.mounted(); }

    DashboardConnectFlow& connectFlow() { return flow_; }
    DashboardExpiryGuard& expiryGuard() { return guard_; }
    DashboardLatencyTest& latencyTest() { return latency_; }
    DashboardStatusWatch& statusWatch() { return watch_; }

    // The connect button's action.
    Q_INVOKABLE void connectPressed();
    Q_INVOKABLE void setRouteMode(bool global) { flow_.setRouteMode(global); }
    Q_INVOKABLE void copyLogs();
    Q_INVOKABLE void toggleLogs();
    // The refresh button.
    Q_INVOKABLE void startRefresh();
    // The pull-down: `done` is called once the refresh has ended, so the
    // indicator spins until then.
    Q_INVOKABLE void pullRefresh(const QJSValue& done);
    // The server list, the configuration and the membership fetched again,
    // then a new latency test.
    QCoro::Task<> refresh();
    // The server picker's preparation: the list refreshed, waited for only
    // when none is held.
    QCoro::Task<> prepareServerPicker();
    Q_INVOKABLE void openServerPicker();

    static void resetNoticeForTesting() { DashboardStatusWatch::resetNoticeForTesting(); }

    QQuickItem* view() const { return scope_.view; }
    void setView(QQuickItem* view);
    bool hasTunnel() const { return bool(scope_.services.tunnel); }
    bool hasApi() const { return bool(scope_.services.api); }
    bool hasSettings() const { return bool(scope_.services.settings); }
    bool connectBusy() const { return flow_.connectBusy(); }
    bool connectAttempt() const { return flow_.connectAttempt(); }
    bool routeModeBusy() const { return flow_.routeModeBusy(); }
    QString expandedSection() const { return expandedSection_; }
    QString status() const;
    QString headline() const;
    QString statusLine() const;
    QString buttonLabel() const;
    QString buttonSubtitle() const;
    bool buttonBusy() const;
    bool buttonEnabled() const;
    bool routeModeGlobal() const;
    bool isAutoNode() const;
    QString selectedNodeName() const;
    bool showUsageWarning() const;
    bool isOverQuota() const;
    int monthUsageGb() const;
    int capGb() const;
    bool showGuestCard() const;
    bool showServiceLogs() const;
    ServiceLogLines* logLines() const;
    const std::optional<LatencyTestProgress>& latencyProgress() const { return latency_.latencyProgress(); }
    QVariant latencyProgressValue() const;
    QVariantList servers() const;
    int serverCountOffset() const;
    const DashboardServices& services() const { return scope_.services; }
    // The color kind of a service-log line: "error", "warning", "debug" or
    // "plain", by the first of the tags it contains anywhere.
    Q_INVOKABLE static QString logLineKind(const QString& line);
    // The layout's breakpoints: "Dashboard" as the title from a window
    // width of 820 (the application name below), the connect control
    // beside the column from a stage width of 570, and the control's height
    // as 40 % of the window's, within 210..290.
    static constexpr double kTitleBreakpoint = 820;
    static constexpr double kStageBreakpoint = 570;
    Q_INVOKABLE static bool showsDashboardTitle(double windowWidth) { return windowWidth >= kTitleBreakpoint; }
    Q_INVOKABLE static bool stageSideBySide(double innerWidth)
    {
        return !(innerWidth < kStageBreakpoint) || innerWidth != innerWidth;
    }
    Q_INVOKABLE static double controlHeight(double windowHeight);

Q_SIGNALS:
    void changed();
    // The view opens the server picker.
    void serverPickerReady();
    // The view opens the route-mode dialog.
    void routeModeDialogRequested();

private:
    void listen();
    void stopListening();

    Dependencies dependencies_;
    DashboardScope scope_;
    DashboardExpiryGuard guard_;
    DashboardConnectFlow flow_;
    DashboardLatencyTest latency_;
    DashboardStatusWatch watch_;
    bool firstFrameDone_ = false;
    // The picker's list is being fetched: further taps wait for that one.
    bool pickerPreparing_ = false;
    QString expandedSection_;

    QMetaObject::Connection tunnelChanged_;
    QMetaObject::Connection apiChanged_;
    QMetaObject::Connection settingsChanged_;
    QMetaObject::Connection firstFrame_;
    std::unique_ptr<ClockTimer> demoDialogTimer_;
};

} // namespace quorval
