#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace quorval {

// What the profile's support row asks of the support area's ticket
// helpers. The support area fills AreaSeams.supportTickets with its own
// subclass; this base answers as an unfilled seam does: no unread reply,
// and a refresh that does nothing.
class SupportTicketSeam : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The support area provides the ticket helpers.")

public:
    explicit SupportTicketSeam(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    // Whether a cached ticket (a list of ticket maps, or nothing) holds a
    // support reply newer than its last-seen time (ticket id → time text).
    virtual bool hasUnreadTicketReply(const QVariant& tickets, const QVariantMap& lastSeen) const
    {
        Q_UNUSED(tickets);
        Q_UNUSED(lastSeen);
        return false;
    }

    // For a signed-in user: loads the tickets through `api` (the
    // ApiProvider) and, while `view` is still shown, caches them in the
    // settings store. Failures are logged, never shown or thrown.
    virtual QCoro::Task<> refreshSupportTicketCache(QPointer<QQuickItem> view, QPointer<QObject> api)
    {
        Q_UNUSED(view);
        Q_UNUSED(api);
        co_return;
    }
};

} // namespace quorval
