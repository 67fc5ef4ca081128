/*
 * Helpers the dashboard's parts share: showing a message, finding texts, wording an exception and
 * waiting on the given clock.
 */
#include "connection/dashboard/dashboard_scope.h"

#include "connection/probes/deferred.h"
#include "core/app_locale.h"
#include "l10n/app_localizations.h"

namespace quorval {

void DashboardScope::message(QQuickItem* context, DashboardMessageKind kind, const QString& text,
    std::optional<std::chrono::milliseconds> duration) const
{
    // Without an environment the message is dropped.
    if (services.environment)
        services.environment->showMessage(context, kind, text, duration);
}

const AppLocalizations& DashboardScope::texts(const QObject* view)
{
    if (view) {
        if (const AppLocalizations* messages = AppLocalizations::forContext(view))
            return *messages;
    }
    static const std::unique_ptr<AppLocalizations> english
        = AppLocalizations::forLocale(AppLocale(QStringLiteral("en")));
    return *english;
}

QString DashboardScope::errorText(const std::exception_ptr& error)
{
    try {
        // Rethrowing a null pointer is undefined, so null goes straight to "unknown error", as
        // does anything not derived from std::exception.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

QCoro::Task<> DashboardScope::pause(std::shared_ptr<Clock> clock, std::chrono::milliseconds delay)
{
    Deferred<bool> done;
    // Held in a local so that the timer lives in the coroutine's frame until the wait is over.
    auto timer = clock->callAfter(delay, [done] { done.resolve(true); });
    co_await done;
}

} // namespace quorval
