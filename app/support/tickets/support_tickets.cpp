#include "support/tickets/support_tickets.h"

#include "api/api_provider.h"
#include "support/tickets/ticket_state.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QQmlEngine>

namespace quorval {

SupportTickets& SupportTickets::instance()
{
    static SupportTickets* helpers = new SupportTickets;
    return *helpers;
}

SupportTickets* SupportTickets::create(QQmlEngine*, QJSEngine*)
{
    SupportTickets* helpers = &instance();
    QQmlEngine::setObjectOwnership(helpers, QQmlEngine::CppOwnership);
    return helpers;
}

bool SupportTickets::hasUnreadTicketReply(const QVariant& tickets, const QVariantMap& lastSeen) const
{
    try {
        const QJsonValue value = QJsonValue::fromVariant(tickets);
        if (!value.isArray())
            return false;
        const QByteArray text = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
        const std::optional<Json> list = parseJsonText(std::string_view(text.constData(), text.size()));
        TicketLastSeen seen;
        for (auto it = lastSeen.cbegin(); it != lastSeen.cend(); ++it)
            seen.insert(it.key(), it.value().toString());
        return quorval::hasUnreadTicketReply(list, seen);
    } catch (...) {
        return false;
    }
}

QCoro::Task<> SupportTickets::refreshSupportTicketCache(QPointer<QQuickItem> view, QPointer<QObject> api)
{
    auto refresh = quorval::refreshSupportTicketCache(
        QPointer<QObject>(view.data()), QPointer<ApiProvider>(qobject_cast<ApiProvider*>(api.data())));
    co_await std::move(refresh);
}

} // namespace quorval
