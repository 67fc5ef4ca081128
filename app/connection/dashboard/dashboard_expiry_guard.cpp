#include "connection/dashboard/dashboard_expiry_guard.h"

#include "connection/app_lifecycle_watch.h"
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
    return expiry && scope_.clock->wallNow() > *expiry;
}

void DashboardExpiryGuard::checkMembershipExpiry()
{
    if (!scope_.mounted())
        return;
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
    if (services.tunnel && services.tunnel->status() == dashboard_status::started && !expiryDisconnectRunning_) {
        expiryDisconnectRunning_ = true;
        auto disconnecting = disconnectOnExpiry();
        Q_UNUSED(disconnecting);
    }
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
