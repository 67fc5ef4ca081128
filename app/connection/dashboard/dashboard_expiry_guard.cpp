#include "connection/dashboard/dashboard_expiry_guard.h"

#include "connection/app_lifecycle_watch.h"
#include "core/backend_time.h"
#include "l10n/app_localizations.h"

#include <QDateTime>
#include <QTimeZone>

namespace quorval {

DashboardExpiryGuard::DashboardExpiryGuard(DashboardScope& scope, bool followLifecycle)
    : scope_(scope)
{
    if (followLifecycle) {
        lifecycle_ = std::make_unique<AppLifecycleWatch>([this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                checkMembershipExpiry();
        });
    }
}

DashboardExpiryGuard::~DashboardExpiryGuard() = default;

void DashboardExpiryGuard::start()
{
    expiryTimer_.reset();
    expiryTimer_ = scope_.clock->callEvery(kExpiryInterval, [this] { checkMembershipExpiry(); });
    checkMembershipExpiry();
}

void DashboardExpiryGuard::stop()
{
    expiryTimer_.reset();
    lifecycle_.reset();
}

std::optional<QString> DashboardExpiryGuard::membershipExpiry() const
{
    if (scope_.services.api) {
        const std::optional<QString> fromApi = scope_.services.api->membershipExpiresAt();
        if (fromApi && !fromApi->trimmed().isEmpty())
            return fromApi;
    }
    if (scope_.services.settings) {
        const std::optional<QString> stored = scope_.services.settings->membershipExpiredAt();
        if (stored && !stored->trimmed().isEmpty())
            return stored;
    }
    return std::nullopt;
}

std::optional<std::chrono::system_clock::time_point> DashboardExpiryGuard::parseExpiryUtc(
    const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text->trimmed(), Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    // A text without a zone is UTC wall-clock time.
    if (parsed.timeSpec() == Qt::LocalTime)
        parsed.setTimeZone(QTimeZone::utc());
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(parsed.toMSecsSinceEpoch()));
}

bool DashboardExpiryGuard::expiryHasPassed(const std::optional<QString>& text) const
{
    const auto expiry = parseExpiryUtc(text);
    // By the backend's clock when the local one is wrong.
    return expiry && BackendTime::instance().judged(scope_.clock->wallNow()) > *expiry;
}

void DashboardExpiryGuard::checkMembershipExpiry()
{
    if (!scope_.mounted())
        return;
    showClockHint();
    if (!expiryHasPassed(membershipExpiry())) {
        expiryWarningShown_ = false;
        return;
    }
    // Only a backend answer ends a membership: while the last refresh got
    // none, the expiry kept from before closes no tunnel (the connect goes
    // on past it, too); the next refresh that is answered decides.
    const DashboardServices& services = scope_.services;
    if (services.api && services.api->membershipRefreshFailedInTransport())
        return;
    // The backend said it runs a moment ago: not asked again before the
    // next round.
    if (runningSaidAt_ && scope_.clock->now() - *runningSaidAt_ < kExpiryInterval)
        return;
    if (services.tunnel && services.tunnel->status() == dashboard_status::started && !expiryDisconnectRunning_) {
        expiryDisconnectRunning_ = true;
        auto disconnecting = confirmThenDisconnect();
        Q_UNUSED(disconnecting);
    }
}

void DashboardExpiryGuard::showClockHint()
{
    // Once per run, wherever it was first seen; through the root navigator.
    const auto environment = scope_.services.environment;
    if (!environment || !BackendTime::instance().takeClockHint())
        return;
    environment->showMessage(nullptr, DashboardMessageKind::warning,
        DashboardScope::texts(scope_.view).computerClockWrong(), kClockHintDuration);
}

bool DashboardExpiryGuard::backendSaysRunning() const
{
    // The refreshed expiry, judged by the time the answer's Date told when
    // the local clock is wrong (by the local clock when no answer told any).
    return !expiryHasPassed(membershipExpiry());
}

QCoro::Task<> DashboardExpiryGuard::confirmThenDisconnect()
{
    const AnswerRound::Ticket shown = scope_.ticket();
    const auto api = scope_.services.api;
    const auto environment = scope_.services.environment;
    // The expiry so far is the local clock's view: the backend is asked
    // first, and its answer (with its time) decides.
    if (api && api->isLoggedIn()) {
        bool answered = true;
        try {
            auto refreshing = api->refreshMembership();
            co_await std::move(refreshing);
        } catch (...) {
            answered = false;
            if (environment) {
                environment->log(QStringLiteral("[Dashboard] membership check before expiry disconnect failed: ")
                    + DashboardScope::errorText(std::current_exception()));
            }
        }
        if (!shown)
            co_return;
        showClockHint();
        // No answer ends no membership: the next round asks again.
        if (!answered || backendSaysRunning()) {
            expiryDisconnectRunning_ = false;
            if (answered)
                runningSaidAt_ = scope_.clock->now();
            co_return;
        }
    }
    const auto tunnel = scope_.services.tunnel;
    if (!tunnel || tunnel->status() != dashboard_status::started) {
        expiryDisconnectRunning_ = false;
        co_return;
    }
    auto disconnecting = disconnectOnExpiry();
    co_await std::move(disconnecting);
}

QCoro::Task<> DashboardExpiryGuard::disconnectOnExpiry()
{
    const AnswerRound::Ticket shown = scope_.ticket();
    const auto tunnel = scope_.services.tunnel;
    const auto api = scope_.services.api;
    const auto environment = scope_.services.environment;
    const auto clock = scope_.clock;
    std::optional<QString> text;
    if (scope_.view)
        text = DashboardScope::texts(scope_.view).membershipExpiredConnectionClosed();
    bool confirmed = false;
    try {
        auto stopping = tunnel->toggleVmx(nullptr, std::nullopt);
        co_await std::move(stopping);
        confirmed = tunnel->status() != dashboard_status::started;
        for (int round = 0; !confirmed && round < kExpiryPolls; ++round) {
            auto pause = DashboardScope::pause(clock, kExpiryPoll);
            co_await std::move(pause);
            confirmed = tunnel->status() != dashboard_status::started;
        }
    } catch (...) {
        if (environment) {
            environment->log(QStringLiteral("[Dashboard] expiry disconnect failed: ")
                + DashboardScope::errorText(std::current_exception()));
        }
        confirmed = false;
    }
    if (!shown)
        co_return;
    expiryDisconnectRunning_ = false;
    if (!confirmed) {
        if (environment) {
            environment->log(QStringLiteral(
                "[Dashboard] expiry disconnect not confirmed (tunnel still STARTED); will retry on the next check"));
        }
        co_return;
    }
    if (expiryWarningShown_ || !text || !environment)
        co_return;
    expiryWarningShown_ = true;
    // Through the root navigator: no view context.
    environment->showMessage(nullptr, DashboardMessageKind::warning, *text, kExpiryWarningDuration);
    if (api && api->isLoggedIn()) {
        [](std::shared_ptr<DashboardApi> api, std::shared_ptr<DashboardEnvironment> environment) -> QCoro::Task<> {
            try {
                auto refreshing = api->refreshMembership();
                co_await std::move(refreshing);
            } catch (...) {
                environment->log(QStringLiteral("[Dashboard] membership refresh after expiry failed: ")
                    + DashboardScope::errorText(std::current_exception()));
            }
        }(api, environment);
    }
}

} // namespace quorval
