#pragma once

#include "api/api_provider.h"
#include "connection/config/config_pipeline.h"
#include "connection/config/outbound_graph.h"
#include "connection/config/reorder_plan.h"
#include "connection/probes/network_probe.h"
#include "connection/probes/probe_scheduler.h"
#include "connection/vmx_provider.h"
#include "core/clock.h"
#include "core/settings_provider.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorval {

class KeyValueStore;

// What node selection needs of the rest of the app: the tunnel's status,
// the stored configuration and zone, the zone check of the membership and
// a direct status question to the host. The signals carry the providers'
// change notifications.
class NodeSelectionBinding : public QObject {
    Q_OBJECT
public:
    virtual QString status() const = 0;
    virtual bool isLoading() const = 0;
    // The stored encoded configuration.
    virtual std::optional<QString> storedConfig() const = 0;
    // None means automatic selection.
    virtual std::optional<QString> selectedZone() const = 0;
    // Completes when the settings are loaded (also when loading failed).
    virtual QCoro::Task<> settingsReady() = 0;
    // For a two-letter upper-case country code.
    virtual bool isZoneBlocked(const QString& countryCode) const = 0;
    virtual QCoro::Task<QString> queryVmxStatus() = 0;

Q_SIGNALS:
    void tunnelChanged();
    void settingsChanged();
};

struct ProbeOutcome {
    bool reachable = false;
    std::optional<int> latencyMs; // only when reachable

    bool operator==(const ProbeOutcome&) const = default;
};

struct ProbeRecord {
    ProbeOutcome outcome;
    std::int64_t probedAtMs = 0;
    int generation = 0;
};

// The line each reorder decision logs after "NodeSelection: connect: ".
struct ReorderOutcome {
    bool reordered = false;
    QString reason;
    int stage = 0;
    int promoted = 0;
    int failedLast = 0;
    int nodes = 0;

    QString text() const;
};

void logReorderOutcome(
    bool reordered, const QString& reason, int stage, int nodes, int promoted = 0, int failedLast = 0);

// The breaker's deadline in the preferences store, under a plain key.
inline constexpr const char* kNodeSelectionBreakerKey = "node_selection_breaker_until_ms";
// The stored milliseconds since the epoch; none when absent, of another
// type, or no store.
std::optional<std::int64_t> loadNodeSelectionBreaker(const KeyValueStore* store);
// None removes the key.
void saveNodeSelectionBreaker(KeyValueStore* store, std::optional<std::int64_t> untilMs);

// The key a node's measurement is kept under: server, port and SNI.
std::string serverKeyOf(const ServerOutbound& node);

// Keeps fresh measurements of the configuration's servers while the tunnel
// is down, and puts the automatic group's members in a better order just
// before a start; process-wide, bound once to the providers it follows.
class NodeSelectionController : public QObject, public ConfigReorderer {
    Q_OBJECT
public:
    using StatusQuery = std::function<QCoro::Task<QString>()>;
    using ProbeFunction = std::function<QCoro::Task<ProbeResult>(ServerOutbound, ProbeScheduler::Token)>;
    using ConnectivityQuery = std::function<QCoro::Task<std::optional<QStringList>>()>;
    using ConnectivityListener = std::function<void(const QStringList&)>;
    // Connects the listener, in the context object's lifetime.
    using ConnectivitySubscribe = std::function<QMetaObject::Connection(QObject* context, ConnectivityListener)>;
    using BreakerLoad = std::function<std::optional<std::int64_t>()>;
    using BreakerSave = std::function<void(std::optional<std::int64_t>)>;

    // Whatever is left empty gets the app's own.
    struct Collaborators {
        ProbeScheduler* scheduler = nullptr;
        ProbeFunction probe;
        std::shared_ptr<Clock> clock;
        ConnectivityQuery connectivity;
        ConnectivitySubscribe subscribeConnectivity;
        BreakerLoad loadBreaker;
        BreakerSave saveBreaker;
    };

    enum class Lifecycle { resumed, inactive, hidden, paused, detached };
    enum class InitialCheck { notMade, running, answeredDown, answeredNotDown };

    static constexpr std::chrono::seconds kFreshFor {900};
    static constexpr std::chrono::seconds kResumeMaxAge {450};
    static constexpr std::chrono::seconds kSweepMaxAge {60};
    static constexpr std::chrono::milliseconds kRefreshDelay {1500};
    static constexpr std::chrono::milliseconds kPreStartWait {500};
    static constexpr std::chrono::seconds kRecentWindow {5};
    static constexpr std::chrono::seconds kWatchWindow {60};
    static constexpr std::chrono::seconds kStageReset {1800};
    static constexpr std::chrono::seconds kRetryHold {120};
    static constexpr std::chrono::hours kBreakerOpenFor {24};
    static constexpr int kMaxStage = 2;

    static NodeSelectionController& instance();
    static void resetInstanceForTesting();

    NodeSelectionController();
    explicit NodeSelectionController(Collaborators collaborators);
    ~NodeSelectionController() override;

    // The root provider factory's call: a binding over the providers, then
    // attach.
    void bind(ApiProvider& api, SettingsProvider& settings, StatusQuery statusQuery, VmxProvider& vmx);
    void attach(std::shared_ptr<NodeSelectionBinding> binding);
    void detach();

    ApiProvider* apiProvider() const { return api_; }
    SettingsProvider* settingsProvider() const { return settings_; }
    VmxProvider* vmxProvider() const { return vmx_; }
    const StatusQuery& statusQuery() const { return statusQuery_; }
    NodeSelectionBinding* binding() const { return binding_.get(); }

    // Completes once the sweep has scheduled its probes; single flight.
    QCoro::Task<> refresh(QString reason, std::optional<std::chrono::milliseconds> maxAge = std::nullopt);
    // The refresh 1.5 s from now; a newer request replaces a pending one.
    void scheduleRefresh(QString reason);

    static bool isTunnelIdle(const NodeSelectionBinding& binding);
    bool isTunnelIdle() const { return binding_ && isTunnelIdle(*binding_); }
    bool isEnabled() const { return binding_ && !isBreakerOpen(); }
    // Server key to outcome, for the records of this generation at most
    // 900 s old.
    std::map<std::string, ProbeOutcome> freshProbeResults() const;
    QCoro::Task<> probeBeforeConnect(QString encodedConfig, std::vector<ServerOutbound> candidates);

    QCoro::Task<QString> reorderSafely(QString text, std::optional<QString> entryTag) override;
    QCoro::Task<QString> reorderConfig(QString text, std::optional<QString> entryTag);
    static ReorderPlan planReorder(const std::string& entryTag, const GroupSkip& isLocked, int stage,
        const OutboundGraph& graph, const std::map<std::string, ProbeOutcome>& fresh);
    int currentStage();

    // The start watch.
    void beginStartWatch();
    bool isWatching();
    void noteStarting();
    void noteWatchDown();
    void recordStarted();
    void recordFailedStart();
    bool isBreakerOpen() const;

    // The handlers, run on the UI thread.
    void onTunnelStatusChanged();
    void onSettingsChanged();
    void onConnectivityChanged(const QStringList& kinds);
    void didChangeAppLifecycleState(Lifecycle state);

    using ProbeListenerId = std::uint64_t;
    ProbeListenerId addProbeListener(std::function<void()> listener);
    void removeProbeListener(ProbeListenerId id);

    // The network probe's two probes, reached through the controller, on the
    // system clock.
    static QCoro::Task<ProbeResult> probeServer(
        QString host, int port, ProbeScheduler::Token token, QStringList alpn, std::optional<QString> sni);
    static QCoro::Task<ProbeResult> probeServerCapped(ServerOutbound node, ProbeScheduler::Token token);

    // Read by tests.
    int generation() const { return generation_; }
    bool vpnInPath() const { return vpnInPath_; }
    bool isBackgrounded() const { return backgrounded_; }
    int probesInFlight() const { return inFlight_; }
    int stage() const { return stage_; }
    int hardFailures() const { return hardFailures_; }
    int softFailures() const { return softFailures_; }
    std::optional<std::int64_t> breakerUntilMs() const { return breakerUntilMs_; }
    const std::map<std::string, ProbeRecord>& records() const { return store_; }
    bool hasPendingRefresh() const { return refreshTimer_ != nullptr; }
    bool isRefreshRunning() const { return runningRefresh_.has_value(); }
    InitialCheck initialCheck() const { return initialCheck_; }
    const Collaborators& collaborators() const { return collaborators_; }

private:
    struct SweepRequest {
        QString reason;
        std::optional<QString> config;
        std::vector<ServerOutbound> nodes;
        std::optional<std::chrono::milliseconds> maxAge;
    };

    QCoro::Task<> refreshWith(SweepRequest request);
    QCoro::Task<> probeSweep(SweepRequest request);
    void scheduleProbe(const std::shared_ptr<NodeSelectionBinding>& binding, const ServerOutbound& node, bool priority,
        const ProbeScheduler::Batch& batch, int generation);
    void storeProbeResult(const std::shared_ptr<NodeSelectionBinding>& binding, const ServerOutbound& node,
        const std::optional<ProbeResult>& result, const ProbeScheduler::Batch& batch, int generation);
    void runProbeListeners();
    void cancelBatch();
    void dropRecentRecords();
    void applyWatchExpiry();
    void openBreaker();
    void loadBreaker();
    std::int64_t now() const { return wallMsSinceEpoch(*collaborators_.clock); }
    bool isLockedGroup(const std::string& tag) const;

    Collaborators collaborators_;

    QPointer<ApiProvider> api_;
    QPointer<SettingsProvider> settings_;
    QPointer<VmxProvider> vmx_;
    StatusQuery statusQuery_;

    std::shared_ptr<NodeSelectionBinding> binding_;
    QMetaObject::Connection tunnelConnection_;
    QMetaObject::Connection settingsConnection_;
    QMetaObject::Connection connectivityConnection_;
    std::unique_ptr<QObject> lifecycleWatch_;

    bool wasIdle_ = true;
    QString lastStatus_;
    bool statusSeen_ = false;
    InitialCheck initialCheck_ = InitialCheck::notMade;
    bool backgrounded_ = false;
    bool vpnInPath_ = false;
    std::optional<QSet<QString>> lastInterfaces_;
    int generation_ = 0;
    std::map<std::string, ProbeRecord> store_;
    ProbeScheduler::Batch batch_;
    int inFlight_ = 0;
    std::optional<Deferred<bool>> runningRefresh_;
    std::unique_ptr<ClockTimer> refreshTimer_;
    std::optional<QString> lastProbedConfig_;
    std::vector<std::pair<ProbeListenerId, std::function<void()>>> probeListeners_;
    ProbeListenerId nextListenerId_ = 1;
    std::optional<std::int64_t> downSinceMs_;

    // The reorder, the start watch and the breaker.
    int stage_ = 0;
    std::optional<std::int64_t> lastReorderAtMs_;
    bool reorderApplied_ = false;
    bool retryRefused_ = false;
    bool idleAtReorder_ = false;
    int reorderStage_ = 0;
    bool watching_ = false;
    std::int64_t watchStartedAtMs_ = 0;
    std::optional<std::int64_t> watchDownAtMs_;
    bool watchedReordered_ = false;
    int watchedStage_ = 0;
    bool sawStarting_ = false;
    std::optional<std::int64_t> lastFailedAtMs_;
    int hardFailures_ = 0;
    int softFailures_ = 0;
    std::optional<std::int64_t> breakerUntilMs_;
};

} // namespace quorval
