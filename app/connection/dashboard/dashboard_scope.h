#pragma once

#include "connection/dashboard/dashboard_services.h"
#include "core/clock.h"
#include "ui/pages/page_lifecycle.h"

#include <QPointer>
#include <QQuickItem>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace quorval {

class AppLocalizations;

// The tunnel's statuses as the dashboard's parts compare them.
namespace dashboard_status {
inline const QString started = QStringLiteral("STARTED");
inline const QString starting = QStringLiteral("STARTING");
inline const QString stopped = QStringLiteral("STOPPED");
inline const QString stopping = QStringLiteral("STOPPING");
inline const QString invalid = QStringLiteral("INVALID");

// A tunnel coming up or up: a start now would be a toggle that stops it.
inline bool isUp(const QString& status)
{
    return status == started || status == starting;
}
} // namespace dashboard_status

// What the dashboard's parts share: the clock, the providers found after
// the first frame, the view their messages go to, and the page's life.
// Each part takes the page's ticket before a wait and asks it afterwards:
// it counts while the page is shown and the screen that owns the scope is
// alive, so it is the one check such a wait needs.
struct DashboardScope {
    std::shared_ptr<Clock> clock;
    DashboardServices services;
    QPointer<QQuickItem> view;
    PageLifecycle page;

    bool mounted() const { return page.mounted(); }
    AnswerRound::Ticket ticket() const { return page.ticket(); }
    void message(QQuickItem* context, DashboardMessageKind kind, const QString& text,
        std::optional<std::chrono::milliseconds> duration = std::nullopt) const;

    // The texts of the view's language; English without a view.
    static const AppLocalizations& texts(const QObject* view);
    static QString errorText(const std::exception_ptr& error);
    static bool nonEmpty(const std::optional<QString>& text) { return text && !text->isEmpty(); }
    static QCoro::Task<> pause(std::shared_ptr<Clock> clock, std::chrono::milliseconds delay);
};

} // namespace quorval
