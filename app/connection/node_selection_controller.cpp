/*
 * Probes the servers of the stored configuration while the tunnel is idle and keeps the results
 * that the reorder before a start relies on. attach() hooks the controller to a binding, and
 * changes of settings, network, tunnel and application state lead to refresh(), which runs one
 * sweep at a time. A sweep schedules probes in the shared batch, and a result enters store_ if its
 * batch, generation and binding are still the current ones and the tunnel is idle. Tunnel changes
 * also feed the start watch behind the breaker. Coroutines can outlast the controller, so they
 * check a weak pointer after waiting.
 */
#include "connection/node_selection_controller.h"

#include "api/api_provider.h"
#include "connection/app_lifecycle_watch.h"
#include "connection/connection_logging.h"
#include "connection/vmx_provider.h"
#include "core/key_value_store.h"
#include "core/services/connectivity_service.h"
#include "core/settings_provider.h"
#include "core/tunnel_status.h"

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <set>

namespace quorval {

namespace {

std::unique_ptr<NodeSelectionController>& instanceSlot()
{
    static std::unique_ptr<NodeSelectionController> slot;
    return slot;
}

// The binding over the app's own providers.
class ProviderBinding final : public NodeSelectionBinding {
public:
    // The providers are held weakly and their signals are passed on as the binding's own. The
    // binding is the receiver, so these connections end with it.
    ProviderBinding(ApiProvider& api, SettingsProvider& settings, NodeSelectionController::StatusQuery statusQuery,
        VmxProvider& vmx)
        : api_(&api)
        , settings_(&settings)
        , vmx_(&vmx)
        , statusQuery_(std::move(statusQuery))
    {
        connect(&vmx, &VmxProvider::changed, this, &NodeSelectionBinding::tunnelChanged);
        connect(&settings, &SettingsProvider::changed, this, &NodeSelectionBinding::settingsChanged);
    }

    // A provider that went away reads as a tunnel that is not idle.
    QString status() const override { return vmx_ ? vmx_->status() : QString(); }
    bool isLoading() const override { return vmx_ && vmx_->isLoading(); }
    std::optional<QString> storedConfig() const override
    {
        return settings_ ? settings_->encodedConfig() : std::nullopt;
    }
    std::optional<QString> selectedZone() const override
    {
        return settings_ ? settings_->selectedZone() : std::nullopt;
    }
    QCoro::Task<> settingsReady() override
    {
        if (!settings_)
            co_return;
        // The future is kept in the coroutine's frame, so the wait does not depend on settings_
        // staying alive.
        QFuture<void> loaded = settings_->loaded();
        co_await loaded;
    }
    // Without an API provider no zone counts as blocked.
    bool isZoneBlocked(const QString& countryCode) const override { return api_ && api_->isZoneBlocked(countryCode); }
    QCoro::Task<QString> queryVmxStatus() override
    {
        if (!statusQuery_)
            co_return QString();
        auto ask = statusQuery_();
        QString answer = co_await std::move(ask);
        co_return answer;
    }

private:
    QPointer<ApiProvider> api_;
    QPointer<SettingsProvider> settings_;
    QPointer<VmxProvider> vmx_;
    NodeSelectionController::StatusQuery statusQuery_;
};

// An invalid tunnel counts as down just like a stopped one, so probing and reordering can run in
// that state too.
bool isDown(const QString& status)
{
    return isTunnelStatus(status, TunnelStatus::Stopped) || isTunnelStatus(status, TunnelStatus::Invalid);
}

// Unlike NetworkMonitor, this counts "other" as a possible VPN: a probe through an unknown
// interface might not measure the direct path.
bool isVpnLike(const QString& kind)
{
    return kind == QLatin1String("vpn") || kind == QLatin1String("other");
}

bool anyVpnLike(const QStringList& kinds)
{
    return std::any_of(kinds.begin(), kinds.end(), isVpnLike);
}

NodeSelectionController::Lifecycle lifecycleOf(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationSuspended:
        return NodeSelectionController::Lifecycle::paused;
    case Qt::ApplicationHidden:
        return NodeSelectionController::Lifecycle::hidden;
    case Qt::ApplicationInactive:
        return NodeSelectionController::Lifecycle::inactive;
    case Qt::ApplicationActive:
        break;
    }
    // Active leaves the switch and lands here, as would a value outside the enumeration.
    return NodeSelectionController::Lifecycle::resumed;
}

std::int64_t millis(std::chrono::milliseconds duration)
{
    return duration.count();
}

QString joinedAlpn(const ServerOutbound& node)
{
    QStringList names;
    for (const std::string& name : node.alpn)
        names.append(QString::fromStdString(name));
    return names.join(QLatin1Char(','));
}

// Waits for one scheduled probe and stores what it gave.
QCoro::Task<> awaitProbe(QPointer<NodeSelectionController> self, QCoro::Task<std::optional<ProbeResult>> wait,
    std::function<void(const std::optional<ProbeResult>&)> store)
{
    std::optional<ProbeResult> result;
    try {
        result = co_await std::move(wait);
    } catch (...) {
        // A probe that throws becomes an empty result, so store still runs and the count of probes
        // in flight still goes down.
        result.reset();
    }
    // store captures the raw controller pointer, so it may run just while the weak pointer is set.
    if (self)
        store(result);
}

// Starts the first sweep once the settings are loaded. The shared pointer keeps the binding alive
// during the wait, and the comparison after it drops the sweep if another binding has been
// attached meanwhile.
QCoro::Task<> openAfterSettings(QPointer<NodeSelectionController> self, std::shared_ptr<NodeSelectionBinding> binding)
{
    try {
        auto ready = binding->settingsReady();
        co_await std::move(ready);
    } catch (...) {
        // Settings that failed to load still let node selection start.
    }
    if (!self || self->binding() != binding.get())
        co_return;
    auto refresh = self->refresh(QStringLiteral("app-open"));
    co_await std::move(refresh);
}

} // namespace

// The identity under which probe results are kept: server "s1" on port 443 without SNI gives
// "s1|443|". A missing SNI equals an empty one, and nodes that differ just in tag share a record.
std::string serverKeyOf(const ServerOutbound& node)
{
    return node.server + "|" + std::to_string(node.serverPort) + "|" + node.sni.value_or(std::string());
}

std::optional<std::int64_t> loadNodeSelectionBreaker(const KeyValueStore* store)
{
    if (!store)
        return std::nullopt;
    const StoreRead<std::int64_t> read = store->getInt(QString::fromLatin1(kNodeSelectionBreakerKey));
    return read.hasValue() ? std::optional<std::int64_t>(read.value()) : std::nullopt;
}

// An empty deadline removes the stored key, so the next load finds no breaker.
void saveNodeSelectionBreaker(KeyValueStore* store, std::optional<std::int64_t> untilMs)
{
    if (!store)
        return;
    const QString key = QString::fromLatin1(kNodeSelectionBreakerKey);
    if (untilMs)
        store->setInt(key, *untilMs);
    else
        store->remove(key);
}

NodeSelectionController& NodeSelectionController::instance()
{
    auto& slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<NodeSelectionController>();
    return *slot;
}

void NodeSelectionController::resetInstanceForTesting()
{
    // Runs the destructor, so references obtained from instance() dangle afterwards; the next
    // instance() call builds a new controller.
    instanceSlot().reset();
}

NodeSelectionController::NodeSelectionController()
    : NodeSelectionController(Collaborators {})
{
}

// Fills in just the collaborators the caller left empty. The clock comes first because the default
// probe captures it.
NodeSelectionController::NodeSelectionController(Collaborators collaborators)
    : collaborators_(std::move(collaborators))
{
    if (!collaborators_.clock)
        collaborators_.clock = Clock::system();
    if (!collaborators_.scheduler)
        collaborators_.scheduler = &ProbeScheduler::instance();
    if (!collaborators_.probe) {
        // Captures the clock rather than the controller, so a probe that is still running does not
        // need the controller alive.
        collaborators_.probe = [clock = collaborators_.clock](ServerOutbound node, ProbeScheduler::Token token) {
            return NetworkProbe::probeServerCapped(std::move(node), std::move(token), clock);
        };
    }
    if (!collaborators_.connectivity)
        collaborators_.connectivity = [] { return ConnectivityService::instance().checkConnectivity(); };
    if (!collaborators_.subscribeConnectivity) {
        collaborators_.subscribeConnectivity = [](QObject* context, ConnectivityListener listener) {
            ConnectivityService& connectivity = ConnectivityService::instance();
            // The context object bounds the connection: Qt drops it when the context is destroyed.
            return QObject::connect(
                &connectivity, &ConnectivityService::connectivityChanged, context, std::move(listener));
        };
    }
    if (!collaborators_.loadBreaker)
        collaborators_.loadBreaker = [] { return loadNodeSelectionBreaker(KeyValueStore::shared().store); };
    if (!collaborators_.saveBreaker) {
        collaborators_.saveBreaker = [](std::optional<std::int64_t> untilMs) {
            saveNodeSelectionBreaker(KeyValueStore::shared().store, untilMs);
        };
    }
}

// Another controller may have registered itself since, so the reorderer is cleared just when it is
// still this one.
NodeSelectionController::~NodeSelectionController()
{
    detach();
    if (configReorderer() == this)
        setConfigReorderer(nullptr);
}

void NodeSelectionController::bind(
    ApiProvider& api, SettingsProvider& settings, StatusQuery statusQuery, VmxProvider& vmx)
{
    api_ = &api;
    settings_ = &settings;
    vmx_ = &vmx;
    // Copied here because the next statement moves the query into the binding.
    statusQuery_ = statusQuery;
    attach(std::make_shared<ProviderBinding>(api, settings, std::move(statusQuery), vmx));
}

// Replaces any earlier binding; a null one just detaches. The idle state and status are read
// before the signals are connected, so the first signal is compared with a real baseline. Stored
// results, the generation, the stage and vpnInPath_ carry over from the earlier attachment.
void NodeSelectionController::attach(std::shared_ptr<NodeSelectionBinding> binding)
{
    detach();
    if (!binding)
        return;
    binding_ = binding;
    wasIdle_ = isTunnelIdle(*binding);
    downSinceMs_.reset();
    lastStatus_ = binding->status();
    statusSeen_ = false;
    initialCheck_ = InitialCheck::notMade;
    backgrounded_ = false;
    lastInterfaces_.reset();

    tunnelConnection_ = connect(
        binding.get(), &NodeSelectionBinding::tunnelChanged, this, &NodeSelectionController::onTunnelStatusChanged);
    settingsConnection_ = connect(
        binding.get(), &NodeSelectionBinding::settingsChanged, this, &NodeSelectionController::onSettingsChanged);
    // If subscribing fails, sweeps still ask for the connectivity themselves; just the reactions
    // to changes are lost.
    try {
        connectivityConnection_ = collaborators_.subscribeConnectivity(
            this, [this](const QStringList& kinds) { onConnectivityChanged(kinds); });
    } catch (...) {
        connectivityConnection_ = {};
    }
    lifecycleWatch_ = std::make_unique<AppLifecycleWatch>(
        [this](Qt::ApplicationState state) { didChangeAppLifecycleState(lifecycleOf(state)); });
    setConfigReorderer(this);

    try {
        loadBreaker();
    } catch (...) {
        // An unreadable deadline leaves the breaker closed.
    }
    // The coroutine runs on after its handle is dropped. It starts last, so the first sweep finds
    // the binding, the connections and the breaker deadline in place.
    [[maybe_unused]] auto opening = openAfterSettings(QPointer<NodeSelectionController>(this), binding);
}

void NodeSelectionController::detach()
{
    disconnect(tunnelConnection_);
    disconnect(settingsConnection_);
    disconnect(connectivityConnection_);
    tunnelConnection_ = {};
    settingsConnection_ = {};
    connectivityConnection_ = {};
    // Sweeps and probes in progress compare their own binding with this one, so clearing it makes
    // them stop or discard their result.
    binding_.reset();
    lifecycleWatch_.reset();
    refreshTimer_.reset();
    cancelBatch();
}

// Down and loading together mean a start or a load is under way, so that state is not idle.
bool NodeSelectionController::isTunnelIdle(const NodeSelectionBinding& binding)
{
    return isDown(binding.status()) && !binding.isLoading();
}

// Picks the results planReorder() may use: those of the current generation, at most kFreshFor old.
// Older records stay in store_ but do not count.
std::map<std::string, ProbeOutcome> NodeSelectionController::freshProbeResults() const
{
    std::map<std::string, ProbeOutcome> fresh;
    const std::int64_t oldest = now() - millis(kFreshFor);
    for (const auto& [key, record] : store_) {
        if (record.generation == generation_ && record.probedAtMs >= oldest)
            fresh.emplace(key, record.outcome);
    }
    return fresh;
}

QCoro::Task<> NodeSelectionController::refresh(QString reason, std::optional<std::chrono::milliseconds> maxAge)
{
    return refreshWith({std::move(reason), std::nullopt, {}, maxAge});
}

namespace {

QCoro::Task<> runSweep(
    QPointer<NodeSelectionController> self, QCoro::Task<> sweep, Deferred<bool> done, std::function<void()> forget)
{
    try {
        co_await std::move(sweep);
    } catch (...) {
        // A sweep that failed just ends.
    }
    // The sweep is forgotten before done is resolved, so a caller resumed by it that refreshes
    // again starts a new sweep instead of joining the finished one. done is resolved after a
    // failure too; otherwise the callers would wait forever.
    if (self)
        forget();
    done.resolve(true);
}

} // namespace

QCoro::Task<> NodeSelectionController::refreshWith(SweepRequest request)
{
    // A request that arrives during a sweep just waits for that sweep; its own configuration,
    // nodes and age limit are not used.
    if (runningRefresh_) {
        // Copied, because runningRefresh_ is cleared while this caller waits.
        const Deferred<bool> running = *runningRefresh_;
        co_await running;
        co_return;
    }
    Deferred<bool> done;
    // Set before the sweep starts. A sweep that returns without suspending calls forget at once,
    // and an assignment after that would register a finished sweep for good.
    runningRefresh_ = done;
    const QPointer<NodeSelectionController> self(this);
    [[maybe_unused]] auto sweeping = runSweep(self, probeSweep(std::move(request)), done, [this, done] {
        // Clears the slot just if it still belongs to this sweep, not to a later one.
        if (runningRefresh_ && runningRefresh_->isSameAs(done))
            runningRefresh_.reset();
    });
    co_await done;
}

void NodeSelectionController::scheduleRefresh(QString reason)
{
    // Assigning a new timer replaces the pending one, so a burst of triggers ends in one sweep,
    // named after the last of them.
    refreshTimer_ = collaborators_.clock->callAfter(kRefreshDelay, [this, reason] {
        // Moving the timer out keeps it alive until the callback ends and leaves the member free
        // for a new schedule.
        auto fired = std::move(refreshTimer_);
        [[maybe_unused]] auto refreshing = refresh(reason);
    });
}

// Returns once the probes are scheduled, not once they are answered; their results arrive through
// storeProbeResult(). Each wait is followed by a new check of the conditions, since the tunnel,
// the binding or the network may have changed meanwhile.
QCoro::Task<> NodeSelectionController::probeSweep(SweepRequest request)
{
    const QPointer<NodeSelectionController> self(this);
    const std::shared_ptr<NodeSelectionBinding> binding = binding_;
    if (!binding || isBreakerOpen() || !isTunnelIdle(*binding) || backgrounded_)
        co_return;

    // Until the binding has signalled a status, its idle state is not relied on alone: the host is
    // asked once per attachment. A failed question may be repeated, an answer is kept, and a sweep
    // that arrives while the question is open gives up.
    if (!statusSeen_) {
        if (initialCheck_ == InitialCheck::notMade) {
            initialCheck_ = InitialCheck::running;
            QString answer;
            try {
                auto ask = binding->queryVmxStatus();
                answer = co_await std::move(ask);
            } catch (...) {
                // No answer: the next sweep asks again.
                if (self)
                    initialCheck_ = InitialCheck::notMade;
                co_return;
            }
            if (!self)
                co_return;
            const bool down = isDown(answer);
            initialCheck_ = down ? InitialCheck::answeredDown : InitialCheck::answeredNotDown;
            // A status signalled during the wait also lets the sweep go on, even if the answer
            // said the tunnel was not down, provided the binding is idle now.
            if (binding_ != binding || !isTunnelIdle(*binding) || !(down || statusSeen_))
                co_return;
        } else if (initialCheck_ != InitialCheck::answeredDown) {
            co_return;
        }
    }

    const QString text = request.config ? *request.config : binding->storedConfig().value_or(QString());
    if (text.isEmpty())
        co_return;
    const std::optional<OutboundGraph> graph = parseEncodedOutboundGraph(text);
    if (!graph || graph->servers().empty())
        co_return;
    // Remembers just the stored text, which onSettingsChanged() compares against; a configuration
    // handed in for a connect must not replace it.
    if (!request.config)
        lastProbedConfig_ = text;

    // Taken before the wait: if the interfaces change meanwhile, the numbers differ and the sweep
    // stops below.
    const int generation = generation_;
    std::optional<QStringList> kinds;
    try {
        auto ask = collaborators_.connectivity();
        kinds = co_await std::move(ask);
    } catch (...) {
        co_return;
    }
    // self comes first, because the checks after it read members. With a possible VPN in the path
    // the probes would measure that route instead of the direct one.
    if (!self || !kinds || anyVpnLike(*kinds))
        co_return;
    if (binding_ != binding || !isTunnelIdle(*binding) || backgrounded_ || vpnInPath_ || generation_ != generation)
        co_return;

    // Sweeps share a batch until cancelBatch() takes it away; the next sweep then creates a new
    // one.
    if (!batch_)
        batch_ = std::make_shared<ProbeBatch>();
    const ProbeScheduler::Batch batch = batch_;

    std::vector<std::pair<ServerOutbound, bool>> candidates;
    std::set<std::string> keys;
    // The first mention of a key decides its priority. Requested nodes and those behind the entry
    // group are added before the whole graph, so a node found in both is probed once, with
    // priority.
    const auto add = [&](const ServerOutbound& node, bool priority) {
        if (keys.insert(serverKeyOf(node)).second)
            candidates.emplace_back(node, priority);
    };
    for (const ServerOutbound& node : request.nodes)
        add(node, true);
    const std::optional<QString> zone = binding->selectedZone();
    const std::string entry = zone && !zone->isEmpty() ? zone->toStdString() : std::string("auto");
    for (const ServerOutbound& node : collectReachableServers(*graph, entry))
        add(node, true);
    for (const ServerOutbound& node : graph->servers())
        add(node, false);

    const std::int64_t maxAge = millis(request.maxAge.value_or(kSweepMaxAge));
    const std::int64_t at = now();
    int scheduled = 0;
    for (const auto& [node, priority] : candidates) {
        const auto found = store_.find(serverKeyOf(node));
        // Failed results count as recent too, so a dead node is not probed again at once. With a
        // limit of 60000 ms a record aged 59999 ms is skipped and one aged 60000 ms is probed
        // again.
        if (found != store_.end() && found->second.generation == generation_ && at - found->second.probedAtMs < maxAge)
            continue;
        scheduleProbe(binding, node, priority, batch, generation);
        ++scheduled;
    }
    if (scheduled > 0) {
        qCDebug(lcNodeSelectionStep).noquote() << QStringLiteral("NodeSelection: probing %1/%2 nodes (%3)")
                                                      .arg(scheduled)
                                                      .arg(candidates.size())
                                                      .arg(request.reason);
    }
}

void NodeSelectionController::scheduleProbe(const std::shared_ptr<NodeSelectionBinding>& binding,
    const ServerOutbound& node, bool priority, const ProbeScheduler::Batch& batch, int generation)
{
    // Raised before scheduling and lowered in the callback below, which runs for empty results as
    // well. probeBeforeConnect() relies on this count to see that nothing more will come.
    ++inFlight_;
    // Adds the ALPN names to the server key, so probes of one server with different ALPN lists get
    // different keys.
    const QString key = QStringLiteral("node|") + QString::fromStdString(serverKeyOf(node)) + QLatin1Char('|')
        + joinedAlpn(node) + QStringLiteral("|true");
    // Holds copies of the probe function and the node, and no pointer to the controller.
    ProbeScheduler::Run<ProbeResult> run
        = [probe = collaborators_.probe, node](ProbeScheduler::Token token) { return probe(node, std::move(token)); };
    auto wait = collaborators_.scheduler->schedule<ProbeResult>(batch, key, priority, std::move(run));
    [[maybe_unused]] auto storing = awaitProbe(QPointer<NodeSelectionController>(this), std::move(wait),
        [this, binding, node, batch, generation](const std::optional<ProbeResult>& result) {
            // Lowered first, so the count is already right when storeProbeResult() runs the
            // listeners.
            --inFlight_;
            storeProbeResult(binding, node, result, batch, generation);
        });
}

// An empty, aborted or outdated result is not stored, but the listeners run regardless, since a
// waiting connect has to look at the situation again.
void NodeSelectionController::storeProbeResult(const std::shared_ptr<NodeSelectionBinding>& binding,
    const ServerOutbound& node, const std::optional<ProbeResult>& result, const ProbeScheduler::Batch& batch,
    int generation)
{
    if (result && !result->isAborted()) {
        // A result measured before a cancel, an interface change, a new binding or a tunnel start
        // describes a path that may no longer be in use.
        const bool current = !batch->isCancelled() && generation == generation_ && binding == binding_ && binding_
            && isTunnelIdle(*binding_);
        if (current) {
            ProbeOutcome outcome;
            // A latency alone is not enough: a node whose TLS result is false keeps the default
            // outcome.
            if (result->latencyMs && result->tlsOk != false) {
                outcome.reachable = true;
                outcome.latencyMs = result->latencyMs;
            }
            store_[serverKeyOf(node)] = ProbeRecord {outcome, now(), generation};
        }
    }
    runProbeListeners();
}

void NodeSelectionController::runProbeListeners()
{
    // Iterates over a copy, because a listener may add or remove entries. One removed during the
    // round is therefore still called in it.
    const auto listeners = probeListeners_;
    for (const auto& [id, listener] : listeners) {
        try {
            listener();
        } catch (...) {
            // One listener's failure does not stop the others.
        }
    }
}

NodeSelectionController::ProbeListenerId NodeSelectionController::addProbeListener(std::function<void()> listener)
{
    const ProbeListenerId id = nextListenerId_++;
    probeListeners_.emplace_back(id, std::move(listener));
    return id;
}

void NodeSelectionController::removeProbeListener(ProbeListenerId id)
{
    std::erase_if(probeListeners_, [id](const auto& entry) { return entry.first == id; });
}

// Holds a connect back until enough nodes answered, all are known, the sweep ended with nothing in
// flight, or kPreStartWait ran out. With five candidates three reachable ones suffice; with two,
// both must answer or be known as failed.
QCoro::Task<> NodeSelectionController::probeBeforeConnect(QString encodedConfig, std::vector<ServerOutbound> candidates)
{
    if (candidates.empty())
        co_return;
    const QPointer<NodeSelectionController> self(this);
    const std::size_t wanted = std::min<std::size_t>(3, candidates.size());
    std::vector<std::string> keys;
    keys.reserve(candidates.size());
    // Candidates with equal keys stay in the list twice. The listener also counts per entry, so
    // known can still reach keys.size().
    for (const ServerOutbound& node : candidates)
        keys.push_back(serverKeyOf(node));

    Deferred<bool> over;
    std::unique_ptr<ClockTimer> timer
        = collaborators_.clock->callAfter(kPreStartWait, [over]() { over.resolve(true); });
    // Registered before the sweep starts, so a probe that finishes early is not missed.
    const ProbeListenerId listener = addProbeListener([this, over, keys, wanted]() {
        if (over.isSettled())
            return;
        const auto fresh = freshProbeResults();
        std::size_t reachable = 0;
        std::size_t known = 0;
        for (const std::string& key : keys) {
            const auto found = fresh.find(key);
            if (found == fresh.end())
                continue;
            ++known;
            if (found->second.reachable)
                ++reachable;
        }
        if (reachable >= wanted || known == keys.size())
            over.resolve(true);
    });

    // If a sweep is already running this joins it, and the candidates then get no priority of
    // their own.
    auto refreshing = refreshWith({QStringLiteral("connect"), encodedConfig, candidates, std::nullopt});
    // Covers the case where no listener call will come, such as a refused sweep or records that
    // are all recent; without it the connect would wait for the timer. The lambda captures
    // nothing, because the closure is gone before the coroutine resumes; its parameters live in
    // the frame.
    [[maybe_unused]] auto following
        = [](QPointer<NodeSelectionController> self, QCoro::Task<> refreshing, Deferred<bool> over) -> QCoro::Task<> {
        try {
            co_await std::move(refreshing);
        } catch (...) {
            over.resolve(true);
            co_return;
        }
        if (!self || self->probesInFlight() == 0)
            over.resolve(true);
    }(self, std::move(refreshing), over);

    co_await over;
    timer.reset();
    // The listener holds the raw controller pointer and the state of this wait, so it must not
    // stay registered.
    if (self)
        removeProbeListener(listener);
}

void NodeSelectionController::cancelBatch()
{
    // batch_ is emptied before the cancel, so anything that reacts to it already finds no current
    // batch.
    if (const ProbeScheduler::Batch batch = std::exchange(batch_, nullptr))
        batch->cancel();
}

// Removes results from the last kRecentWindow, which may already have been measured over the path
// that is just changing. Older ones stay.
void NodeSelectionController::dropRecentRecords()
{
    const std::int64_t since = now() - millis(kRecentWindow);
    std::erase_if(store_, [since](const auto& entry) { return entry.second.probedAtMs > since; });
}

// Handles two separate changes: a possible VPN appearing or leaving, and a different set of
// ordinary interfaces. Going from wifi to wifi plus vpn is just the first; from wifi to ethernet
// just the second.
void NodeSelectionController::onConnectivityChanged(const QStringList& kinds)
{
    const bool vpn = anyVpnLike(kinds);
    if (vpn != vpnInPath_) {
        vpnInPath_ = vpn;
        if (binding_ && isTunnelIdle(*binding_)) {
            if (vpn) {
                cancelBatch();
                dropRecentRecords();
            } else {
                scheduleRefresh(QStringLiteral("vpn-gone"));
            }
        }
    }

    QSet<QString> interfaces;
    for (const QString& kind : kinds) {
        if (!isVpnLike(kind))
            interfaces.insert(kind);
    }
    const std::optional<QSet<QString>> before = std::exchange(lastInterfaces_, std::move(interfaces));
    // The first report after attaching sets the baseline and is not a change.
    if (!before || *before == *lastInterfaces_)
        return;
    // The new number also outdates sweeps that are waiting and probes still on their way, which
    // clearing store_ alone would not reach.
    ++generation_;
    store_.clear();
    cancelBatch();
    // Takes the place of a timer that the VPN branch may have set above, so both changes lead to
    // one sweep.
    scheduleRefresh(QStringLiteral("network-changed"));
}

void NodeSelectionController::onSettingsChanged()
{
    if (!binding_)
        return;
    const std::optional<QString> stored = binding_->storedConfig();
    // Settings signal for other values too; just a stored configuration that differs from the last
    // one probed starts a sweep.
    if (stored && !stored->isEmpty() && stored != lastProbedConfig_) [[maybe_unused]]
        auto refreshing = refresh(QStringLiteral("config-changed"));
}

// Compares the new state with the last one and acts on the edges. Stopped, then stopped and
// loading, then starting, then stopped gives a watch, a noted start and one hard failure, if a
// reorder came shortly before. The order matters: the watch must exist before the starting and
// started steps, and wasIdle_ is updated last.
void NodeSelectionController::onTunnelStatusChanged()
{
    if (!binding_)
        return;
    const QString status = binding_->status();
    const bool loading = binding_->isLoading();
    const bool down = isDown(status);
    const bool idle = down && !loading;
    statusSeen_ = true;
    // Has to be computed before lastStatus_ is overwritten below.
    const bool changed = status != lastStatus_;
    lastStatus_ = status;

    if (wasIdle_ && !idle) {
        cancelBatch();
        refreshTimer_.reset();
        // Loading while still down is a start being requested, which opens the watch. Any other
        // way out of idle means the tunnel was already moving, so the latest probes may have gone
        // through it.
        if (down && loading) {
            beginStartWatch();
        } else {
            dropRecentRecords();
            applyWatchExpiry();
        }
        // Cleared after applyWatchExpiry() has read it.
        watchDownAtMs_.reset();
    }

    if (isTunnelStatus(status, TunnelStatus::Starting))
        noteStarting();
    if (isTunnelStatus(status, TunnelStatus::Started))
        recordStarted();

    if (!wasIdle_ && idle) {
        downSinceMs_ = now();
        // A changed status means the tunnel itself fell back, which is a failure if the start is
        // still watched; after a normal run recordStarted() has already ended the watch. An
        // unchanged status means just the loading ended, so the watch stays open.
        if (changed)
            recordFailedStart();
        else
            noteWatchDown();
        scheduleRefresh(QStringLiteral("tunnel-down"));
    }
    wasIdle_ = idle;
}

// Sweeps and probes stop in the background. The return starts a sweep with its own age limit,
// kResumeMaxAge, but just after a real trip to the background; losing the focus alone does
// nothing.
void NodeSelectionController::didChangeAppLifecycleState(Lifecycle state)
{
    switch (state) {
    case Lifecycle::hidden:
    case Lifecycle::paused:
        backgrounded_ = true;
        cancelBatch();
        refreshTimer_.reset();
        break;
    case Lifecycle::resumed:
        if (backgrounded_) {
            backgrounded_ = false;
            [[maybe_unused]] auto refreshing = refresh(QStringLiteral("app-resumed"), kResumeMaxAge);
        }
        break;
    case Lifecycle::inactive:
    case Lifecycle::detached:
        break;
    }
}

// Goes straight to the network probe, past the scheduler and store_, so the result has no effect
// on a later reorder.
QCoro::Task<ProbeResult> NodeSelectionController::probeServer(
    QString host, int port, ProbeScheduler::Token token, QStringList alpn, std::optional<QString> sni)
{
    return NetworkProbe::probeServer(std::move(host), port, std::move(token), std::move(alpn), std::move(sni));
}

QCoro::Task<ProbeResult> NodeSelectionController::probeServerCapped(ServerOutbound node, ProbeScheduler::Token token)
{
    return NetworkProbe::probeServerCapped(std::move(node), std::move(token));
}

} // namespace quorval
