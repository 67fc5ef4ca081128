/*
 * Attempts to get an endpoint meet in reachBackend, which answers at once while ApiClient has one.
 * A session call runs the start-up sequence, makes the guest account if nobody is logged in, and
 * keeps its run in recovery_ so that session calls arriving meanwhile wait for it. It then arms
 * the next retry, whose timer calls retryBackend and so reachBackend again, after waits that
 * double up to a limit. The provider can be destroyed while a coroutine is suspended, so members
 * are touched after a wait only once a QPointer has been tested.
 */
#include "api/api_provider.h"

#include "api/api_client.h"
#include "api/api_logging.h"
#include "api/api_service.h"
#include "api/traced_http_client.h"
#include "api/tunnel_control.h"
#include "core/services/connectivity_service.h"
#include "core/tunnel_status.h"

#include <QPromise>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

// Reaching the backend: the start-up sequence run again while no endpoint
// is known, the retry that keeps at it, the silent guest account, and the
// tunnel stopped before a sign-in.

namespace quorval {

namespace {

// A free function with its arguments by value: the coroutine frame owns the guarded pointer and
// the future, so the wait can outlast the provider, and then nothing is emitted.
QCoro::Task<> startupThenNotify(QPointer<ApiProvider> self, QFuture<void> startup)
{
    co_await startup;
    if (self)
        Q_EMIT self->changed();
}

} // namespace

QCoro::Task<> ApiProvider::runStartupSequence()
{
    return startupThenNotify(QPointer<ApiProvider>(this), service_.runStartupSequence());
}

// Shared by the run and its waiters. The promise carries no result, so each waiter asks ApiClient
// again when it finishes.
struct BackendRecovery {
    QPromise<void> promise;
    QFuture<void> future;
};

// The result tells whether an endpoint is known, not whether a guest account was made. An endpoint
// call leaves recovery_ alone: joining a session run would make it wait for the guest account too,
// and it arms no retry.
QCoro::Task<bool> ApiProvider::reachBackend(BackendUse use)
{
    const QPointer<ApiProvider> self(this);
    const auto reached = [] { return !ApiClient::instance().isEndpointUnavailable(); };
    if (reached())
        co_return true;
    if (use == BackendUse::endpoint) {
        // The service shares a sequence that is already running.
        QFuture<void> startup = service_.forceStartupSequence();
        co_await startup;
        if (!self)
            co_return false;
        notify();
        co_return reached();
    }
    // The local pointer keeps the run alive through the wait, since its owner drops recovery_
    // before finishing it.
    if (const std::shared_ptr<BackendRecovery> running = recovery_) {
        co_await running->future;
        co_return self&& reached();
    }
    auto run = std::make_shared<BackendRecovery>();
    run->future = run->promise.future();
    run->promise.start();
    // Set before the first wait; a session caller that comes during the sequence would otherwise
    // start a second run.
    recovery_ = run;
    // Runs on each way out, an exception included, so waiters are released even when the sequence
    // fails. recovery_ is cleared before finish(), so code resumed by the promise doesn't find a
    // finished run to join.
    const auto finished = qScopeGuard([self, run] {
        if (self && self->recovery_ == run)
            self->recovery_.reset();
        run->promise.finish();
    });
    qCInfo(lcApiProvider).noquote() << "[ApiProvider] No endpoint known - running the start-up sequence again";
    QFuture<void> startup = service_.forceStartupSequence();
    co_await startup;
    if (!self)
        co_return false;
    const bool found = reached();
    // The guest account the start could not make, as the landing makes it.
    if (found && !isLoggedIn()) {
        auto guest = bootstrapGuestSilently();
        co_await std::move(guest);
        if (!self)
            co_return false;
    }
    notify();
    // Called in both outcomes: with an endpoint it drops the timer and sets the wait back to the
    // first one, without it the next try is armed.
    scheduleBackendRetry();
    co_return found;
}

void ApiProvider::onNetworkChanged(const QStringList& kinds)
{
    if (!ConnectivityService::isOnline(kinds) || !ApiClient::instance().isEndpointUnavailable())
        return;
    // A network that came back is worth the short waits again.
    backendRetry_.reset();
    backendRetryDelay_ = kBackendRetryFirst;
    auto recovery = reachBackend(BackendUse::session);
    Q_UNUSED(recovery);
}

// May be called again: the new clock and window check replace the old ones. The pending timer has
// to go first, because scheduleBackendRetry arms nothing while one is held.
void ApiProvider::keepReachingBackend(std::shared_ptr<Clock> clock, std::function<bool()> windowShown)
{
    backendRetryClock_ = std::move(clock);
    backendRetryShown_ = std::move(windowShown);
    backendRetry_.reset();
    backendRetryDelay_ = kBackendRetryFirst;
    scheduleBackendRetry();
}

void ApiProvider::scheduleBackendRetry()
{
    if (!backendRetryClock_)
        return;
    if (!ApiClient::instance().isEndpointUnavailable()) {
        backendRetry_.reset();
        backendRetryDelay_ = kBackendRetryFirst;
        return;
    }
    if (backendRetry_)
        return;
    // The wait used is the one from before the doubling. With a first wait of 5 s and a longest of
    // 30 s, the tries would come after 5, 10, 20, 30 and again 30 s.
    const std::chrono::milliseconds delay = backendRetryDelay_;
    backendRetryDelay_ = std::min(backendRetryDelay_ * 2, kBackendRetryLongest);
    backendRetry_ = backendRetryClock_->callAfter(delay, [this] {
        // The handle is cleared before the retry, or scheduleBackendRetry would take the fired
        // timer for a pending one and the chain would end here.
        backendRetry_.reset();
        auto retry = retryBackend();
        Q_UNUSED(retry);
    });
}

QCoro::Task<> ApiProvider::retryBackend()
{
    const QPointer<ApiProvider> self(this);
    // A hidden window waits for the next turn without a search.
    if (backendRetryShown_ && !backendRetryShown_()) {
        scheduleBackendRetry();
        co_return;
    }
    // A failed search needs no scheduling here, as reachBackend has armed the next try by the time
    // it returns.
    const bool found = co_await reachBackend(BackendUse::session);
    if (!self || !found)
        co_return;
    // What the dashboard shows without a press: the servers of the backend
    // that came back.
    auto servers = loadServers();
    co_await std::move(servers);
}

// The running silent guest bootstrap: its later callers wait on the future.
struct GuestBootstrap {
    // The promise is not kept here: it moves into the frame of settleGuestBootstrap, which settles
    // it even when the provider is gone.
    QFuture<bool> future;
};

namespace {

// Owns both the promise and the body. The body's captures live in the function object, not in the
// coroutine it starts, so that object must stay in this frame until the run ends. A standard
// exception becomes false, which gives waiters a result instead of an error.
QCoro::Task<> settleGuestBootstrap(QPromise<bool> promise, std::function<QCoro::Task<bool>()> body)
{
    bool made = false;
    try {
        auto run = body();
        made = co_await std::move(run);
    } catch (const std::exception& error) {
        qCWarning(lcApiProvider).noquote()
            << "[ApiProvider] Silent guest account creation error: " + QString::fromUtf8(error.what());
    }
    promise.addResult(made);
    promise.finish();
}

} // namespace

QCoro::Task<bool> ApiProvider::bootstrapGuestSilently()
{
    // One guest account for the device: a second caller while one is made
    // (the landing, and the backend's retry after a slow start) joins it.
    std::shared_ptr<GuestBootstrap> joined = guestBootstrap_;
    if (!joined) {
        auto run = std::make_shared<GuestBootstrap>();
        QPromise<bool> promise;
        promise.start();
        run->future = promise.future();
        // Stored before the body starts, because the body may end without suspending and clears
        // this member itself. joined still holds the run in that case.
        guestBootstrap_ = run;
        joined = run;
        auto body = [self = QPointer<ApiProvider>(this), run]() -> QCoro::Task<bool> {
            bool made = false;
            if (self) {
                auto once = self->bootstrapGuestOnce();
                made = co_await std::move(once);
            }
            if (self && self->guestBootstrap_ == run)
                self->guestBootstrap_.reset();
            co_return made;
        };
        settleGuestBootstrap(std::move(promise), std::move(body));
    }
    const QFuture<bool> future = joined->future;
    co_await future;
    // A promise destroyed before it was settled leaves a finished future with no result, so the
    // count is checked before result() is read.
    co_return future.resultCount() > 0 && future.result();
}

// True means the account was made or the service answered "guarded"; a client not initialized, a
// started tunnel, a refusal or an exception gives false.
QCoro::Task<bool> ApiProvider::bootstrapGuestOnce()
{
    const QPointer<ApiProvider> self(this);
    if (!ApiClient::instance().isInitialized()) {
        qCInfo(lcApiProvider).noquote() << "[ApiProvider] Cannot create guest account - client not initialized";
        co_return false;
    }
    if (TunnelControl* vmx = vmxProvider(); vmx && isTunnelStatus(vmx->status(), TunnelStatus::Started)) {
        qCInfo(lcApiProvider).noquote() << "[ApiProvider] Silent guest bootstrap skipped: tunnel is up";
        co_return false;
    }
    std::optional<Json> info = settings_ ? settings_->deviceInfo() : std::nullopt;
    if (!info) {
        Json identity = co_await getDeviceIdentity();
        if (!self)
            co_return false;
        info = std::move(identity);
    }
    // Written over whatever the device info held, from settings or from the identity lookup alike.
    const QString version = settings_ ? settings_->appVersion() : QString();
    (*info)["appVersion"] = version.isEmpty() ? std::string("unknown") : version.toStdString();
    service_.setDeviceInfo(info);

    std::optional<QString> failure;
    try {
        const Json result = co_await service_.registerGuest();
        if (!self)
            co_return false;
        if (result.value("guarded", false)) {
            qCInfo(lcApiProvider).noquote() << "[ApiProvider] Silent guest bootstrap stood down";
            co_return true;
        }
        // The default of -1 makes an answer without a code count as a failure.
        if (result.value("code", Json(-1)) == 0) {
            ApiClient::instance().clearLastFailure();
            co_await refreshUserData();
            if (!self)
                co_return false;
            co_await refreshMembership();
            if (!self)
                co_return false;
            qCInfo(lcApiProvider).noquote() << "[ApiProvider] Guest account created silently";
            Q_EMIT changed();
            co_return true;
        }
        const Json message = result.value("message", Json(""));
        qCWarning(lcApiProvider).noquote() << "[ApiProvider] Silent guest account creation failed: "
                + QString::fromStdString(message.is_string() ? message.get<std::string>() : message.dump());
        co_return false;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    qCWarning(lcApiProvider).noquote() << "[ApiProvider] Silent guest account creation error: " + *failure;
    co_return false;
}

// Waits for the tunnel to leave the started state for at most kTunnelStopPolls rounds, then goes
// on even if it hasn't. With no started tunnel it returns early and the shared HTTP client is
// kept.
QCoro::Task<> ApiProvider::stopTunnelBeforeAuth()
{
    const QPointer<ApiProvider> self(this);
    TunnelControl* vmx = vmxProvider();
    if (!vmx || !isTunnelStatus(vmx->status(), TunnelStatus::Started))
        co_return;
    qCInfo(lcApiProvider).noquote() << "[ApiProvider] Stopping VMX service before auth API call";
    co_await vmx->toggleVmx(std::nullopt);
    for (int poll = 0; poll < kTunnelStopPolls; ++poll) {
        // Fetched again each round, since the provider or its tunnel control may have gone during
        // the wait before it.
        vmx = self ? vmxProvider() : nullptr;
        if (!vmx || !isTunnelStatus(vmx->status(), TunnelStatus::Started))
            break;
        co_await QCoro::sleepFor(kTunnelStopPoll);
    }
    // The sign-in request opens a fresh connection outside the tunnel.
    resetSharedHttpClient();
}

} // namespace quorval
