#include "support/tickets/ticket_state.h"

#include "api/api_provider.h"
#include "core/provider_tree.h"
#include "core/settings_provider.h"
#include "support/support_logging.h"

#include <QRegularExpression>

#include <exception>

namespace quorval {

namespace {

std::string lowerText(const Json* value, const char* missing)
{
    std::string text = value ? jsonTextForm(*value) : std::string(missing);
    if (value && value->is_null())
        text = missing;
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::optional<DateTime> dateOf(const Json* value)
{
    if (!value || value->is_null())
        return std::nullopt;
    const std::string text = jsonTextForm(*value);
    return tryParseUtcDate(std::string_view(text));
}

void appendMaps(std::vector<Json>& out, const Json& list)
{
    for (const Json& element : list)
        if (element.is_object())
            out.push_back(element);
}

} // namespace

QString ticketIdOf(const Json& ticket)
{
    const Json* id = ticket.is_object() ? read::field(ticket, "id") : nullptr;
    if (!id || id->is_null())
        return {};
    return QString::fromStdString(jsonTextForm(*id));
}

std::optional<QString> ticketFieldText(const Json& map, const char* key)
{
    const Json* value = map.is_object() ? read::field(map, key) : nullptr;
    if (!value || value->is_null())
        return std::nullopt;
    return QString::fromStdString(jsonTextForm(*value));
}

std::vector<Json> parseTicketResponses(const Json& ticket)
{
    std::vector<Json> out;
    const Json* value = ticket.is_object() ? read::field(ticket, "responses") : nullptr;
    if (!value)
        return out;
    if (value->is_string()) {
        const std::string& text = value->get_ref<const std::string&>();
        if (QString::fromStdString(text).trimmed().isEmpty())
            return out;
        const auto decoded = parseJsonText(text);
        if (decoded && decoded->is_array())
            appendMaps(out, *decoded);
        return out;
    }
    if (value->is_array())
        appendMaps(out, *value);
    return out;
}

std::optional<DateTime> latestSupportReplyTime(const Json& ticket)
{
    std::optional<DateTime> latest;
    for (const Json& response : parseTicketResponses(ticket)) {
        if (lowerText(read::field(response, "from"), "user") == "user")
            continue;
        const auto time = dateOf(read::field(response, "time"));
        if (time && (!latest || time->time > latest->time))
            latest = time;
    }
    return latest;
}

bool ticketHasUnreadReply(const Json& ticket, const TicketLastSeen& lastSeen)
{
    if (!ticket.is_object() || lowerText(read::field(ticket, "status"), "") != "admin_responded")
        return false;
    const QString id = ticketIdOf(ticket);
    if (id.isEmpty())
        return false;
    const auto entry = lastSeen.constFind(id);
    const std::optional<DateTime> seen
        = entry == lastSeen.constEnd() ? std::nullopt : tryParseUtcDate(std::string_view(entry->toStdString()));
    // Answered and never opened: unread, whatever the replies' times.
    if (!seen)
        return true;
    const std::optional<DateTime> latest = latestSupportReplyTime(ticket);
    return latest && seen->time < latest->time;
}

bool hasUnreadTicketReply(const std::vector<Json>& tickets, const TicketLastSeen& lastSeen)
{
    for (const Json& ticket : tickets)
        if (ticketHasUnreadReply(ticket, lastSeen))
            return true;
    return false;
}

bool hasUnreadTicketReply(const std::optional<Json>& tickets, const TicketLastSeen& lastSeen)
{
    if (!tickets || !tickets->is_array())
        return false;
    for (const Json& ticket : *tickets)
        if (ticketHasUnreadReply(ticket, lastSeen))
            return true;
    return false;
}

QString stripDeviceFooter(const QString& text)
{
    // \z: the footer must end the text; "$" would also match before a final
    // line break.
    static const QRegularExpression footer(QStringLiteral("\n\n---\nDevice: [^\n]*\\z"));
    QString out = text;
    const QRegularExpressionMatch match = footer.match(out);
    if (match.hasMatch())
        out.remove(match.capturedStart(), match.capturedLength());
    return out;
}

std::vector<Json> buildConversation(const Json& ticket, bool debug)
{
    std::vector<Json> messages;
    const Json* created = ticket.is_object() ? read::field(ticket, "created_at") : nullptr;
    const Json* content = ticket.is_object() ? read::field(ticket, "content") : nullptr;
    const QString text = content && !content->is_null() ? QString::fromStdString(jsonTextForm(*content)) : QString();
    Json first = Json::object();
    first["from"] = "user";
    first["time"] = created ? *created : Json(nullptr);
    first["txt"] = stripDeviceFooter(text).toStdString();
    messages.push_back(std::move(first));

    const Json* value = ticket.is_object() ? read::field(ticket, "responses") : nullptr;
    if (value && value->is_string() && !value->get_ref<const std::string&>().empty()) {
        const auto decoded = parseJsonText(value->get_ref<const std::string&>());
        if (decoded && decoded->is_array()) {
            if (debug)
                qCDebug(lcSupport).noquote() << "[SUPPORT DEBUG] parsed from string, count:" << decoded->size();
            appendMaps(messages, *decoded);
        } else if (debug) {
            qCDebug(lcSupport).noquote() << "[SUPPORT DEBUG] parse error:"
                                         << (decoded ? "not a list" : "unreadable JSON");
        }
    } else if (value && value->is_array()) {
        if (debug)
            qCDebug(lcSupport).noquote() << "[SUPPORT DEBUG] is List, count:" << value->size();
        appendMaps(messages, *value);
    }
    if (debug)
        qCDebug(lcSupport).noquote() << "[SUPPORT DEBUG] total messages:" << messages.size();
    return messages;
}

QCoro::Task<> refreshSupportTicketCache(
    QPointer<QObject> page, QPointer<ApiProvider> api, std::function<SettingsProvider*()> settings)
{
    try {
        if (!api || !api->isLoggedIn())
            co_return;
        auto load = api->loadSupportTickets();
        ApiProvider::TicketLoad result = co_await std::move(load);
        // A failed load answers an empty list: the cached one stays, so the
        // unread dot it shows survives a backend that is down.
        if (!result.loaded || !page)
            co_return;
        SettingsProvider* store = settings ? settings() : findSettingsProvider();
        if (!store)
            co_return;
        Json list = Json::array();
        for (Json& ticket : result.tickets)
            list.push_back(std::move(ticket));
        auto cache = store->cacheSupportTickets(std::move(list));
        Q_UNUSED(cache);
    } catch (const std::exception& failure) {
        qCDebug(lcSupport).noquote() << "Support ticket cache refresh skipped:" << failure.what();
    } catch (...) {
        qCDebug(lcSupport).noquote() << "Support ticket cache refresh skipped: unknown failure";
    }
}

bool hasUnreadTicketReplyIn(const SettingsProvider* settings)
{
    if (!settings)
        return false;
    try {
        return hasUnreadTicketReply(settings->cachedSupportTickets(), settings->supportTicketLastSeen());
    } catch (...) {
        return false;
    }
}

} // namespace quorval
