/*
 * Keeps one open ticket's conversation current and sends replies to it. Opening a ticket builds
 * its bubbles from the copy in the list, marks it seen and starts a repeating timer; each tick
 * loads the whole ticket list, finds the open ticket in it by id and replaces the bubbles when
 * they differ. A sent reply is added locally to the conversation and to the ticket in the list,
 * and raises replyEpoch_ so that a load already under way cannot take it away again. Refreshes do
 * not overlap: a later one waits for the signal that ends the running one.
 */
#include "support/tickets/support_screen.h"

#include "api/api_provider.h"
#include "core/settings_provider.h"
#include "l10n/app_localizations.h"
#include "support/support_logging.h"
#include "support/tickets/ticket_state.h"
#include "support/tickets/ticket_texts.h"

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <exception>

// The open ticket: its conversation, the 10 s poll that keeps it fresh, the
// seen marks and the reply box.

namespace quorval {

namespace {

// Two missing fields count as equal, and one missing field as a difference; the values are
// compared only when both exist.
bool sameField(const Json& a, const Json& b, const char* key)
{
    const Json* left = read::field(a, key);
    const Json* right = read::field(b, key);
    if (!left || !right)
        return !left && !right;
    return *left == *right;
}

std::string nowIsoUtc()
{
    // The flag is set by hand so that the written time is marked as UTC whatever nowUtc leaves in
    // it. markTicketSeen does the same.
    DateTime now = DateTime::nowUtc();
    now.utc = true;
    return now.toIsoString();
}

} // namespace

void SupportScreen::tapTicket(int index)
{
    // The index comes from the view and may be older than the present list, so one out of range is
    // ignored.
    if (index >= 0 && static_cast<std::size_t>(index) < tickets_.size())
        openTicket(tickets_[static_cast<std::size_t>(index)]);
}

void SupportScreen::tapBack()
{
    if (shownTicket_)
        closeTicket();
    else
        Q_EMIT leaveRequested();
}

void SupportScreen::tapRefresh()
{
    // A poll raises no spinner, so a tap during one gets through and joins it. A tap while the
    // spinner shows has nothing to add.
    if (isRefreshing_)
        return;
    if (shownTicket_) {
        auto task = refreshOpenTicket(true);
        Q_UNUSED(task);
    } else {
        auto task = loadTickets();
        Q_UNUSED(task);
    }
}

// Needs no request: the list already carries the responses, and the poll brings newer ones. The
// argument may refer to an element of tickets_, so the list must not be replaced before
// markTicketSeen has read it.
void SupportScreen::openTicket(const Json& ticket)
{
    if (!page_.mounted())
        return;
    shownTicket_ = ticket;
    isLoadingDetail_ = true;
    Q_EMIT changed();
    messages_ = buildConversation(ticket, true);
    isLoadingDetail_ = false;
    Q_EMIT changed();
    Q_EMIT messagesChanged();
    markTicketSeen(ticket);
    startAutoRefresh();
    Q_EMIT scrollToBottomRequested();
}

// A refresh still under way is not cancelled. It finds shownTicket_ empty after its wait and
// leaves the list and conversation alone.
void SupportScreen::closeTicket()
{
    stopAutoRefresh();
    shownTicket_.reset();
    messages_.clear();
    Q_EMIT changed();
    Q_EMIT messagesChanged();
}

void SupportScreen::startAutoRefresh()
{
    // Opening another ticket restarts the interval and never leaves two timers running. The
    // callback may use a bare this because the timer belongs to the screen and is dropped with it.
    stopAutoRefresh();
    pollTimer_ = deps_.clock->callEvery(pollInterval, [this] {
        auto task = refreshOpenTicket(false);
        Q_UNUSED(task);
    });
}

void SupportScreen::stopAutoRefresh()
{
    pollTimer_.reset();
}

// Serves both the poll and the refresh button; showSpinner tells them apart. Failures are logged
// and not shown, since the next tick tries again.
QCoro::Task<> SupportScreen::refreshOpenTicket(bool showSpinner)
{
    if (!shownTicket_ || !page_.mounted())
        co_return;
    QPointer<ApiProvider> provider = api();
    if (!provider)
        co_return;
    QPointer<SupportScreen> self(this);
    if (refreshRunning_) {
        // A slow backend: the tick or the button joins the refresh that
        // runs, so answers cannot pile up and land out of order.
        if (showSpinner && !isRefreshing_) {
            // The running refresh reads this flag when it ends and lowers the spinner then, so the
            // joining call does not have to.
            refreshSpinner_ = true;
            isRefreshing_ = true;
            Q_EMIT changed();
        }
        auto ended = qCoro(this, &SupportScreen::refreshFinished);
        co_await std::move(ended);
        co_return;
    }
    // From here on, return early only when the screen is gone. If refreshRunning_ stayed up, later
    // refreshes would wait for a refreshFinished that never comes.
    refreshRunning_ = true;
    refreshSpinner_ = showSpinner;
    if (showSpinner) {
        isRefreshing_ = true;
        Q_EMIT changed();
    }
    const quint64 epoch = replyEpoch_;
    try {
        auto load = provider->loadSupportTickets();
        ApiProvider::TicketLoad result = co_await std::move(load);
        if (!self)
            co_return;
        if (!result.loaded)
            qCDebug(lcSupport).noquote() << "Error refreshing ticket:"
                                         << (provider ? provider->lastError() : QStringLiteral("no answer"));
        else if (epoch != replyEpoch_)
            qCDebug(lcSupport) << "Ticket refresh dropped: a reply went out while it ran";
        else if (page_.mounted() && shownTicket_) {
            // Read after the wait, because the user may have switched tickets: the answer holds
            // the whole list, so it serves whichever ticket is open now.
            const QString openId = ticketIdOf(*shownTicket_);
            const auto fresh = std::find_if(result.tickets.begin(), result.tickets.end(),
                [&](const Json& ticket) { return ticketIdOf(ticket) == openId; });
            if (fresh != result.tickets.end()) {
                // Copied because fresh points into result.tickets, which may be moved away below.
                // The comparison with tickets_ has to come before that move too.
                const Json freshTicket = *fresh;
                // The poll mostly brings the list as it was: its cards stay.
                const bool same = result.tickets == tickets_;
                if (!same)
                    tickets_ = std::move(result.tickets);
                // A refresh brings the full list, so it also counts as a good load for the list
                // page.
                loadedOnce_ = true;
                loadFailed_ = false;
                Q_EMIT changed();
                if (!same)
                    Q_EMIT ticketsChanged();
                cacheTickets();
                updateOpenTicket(freshTicket);
            }
        }
    } catch (const std::exception& failure) {
        if (!self)
            co_return;
        qCDebug(lcSupport).noquote() << "Error refreshing ticket:" << failure.what();
    }
    // Lowered before refreshFinished is emitted, so that a refresh started in answer to the signal
    // runs instead of waiting for an end that has passed.
    refreshRunning_ = false;
    if (refreshSpinner_) {
        refreshSpinner_ = false;
        isRefreshing_ = false;
        Q_EMIT changed();
    }
    Q_EMIT refreshFinished();
}

void SupportScreen::updateOpenTicket(const Json& fresh)
{
    std::vector<Json> list = buildConversation(fresh, false);
    // A conversation grows at its end, so its length and last entry are enough to compare. The
    // sizes are checked first, and the empty case before back(), which is undefined on an empty
    // vector.
    const bool unchanged = list.size() == messages_.size()
        && (list.empty()
            || (sameField(list.back(), messages_.back(), "txt") && sameField(list.back(), messages_.back(), "from")
                && sameField(list.back(), messages_.back(), "time")));
    if (unchanged || !page_.mounted())
        return;
    // Taken before the move empties list. Going from 3 messages to 4 scrolls down; a list of the
    // same length whose last entry differs, such as a reply with another time than the one set
    // here, is replaced without moving the reader.
    const bool grew = list.size() > messages_.size();
    shownTicket_ = fresh;
    messages_ = std::move(list);
    Q_EMIT changed();
    Q_EMIT messagesChanged();
    markTicketSeen(fresh);
    if (grew)
        Q_EMIT scrollToBottomRequested();
}

void SupportScreen::markTicketSeen(const Json& ticket)
{
    const QString id = ticketIdOf(ticket);
    SettingsProvider* store = settings();
    if (id.isEmpty() || !store)
        return;
    // Uses the time of the latest support reply in this copy of the ticket, so a reply that came
    // after the copy was fetched is not covered by the mark. The current time is used only when
    // there is no such reply.
    DateTime seen = latestSupportReplyTime(ticket).value_or(DateTime::nowUtc());
    seen.utc = true;
    auto mark = store->markSupportTicketSeen(id, QString::fromStdString(seen.toIsoString()));
    Q_UNUSED(mark);
}

void SupportScreen::tapSendReply()
{
    auto task = sendReply();
    Q_UNUSED(task);
}

QCoro::Task<> SupportScreen::sendReply()
{
    // Enter while a reply is on its way must not send it twice.
    if (isSending_)
        co_return;
    const QString text = reply_.trimmed();
    if (text.isEmpty() || !shownTicket_)
        co_return;
    // The case of the status does not matter, and a ticket without a status can be answered.
    if (ticketFieldText(*shownTicket_, "status").value_or(QString()).toLower() == QLatin1String("closed")) {
        show(MessageKind::error, texts().ticketClosedOpenNew());
        co_return;
    }
    const AnswerRound::Ticket shown = page_.ticket();
    isSending_ = true;
    Q_EMIT changed();
    // Kept for after the wait, when another ticket, or none, may be open.
    const QString ticketId = ticketIdOf(*shownTicket_);
    bool success = false;
    bool sessionEnded = false;
    std::optional<QString> error;
    if (QPointer<ApiProvider> provider = api()) {
        // An integer id is taken as it is; otherwise its text is converted, so "57" becomes 57.
        const std::int64_t id
            = read::field(*shownTicket_, "id") && read::field(*shownTicket_, "id")->is_number_integer()
            ? read::field(*shownTicket_, "id")->get<std::int64_t>()
            : ticketId.toLongLong();
        // The reply stays on its way past the guard's limit: the send button
        // stays busy, the user is told the outcome is not known yet, and the
        // late answer is taken as it comes.
        auto request
            = awaitUntilAnswered(provider->replyToTicket(id, text), [self = QPointer<SupportScreen>(this), shown] {
                  if (self && shown)
                      self->show(MessageKind::error, self->texts().requestOutcomeUnknown());
              });
        const Json result = co_await std::move(request);
        // The answer is either a plain boolean or an object with a boolean success field. Other
        // shapes, and a missing provider, leave success false and end in the error message.
        if (result.is_boolean()) {
            success = result.get<bool>();
        } else if (result.is_object()) {
            const Json* flag = read::field(result, "success");
            success = flag && flag->is_boolean() && flag->get<bool>();
            sessionEnded = result.value("sessionEnded", false);
            if (const Json* text = read::field(result, "error"); text && !text->is_null())
                error = QString::fromStdString(jsonTextForm(*text));
        }
    }
    // Tested before any member is used, since the screen may be gone.
    if (!shown)
        co_return;
    if (sessionEnded) {
        // Sent for a session that ended: told to nobody.
        isSending_ = false;
        Q_EMIT changed();
        co_return;
    }
    if (success) {
        // Built with the same three fields that messageRows reads and updateOpenTicket compares,
        // so the bubble appears at once without waiting for a load.
        Json reply = Json::object();
        reply["from"] = "user";
        reply["time"] = nowIsoUtc();
        reply["txt"] = text.toStdString();
        // The user may have left or changed the ticket while it was sent:
        // the reply belongs to its own ticket's conversation only.
        const bool stillOpen = shownTicket_ && ticketIdOf(*shownTicket_) == ticketId;
        if (stillOpen)
            messages_.push_back(reply);
        // The list keeps its own copy of the ticket, which needs the reply even if the user has
        // moved on; otherwise reopening the ticket would not show it. It is looked up by id
        // because the list may have changed during the wait.
        if (const auto index = ticketIndex(ticketId)) {
            Json& ticket = tickets_[*index];
            Json responses = Json::array();
            // The responses are parsed and written back as an array with the new reply last.
            // shownTicket_ is copied afterwards, so it includes the reply.
            for (Json& response : parseTicketResponses(ticket))
                responses.push_back(std::move(response));
            responses.push_back(reply);
            ticket["responses"] = std::move(responses);
            if (stillOpen)
                shownTicket_ = ticket;
        }
        ++replyEpoch_;
        Q_EMIT ticketsChanged();
        if (stillOpen)
            Q_EMIT messagesChanged();
        cacheTickets();
        // If the user went to another ticket and typed something else, that draft stays. The box
        // is emptied when the ticket is still open or the box still holds the text just sent.
        if (stillOpen || reply_.trimmed() == text) {
            reply_.clear();
            Q_EMIT replyCleared();
            Q_EMIT fieldsChanged();
        }
        if (stillOpen)
            Q_EMIT scrollToBottomRequested();
    } else {
        show(MessageKind::error, replyErrorMessage(texts(), error));
    }
    isSending_ = false;
    Q_EMIT changed();
}

// hasSubject lets the view tell a ticket without a subject from one whose subject is empty.
// Without an open ticket the map has no keys.
QVariantMap SupportScreen::shownTicketRow() const
{
    if (!shownTicket_)
        return {};
    const AppLocalizations& messages = texts();
    const std::optional<QString> status = ticketFieldText(*shownTicket_, "status");
    const TicketStatusStyle style = ticketStatusStyle(status);
    const std::optional<QString> subject = ticketFieldText(*shownTicket_, "subject");
    return QVariantMap {
        {QStringLiteral("title"), QLatin1Char('#') + ticketIdOf(*shownTicket_)},
        {QStringLiteral("subject"), subject.value_or(QString())},
        {QStringLiteral("hasSubject"), subject.has_value()},
        {QStringLiteral("statusLabel"), ticketStatusLabel(messages, status)},
        {QStringLiteral("statusColor"), style.color},
        {QStringLiteral("statusIcon"), style.icon},
        {QStringLiteral("created"), formatTicketDate(messages, ticketFieldText(*shownTicket_, "created_at"))},
    };
}

void SupportScreen::feedMessages()
{
    if (page_.mounted())
        messageList_->setRows(messageRows());
}

QVariantList SupportScreen::messageRows() const
{
    const AppLocalizations& messages = texts();
    QVariantList rows;
    for (const Json& message : messages_) {
        // A message without a sender counts as the user's; a sender other than "user" is shown as
        // support.
        const bool isUser = ticketFieldText(message, "from").value_or(QStringLiteral("user")) == QLatin1String("user");
        rows.append(QVariantMap {
            {QStringLiteral("isUser"), isUser},
            {QStringLiteral("sender"), isUser ? messages.you() : messages.supportTitle()},
            {QStringLiteral("txt"), ticketFieldText(message, "txt").value_or(QString())},
            {QStringLiteral("age"), formatReplyAge(messages, ticketFieldText(message, "time"))},
        });
    }
    return rows;
}

} // namespace quorval
