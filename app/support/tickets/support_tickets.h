#pragma once

#include <QJSValue>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace quorval {

// The ticket state helpers for other areas' pages, through the seams the
// shell fills: the profile page's unread dot and its refresh of the cached
// ticket list.
class SupportTickets : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static SupportTickets* create(QQmlEngine*, QJSEngine*);

    // Whether a cached ticket has a support reply the user has not seen;
    // false without a settings store or on any failure.
    Q_INVOKABLE bool hasUnreadTicketReply() const;
    // Reloads the cached list for `page` (nothing once it is gone) and calls
    // `done` when that ends, whatever the outcome.
    Q_INVOKABLE void refreshSupportTicketCache(QObject* page, const QJSValue& done = QJSValue());

private:
    SupportTickets() = default;
};

} // namespace quorval
