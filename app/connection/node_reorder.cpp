// Node selection's reorder before a start, the watch over the start that
// follows, and the circuit breaker that turns node selection off after
// reordered starts kept failing.

#include "connection/node_selection_controller.h"

#include "connection/connection_logging.h"
#include "core/config_text.h"

#include <QDateTime>

#include <algorithm>
#include <set>
#include <tuple>

namespace quorval {

namespace {

// The range of dates the breaker's stored milliseconds may name.
constexpr std::int64_t kLatestDateMs = 8'640'000'000'000'000;
// Stands in for a latency that was not measured. At 1073741824 it still fits an int and sorts
// behind a realistic latency, so such a node ranks last among the reachable ones.
constexpr int kMissingLatency = 1 << 30;

ReorderPlan refusedPlan(const char* reason, int stage)
{
    ReorderPlan plan;
    plan.ok = false;
    plan.reason = reason;
    plan.stage = stage;
    return plan;
}

// Compares against plain ASCII ranges, so the answer does not depend on the locale: "us" passes,
// "auto" and "u1" do not.
bool isTwoAsciiLetters(const std::string& tag)
{
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return tag.size() == 2 && letter(tag[0]) && letter(tag[1]);
}

std::int64_t millis(std::chrono::milliseconds duration)
{
    return duration.count();
}

} // namespace

QString ReorderOutcome::text() const
{
    // The first call fills %1 and %2 together; each later one fills the lowest marker left, so
    // these calls must keep the order stage, promoted, failedLast, nodes.
    return QStringLiteral("reordered=%1 reason=%2 stage=%3 promoted=%4 failed-last=%5 nodes=%6")
        .arg(reordered ? QStringLiteral("true") : QStringLiteral("false"), reason)
        .arg(stage)
        .arg(promoted)
        .arg(failedLast)
        .arg(nodes);
}

void logReorderOutcome(bool reordered, const QString& reason, int stage, int nodes, int promoted, int failedLast)
{
    // The struct takes nodes last while this function takes it fourth. All of these are plain
    // ints, so a swap would compile unnoticed.
    const ReorderOutcome outcome {reordered, reason, stage, promoted, failedLast, nodes};
    qCDebug(lcNodeSelectionStep).noquote() << QStringLiteral("NodeSelection: connect: ") + outcome.text();
}

QCoro::Task<QString> NodeSelectionController::reorderSafely(QString text, std::optional<QString> entryTag)
{
    try {
        // Passes a copy of the text, because the original is still needed for the fallback below
        // once the reorder has thrown.
        auto reorder = reorderConfig(text, std::move(entryTag));
        QString reordered = co_await std::move(reorder);
        co_return reordered;
    } catch (...) {
        // A configuration the reorder cannot read goes to the host as given.
    }
    logReorderOutcome(false, QStringLiteral("error"), 0, 0);
    co_return text;
}

QCoro::Task<QString> NodeSelectionController::reorderConfig(QString text, std::optional<QString> entryTag)
{
    if (!binding_ || isBreakerOpen()) {
        logReorderOutcome(
            false, isBreakerOpen() ? QStringLiteral("breaker-open") : QStringLiteral("not-attached"), 0, 0);
        co_return text;
    }
    DecodedConfig decoded = decodeConfigText(text);
    if (!decoded || !decoded.config->is_object()) {
        logReorderOutcome(false, QStringLiteral("unparseable"), 0, 0);
        co_return text;
    }
    // Throws for a configuration of the wrong shape; reorderSafely reports it.
    const std::optional<OutboundGraph> graph = parseOutboundGraph(*decoded.config);
    if (!graph || graph->servers().empty()) {
        logReorderOutcome(false, QStringLiteral("no-nodes"), 0, 0);
        co_return text;
    }
    const int nodes = static_cast<int>(graph->servers().size());

    const int stage = currentStage();
    // Noted before the refusals below, so a start that gets its text back unchanged is watched
    // too, and its success counts in recordStarted(). The returns above leave the previous
    // decision alone.
    lastReorderAtMs_ = now();
    reorderApplied_ = false;
    retryRefused_ = false;
    idleAtReorder_ = isTunnelIdle();
    reorderStage_ = stage;

    // One failed reordered start makes the next attempt within kRetryHold run on the given order.
    // retryRefused_ tells beginStartWatch() to clear the mark then, so the attempt after that may
    // reorder again.
    if (lastFailedAtMs_) {
        if (now() - *lastFailedAtMs_ <= millis(kRetryHold)) {
            retryRefused_ = true;
            logReorderOutcome(false, QStringLiteral("retry-after-failed-start"), stage, nodes);
            co_return text;
        }
        lastFailedAtMs_.reset();
    }
    if (vpnInPath_ && isTunnelIdle()) {
        logReorderOutcome(false, QStringLiteral("vpn-in-path"), stage, nodes);
        co_return text;
    }

    const std::string entry = entryTag && !entryTag->isEmpty() ? entryTag->toStdString() : std::string("auto");
    const QPointer<NodeSelectionController> self(this);
    // The predicate goes through the weak pointer because it outlives the suspension below; once
    // the controller is gone it answers false instead of touching freed memory.
    const GroupSkip locked = [self](const std::string& tag) { return self && self->isLockedGroup(tag); };
    ReorderPlan plan = planReorder(entry, locked, stage, *graph, freshProbeResults());
    // Probing can help where no fresh result shows a reachable node, and probeSweep() refuses to
    // run unless the tunnel is idle. The controller may be destroyed during the wait, so self is
    // tested before members are used again.
    if (!plan.ok && plan.reason == "nothing-reachable" && isTunnelIdle()) {
        auto probing = probeBeforeConnect(text, collectReachableServers(*graph, entry, locked));
        co_await std::move(probing);
        if (!self) {
            logReorderOutcome(false, QStringLiteral("not-attached"), stage, nodes);
            co_return text;
        }
        // The stage stays the one read before the wait; what changes is the set of fresh results.
        plan = planReorder(entry, locked, stage, *graph, freshProbeResults());
    }
    if (!plan.ok) {
        logReorderOutcome(false, QString::fromStdString(plan.reason), stage, nodes);
        co_return text;
    }

    AppliedReorder applied = applyReorder(*decoded.config, plan);
    if (applied.kind() == AppliedReorder::Kind::refused) {
        logReorderOutcome(false, QStringLiteral("filter-declined"), stage, nodes);
        co_return text;
    }
    if (applied.kind() == AppliedReorder::Kind::unchanged) {
        logReorderOutcome(false, QStringLiteral("order-unchanged"), stage, nodes);
        co_return text;
    }
    // Set once the text really differs. beginStartWatch() copies it, so a start on an unchanged
    // order is not counted as a failure of the reorder.
    reorderApplied_ = true;
    logReorderOutcome(true, QStringLiteral("ok"), stage, nodes, static_cast<int>(plan.promoted.size()),
        static_cast<int>(plan.failedLast.size()));
    co_return encodeConfigText(applied.config());
}

bool NodeSelectionController::isLockedGroup(const std::string& tag) const
{
    if (!binding_ || !isTwoAsciiLetters(tag))
        return false;
    // Zones are asked for in upper case, so a group tagged "us" is locked when "US" is blocked.
    return binding_->isZoneBlocked(QString::fromStdString(tag).toUpper());
}

// Works from its arguments alone: it collects the servers the entry group leads to, ranks them by
// fresh results, promotes the first few and lists the failed ones. A refusal carries the reason
// that reorderConfig() logs or acts on.
ReorderPlan NodeSelectionController::planReorder(const std::string& entryTag, const GroupSkip& isLocked, int stage,
    const OutboundGraph& graph, const std::map<std::string, ProbeOutcome>& fresh)
{
    if (!graph.group(entryTag))
        return refusedPlan("entry-not-a-group", stage);
    // Each group is asked about once; the same answers then steer the traversal and travel with
    // the plan.
    std::set<std::string> lockedGroups;
    for (const OutboundGroup& group : graph.groups()) {
        if (isLocked && isLocked(group.tag))
            lockedGroups.insert(group.tag);
    }
    if (lockedGroups.contains(entryTag))
        return refusedPlan("entry-locked", stage);
    std::vector<ServerOutbound> candidates = collectReachableServers(
        graph, entryTag, [&lockedGroups](const std::string& tag) { return lockedGroups.contains(tag); });
    if (candidates.empty())
        return refusedPlan("no-candidates", stage);

    // Ranks reachable nodes by latency, then nodes without a fresh result, then failed ones; the
    // index settles ties. With A at 80 ms, B at 40 ms, C not probed and D failed, the keys start
    // (0,40), (0,80), (1,0), (2,0), giving B, A, C, D.
    const auto rankOf = [&fresh](const ServerOutbound& node) {
        const auto found = fresh.find(serverKeyOf(node));
        if (found == fresh.end())
            return std::make_tuple(1, 0, node.index);
        if (!found->second.reachable)
            return std::make_tuple(2, 0, node.index);
        return std::make_tuple(0, found->second.latencyMs.value_or(kMissingLatency), node.index);
    };
    std::sort(candidates.begin(), candidates.end(),
        [&rankOf](const ServerOutbound& a, const ServerOutbound& b) { return rankOf(a) < rankOf(b); });
    std::vector<std::string> reachable;
    for (const ServerOutbound& node : candidates) {
        if (std::get<0>(rankOf(node)) == 0)
            reachable.push_back(node.tag);
    }
    if (reachable.empty())
        return refusedPlan("nothing-reachable", stage);

    // Stage 0 promotes up to three nodes, stage 1 up to six, later stages none, which leaves just
    // the failed nodes to move. With four reachable nodes at stage 1, min(6, 4) keeps the iterator
    // inside the list.
    const std::size_t promote = stage <= 0 ? 3 : stage == 1 ? 6 : 0;
    ReorderPlan plan;
    plan.promoted.assign(reachable.begin(), reachable.begin() + std::min(promote, reachable.size()));
    // Covers the whole graph, not just the candidates, so a failed server outside the entry group
    // is listed too. A server without a fresh result is not treated as failed.
    for (const ServerOutbound& server : graph.servers()) {
        const auto found = fresh.find(serverKeyOf(server));
        if (found != fresh.end() && !found->second.reachable)
            plan.failedLast.insert(server.tag);
    }
    if (plan.promoted.empty() && plan.failedLast.empty())
        return refusedPlan("nothing-to-reorder", stage);
    plan.ok = true;
    plan.reason = "ok";
    plan.stage = stage;
    plan.lockedGroups = std::move(lockedGroups);
    return plan;
}

// Reading the stage can change it: after kStageReset of idle downtime it returns to 0. Clearing
// downSinceMs_ makes that happen once per downtime.
int NodeSelectionController::currentStage()
{
    if (isTunnelIdle() && downSinceMs_ && now() - *downSinceMs_ >= millis(kStageReset)) {
        stage_ = 0;
        downSinceMs_.reset();
    }
    return stage_;
}

void NodeSelectionController::beginStartWatch()
{
    // Takes the decision out, so one reorder is matched with one start at most. A decision older
    // than kWatchWindow is discarded.
    const std::optional<std::int64_t> decidedAt = std::exchange(lastReorderAtMs_, std::nullopt);
    if (!decidedAt || now() - *decidedAt > millis(kWatchWindow))
        return;
    watching_ = true;
    watchDownAtMs_.reset();
    watchStartedAtMs_ = now();
    // Copied because another reorder may overwrite the originals while this start is still being
    // watched.
    watchedReordered_ = reorderApplied_;
    watchedStage_ = reorderStage_;
    sawStarting_ = false;
    if (retryRefused_)
        lastFailedAtMs_.reset();
}

bool NodeSelectionController::isWatching()
{
    // A watch that has not seen the tunnel starting within kWatchWindow ends here. Once it has,
    // this limit no longer applies.
    if (watching_ && !sawStarting_ && now() - watchStartedAtMs_ > millis(kWatchWindow))
        watching_ = false;
    return watching_;
}

void NodeSelectionController::noteStarting()
{
    if (isWatching())
        sawStarting_ = true;
}

void NodeSelectionController::noteWatchDown()
{
    if (isWatching())
        watchDownAtMs_ = now();
}

// Ends a watch whose tunnel went back to idle more than kRecentWindow ago; a later rise is then
// not credited to that reorder.
void NodeSelectionController::applyWatchExpiry()
{
    if (watching_ && watchDownAtMs_ && now() - *watchDownAtMs_ > millis(kRecentWindow))
        watching_ = false;
}

void NodeSelectionController::recordStarted()
{
    if (!isWatching())
        return;
    watching_ = false;
    if (watchedReordered_) {
        // A reordered start that came up moves one stage on, without going back or past kMaxStage:
        // from stage 0 to 1, so the next plan may promote six nodes instead of three.
        stage_ = std::min(kMaxStage, std::max(stage_, watchedStage_ + 1));
        hardFailures_ = 0;
        softFailures_ = 0;
    } else {
        stage_ = kMaxStage;
    }
}

void NodeSelectionController::recordFailedStart()
{
    if (isWatching()) {
        watching_ = false;
        if (watchedReordered_) {
            lastFailedAtMs_ = now();
            // A failure is hard when the tunnel was seen starting, soft when it was not. The
            // counts are separate: two hard or three soft open the breaker, one hard and two soft
            // do not.
            if (sawStarting_)
                ++hardFailures_;
            else
                ++softFailures_;
            qCDebug(lcNodeSelectionStep).noquote()
                << QStringLiteral("NodeSelection: reordered start did not come up (hard=%1 soft=%2)")
                       .arg(hardFailures_)
                       .arg(softFailures_);
            if (hardFailures_ >= 2 || softFailures_ >= 3)
                openBreaker();
        }
    }
    // A decision made while idle is used up by this failure. One made while the tunnel was up
    // survives its stop, so the start that follows can still be watched.
    if (idleAtReorder_)
        lastReorderAtMs_.reset();
}

bool NodeSelectionController::isBreakerOpen() const
{
    return breakerUntilMs_ && now() < *breakerUntilMs_;
}

void NodeSelectionController::openBreaker()
{
    const std::int64_t until = now() + millis(kBreakerOpenFor);
    // The deadline is set before saving, so a store that throws does not undo it. The counts
    // restart at zero for the time after the breaker closes.
    breakerUntilMs_ = until;
    hardFailures_ = 0;
    softFailures_ = 0;
    const QString local
        = QDateTime::fromMSecsSinceEpoch(until).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    qCDebug(lcNodeSelectionStep).noquote()
        << QStringLiteral("NodeSelection: breaker open: node selection off until ") + local;
    try {
        collaborators_.saveBreaker(until);
    } catch (...) {
        // The breaker still holds for this run.
    }
}

void NodeSelectionController::loadBreaker()
{
    const std::optional<std::int64_t> stored = collaborators_.loadBreaker();
    // Both ends are compared: a corrupted store can hold the smallest
    // integer, whose magnitude has no integer of its own.
    if (stored && *stored >= -kLatestDateMs && *stored <= kLatestDateMs)
        breakerUntilMs_ = *stored;
}

} // namespace quorval
