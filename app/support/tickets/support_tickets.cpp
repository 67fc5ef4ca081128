#include "support/tickets/support_tickets.h"

#include "api/api_provider.h"
#include "core/provider_tree.h"
#include "support/tickets/ticket_state.h"

#include <QPointer>
#include <QQmlEngine>

namespace quorval {

SupportTickets* SupportTickets::create(QQmlEngine*, QJSEngine*)
{
    static SupportTickets* helpers = new SupportTickets;
    QQmlEngine::setObjectOwnership(helpers, QQmlEngine::CppOwnership);
    return helpers;
}

bool SupportTickets::hasUnreadTicketReply() const
{
    return hasUnreadTicketReplyIn(findSettingsProvider());
}

void SupportTickets::refreshSupportTicketCache(QObject* page, const QJSValue& done)
{
    auto run = [](QPointer<QObject> page, QJSValue callback) -> QCoro::Task<> {
        auto refresh = quorval::refreshSupportTicketCache(page, QPointer<ApiProvider>(findApiProvider()));
        co_await std::move(refresh);
        if (callback.isCallable())
            callback.call();
    };
    auto task = run(QPointer<QObject>(page), done);
    Q_UNUSED(task);
}

} // namespace quorval
