#pragma once

// What the support screen and the profile page ask of the ticket maps that
// ApiProvider hands out: a ticket's id and replies, when support last
// answered, whether that answer is still unread, the conversation, the
// preview without the device footer, and the refresh of the cached list.
// None of these throws for bad data.

#include "core/json_read.h"
#include "core/utc_date.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace quorval {

class ApiProvider;
class SettingsProvider;

// Ticket id (as text) to the ISO-8601 time last recorded as seen.
using TicketLastSeen = QMap<QString, QString>;

// The "id" as text; empty when missing.
QString ticketIdOf(const Json& ticket);

// A field of a ticket or message map as text (a number as its JSON text);
// none when missing or null.
std::optional<QString> ticketFieldText(const Json& map, const char* key);

// The map elements of "responses" (a list, or JSON text of one), in order.
std::vector<Json> parseTicketResponses(const Json& ticket);

// The newest readable time of a reply from support; none without one.
std::optional<DateTime> latestSupportReplyTime(const Json& ticket);

// Support answered (status "admin_responded") and the user has not seen
// that answer: never opened, or last seen before the newest support reply.
bool ticketHasUnreadReply(const Json& ticket, const TicketLastSeen& lastSeen);

// Some ticket of the list has an unread reply; no list reads as none.
bool hasUnreadTicketReply(const std::optional<Json>& tickets, const TicketLastSeen& lastSeen);
bool hasUnreadTicketReply(const std::vector<Json>& tickets, const TicketLastSeen& lastSeen);

// The text without a device footer ("\n\n---\nDevice: ..." at its very end).
QString stripDeviceFooter(const QString& text);

// The ticket's own content as the user's first message, then its replies
// in stored order, as message maps {"from", "time", "txt"}. With `debug`
// the building is written to the debug log.
std::vector<Json> buildConversation(const Json& ticket, bool debug = false);

// The profile page's refresh of the cached ticket list: signed in only, and
// only a load that succeeded replaces the cache (a failed one leaves the
// list the unread dot reads). `page` gone while waiting changes nothing.
QCoro::Task<> refreshSupportTicketCache(
    QPointer<QObject> page, QPointer<ApiProvider> api, std::function<SettingsProvider*()> settings = {});

// The unread check over the settings store's cached list and last-seen
// map; false without a store.
bool hasUnreadTicketReplyIn(const SettingsProvider* settings);

} // namespace quorval
