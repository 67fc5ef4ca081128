#pragma once

#include "ui/pages/support_ticket_seam.h"

#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace quorval {

// The ticket state helpers behind the profile page's support row, which the
// shell puts into AreaSeams.supportTickets: the unread dot and the refresh
// of the cached ticket list.
class SupportTickets : public SupportTicketSeam {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static SupportTickets* create(QQmlEngine*, QJSEngine*);
    static SupportTickets& instance();

    bool hasUnreadTicketReply(const QVariant& tickets, const QVariantMap& lastSeen) const override;
    // Only a load that succeeded replaces the cache: a failed one keeps the
    // list whose unread reply the dot shows.
    QCoro::Task<> refreshSupportTicketCache(QPointer<QQuickItem> view, QPointer<QObject> api) override;

private:
    SupportTickets() = default;
};

} // namespace quorval
