#pragma once

#include "connection/dashboard/dashboard_services.h"
#include "connection/dashboard/server_latency.h"
#include "connection/probes/probe_scheduler.h"
#include "core/clock.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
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

class AppLifecycleWatch;

// The dashboard's state: the connect flow with its gates and its checks
// after a start, the rebuild after a zone or route-mode change, the expiry
// guard, the status watch with its notice, the latency test, and what the
// status card, the connect button and the other parts of the view show.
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

    static constexpr std::chrono::milliseconds kCheckDelay {5000};
    static constexpr std::chrono::milliseconds kExpiryInterval {60'000};
    static constexpr std::chrono::milliseconds kRestartPoll {200};
    static constexpr int kRestartPolls = 20;
    static constexpr std::chrono::milliseconds kExpiryPoll {100};
    static constexpr int kExpiryPolls = 20;
    static constexpr std::chrono::milliseconds kWatchDelay {5000};
    static constexpr std::chrono::milliseconds kWatchRetry {1000};
    static constexpr std::chrono::milliseconds kExpiryWarningDuration {3000};
    static inline const QString firstFrameMark = QStringLiteral("dashboard first frame");

    struct RebuildOptions {
        std::optional<QString> zone;
        bool forceFetch = false;
        bool zoneFromSettings = false;
        bool restart = true;
    };

    explicit DashboardScreen(QObject* parent = nullptr);
    DashboardScreen(Dependencies dependencies, QObject* parent = nullptr);
    ~DashboardScreen() override;

    static void setDefaultDependencies(std::optional<Dependencies> dependencies);

    // Runs the first-frame work once, after the window's next frame.
    Q_INVOKABLE void attachToWindow(QQuickWindow* window);
    // The first-frame work: the trace mark, the first latency test, the
    // provider listeners, the status watch and the expiry guard.
    void onFirstFrame();
    Q_INVOKABLE void dispose();
    // The view's language changed: every text is read again.
    Q_INVOKABLE void retranslate() { Q_EMIT changed(); }
    bool isMounted() const { return mounted_; }

    // The connect button's action.
    Q_INVOKABLE void connectPressed();
    QCoro::Task<> onConnectPressed();
    void checkAfterStart();
    void checkAfterRetry();
    QCoro::Task<> rebuildAndRestart(RebuildOptions options);
    Q_INVOKABLE void setRouteMode(bool global);
    QCoro::Task<> changeRouteMode(bool global);
    void checkMembershipExpiry();
    QCoro::Task<> disconnectOnExpiry();
    QCoro::Task<> refreshServers();
    Q_INVOKABLE void copyLogs();
    Q_INVOKABLE void toggleLogs();
    // The refresh button.
    Q_INVOKABLE void startRefresh();
    // The pull-down: `done` is called once the refresh has ended, so the
    // indicator spins until then.
    Q_INVOKABLE void pullRefresh(const QJSValue& done);
    QCoro::Task<> refresh();
    QCoro::Task<> runLatencyTest(bool force = false);
    // The server picker's preparation: the list refreshed, waited for only
    // when none is held.
    QCoro::Task<> prepareServerPicker();
    Q_INVOKABLE void openServerPicker();

    // The status watch.
    bool needsStatusWatch() const;
    void updateStatusWatch();
    void onStatusWatchTimer();
    QCoro::Task<> showStatusNotice();
    void closeStatusNotice();
    static bool isNoticeOpen();
    static void resetNoticeForTesting();

    // Membership expiry: the first non-blank of the provider's and the
    // stored text.
    std::optional<QString> membershipExpiry() const;
    static std::optional<std::chrono::system_clock::time_point> parseExpiryUtc(const std::optional<QString>& text);
    bool expiryHasPassed(const std::optional<QString>& text) const;

    QQuickItem* view() const { return view_; }
    void setView(QQuickItem* view);
    bool hasTunnel() const { return bool(services_.tunnel); }
    bool hasApi() const { return bool(services_.api); }
    bool hasSettings() const { return bool(services_.settings); }
    bool connectBusy() const { return connectBusy_; }
    bool connectAttempt() const { return connectAttempt_; }
    bool routeModeBusy() const { return routeModeBusy_; }
    bool watchActive() const { return watchActive_; }
    bool noticeShown() const { return noticeShown_; }
    bool expiryWarningShown() const { return expiryWarningShown_; }
    bool latencyTestStarted() const { return latencyTestStarted_; }
    bool isCheckPending() const { return bool(checkTimer_); }
    bool isRetryCheckPending() const { return bool(retryCheckTimer_); }
    bool isStatusWatchPending() const { return bool(statusWatchTimer_); }
    const std::optional<QString>& currentConfig() const { return currentConfig_; }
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
    const std::optional<LatencyTestProgress>& latencyProgress() const { return latencyProgress_; }
    QVariant latencyProgressValue() const;
    QVariantList servers() const;
    int serverCountOffset() const;
    const DashboardServices& services() const { return services_; }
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
    struct Flow;
    bool contextMounted(const QPointer<QQuickItem>& context) const { return mounted_ && context; }
    void message(QQuickItem* context, DashboardMessageKind kind, const QString& text,
        std::optional<std::chrono::milliseconds> duration = std::nullopt) const;
    void clearConnectFlags();
    // A built configuration that names an outbound it lacks: the
    // configuration message instead of a start that cannot hold.
    void refuseConfig(QQuickItem* context, const QString& missing, bool endsAttempt);
    void listen();
    void stopListening();
    void onLatencyResult(const QVariantMap& server, std::optional<int> ms);
    QCoro::Task<> runCheckAfterStart();
    QCoro::Task<> runCheckAfterRetry();

    Dependencies dependencies_;
    DashboardServices services_;
    QPointer<QQuickItem> view_;
    bool mounted_ = true;
    bool firstFrameDone_ = false;

    std::optional<QString> currentConfig_;
    bool connectAttempt_ = false;
    bool connectBusy_ = false;
    std::optional<QString> pendingSave_;
    std::optional<QString> retryConfig_;
    std::unique_ptr<ClockTimer> checkTimer_;
    std::unique_ptr<ClockTimer> retryCheckTimer_;
    std::unique_ptr<ClockTimer> expiryTimer_;
    bool expiryDisconnectRunning_ = false;
    bool expiryWarningShown_ = false;
    bool routeModeBusy_ = false;
    // The flow's tunnel and settings at its build step, for the checks.
    std::shared_ptr<DashboardTunnel> flowTunnel_;
    std::shared_ptr<DashboardSettings> flowSettings_;
    QPointer<QQuickItem> flowContext_;

    QString expandedSection_;
    std::optional<LatencyTestProgress> latencyProgress_;
    bool latencyTestStarted_ = false;
    ProbeScheduler::Batch pingBatch_;

    std::unique_ptr<ClockTimer> statusWatchTimer_;
    bool noticeShown_ = false;
    bool watchActive_ = false;

    QMetaObject::Connection tunnelChanged_;
    QMetaObject::Connection apiChanged_;
    QMetaObject::Connection settingsChanged_;
    QMetaObject::Connection firstFrame_;
    std::unique_ptr<ClockTimer> demoDialogTimer_;
    std::unique_ptr<AppLifecycleWatch> lifecycle_;
};

} // namespace quorval
