#include "support/tickets/support_screen.h"

#include "api/api_provider.h"
#include "api/guarded_call.h"
#include "core/app_exception.h"
#include "core/provider_tree.h"
#include "core/services/tap_throttle.h"
#include "core/settings_provider.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "support/support_logging.h"
#include "support/tickets/ticket_state.h"
#include "support/tickets/ticket_texts.h"
#include "ui/messenger/vmx_messenger.h"

#include <QJSValue>

#include <QCoro/QCoroSignal>

#include <algorithm>

#include <exception>

namespace quorval {

namespace {

std::optional<SupportScreen::Dependencies>& defaultDependencies()
{
    static std::optional<SupportScreen::Dependencies> dependencies;
    return dependencies;
}

SupportScreen::Dependencies resolved(SupportScreen::Dependencies deps)
{
    if (!deps.clock)
        deps.clock = Clock::system();
    if (!deps.api)
        deps.api = [] { return findApiProvider(); };
    if (!deps.settings)
        deps.settings = [] { return findSettingsProvider(); };
    if (!deps.showMessage)
        deps.showMessage = [](QQuickItem* view, SupportScreen::MessageKind kind, const QString& text) {
            if (kind == SupportScreen::MessageKind::error)
                VmxMessenger::showError(view, text);
            else
                VmxMessenger::showSuccess(view, text);
        };
    return deps;
}

const AppLocalizations& english()
{
    static const std::unique_ptr<AppLocalizations> messages = AppLocalizations::forLocale(localeFromCode("en"));
    return *messages;
}

std::optional<QString> textField(const Json& map, const char* key)
{
    const Json* value = map.is_object() ? read::field(map, key) : nullptr;
    if (!value || value->is_null())
        return std::nullopt;
    return QString::fromStdString(jsonTextForm(*value));
}

QString toneName(CounterTone tone)
{
    switch (tone) {
    case CounterTone::orange:
        return QStringLiteral("orange");
    case CounterTone::red:
        return QStringLiteral("red");
    case CounterTone::faded:
        break;
    }
    return QStringLiteral("faded");
}

QString counterText(const QString& text, CountedField field)
{
    return QString::number(text.size()) + QLatin1Char('/') + QString::number(fieldLimit(field));
}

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
    DateTime now = DateTime::nowUtc();
    now.utc = true;
    return now.toIsoString();
}

} // namespace

SupportScreen::SupportScreen(QObject* parent)
    : SupportScreen(defaultDependencies().value_or(Dependencies {}), parent)
{
}

SupportScreen::SupportScreen(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(resolved(std::move(dependencies)))
{
    // The unread dots follow the last-seen map.
    page_.follow(settings(), &SettingsProvider::changed, this, &SupportScreen::ticketsChanged);
}

SupportScreen::~SupportScreen()
{
    dispose();
}

void SupportScreen::setDefaultDependencies(std::optional<Dependencies> dependencies)
{
    defaultDependencies() = std::move(dependencies);
}

void SupportScreen::setView(QQuickItem* view)
{
    if (view_ == view)
        return;
    view_ = view;
    // The texts follow the view's language.
    Q_EMIT changed();
    Q_EMIT ticketsChanged();
    Q_EMIT messagesChanged();
}

void SupportScreen::attach()
{
    page_.attach(this, view_, [this] {
        auto load = loadTickets();
        Q_UNUSED(load);
    });
}

void SupportScreen::dispose()
{
    stopAutoRefresh();
    page_.dispose();
}

const AppLocalizations& SupportScreen::texts() const
{
    LocalizationScope* scope = view_ ? LocalizationScope::nearest(view_) : nullptr;
    return scope && scope->messages() ? *scope->messages() : english();
}

void SupportScreen::show(MessageKind kind, const QString& text)
{
    if (page_.mounted())
        deps_.showMessage(view_, kind, text);
}

ApiProvider* SupportScreen::api() const
{
    try {
        return deps_.api();
    } catch (...) {
        return nullptr;
    }
}

SettingsProvider* SupportScreen::settings() const
{
    try {
        return deps_.settings();
    } catch (...) {
        return nullptr;
    }
}

void SupportScreen::cacheTickets()
{
    if (SettingsProvider* store = settings()) {
        Json list = Json::array();
        for (const Json& ticket : tickets_)
            list.push_back(ticket);
        auto cache = store->cacheSupportTickets(std::move(list));
        Q_UNUSED(cache);
    }
}

std::optional<std::size_t> SupportScreen::ticketIndex(const QString& id) const
{
    for (std::size_t i = 0; i < tickets_.size(); ++i)
        if (ticketIdOf(tickets_[i]) == id)
            return i;
    return std::nullopt;
}

// --- The ticket list ----------------------------------------------------------

QCoro::Task<> SupportScreen::loadTickets()
{
    const AnswerRound::Ticket shown = page_.ticket();
    QPointer<ApiProvider> provider = api();
    if (!provider) {
        isLoading_ = false;
        loadFailed_ = !loadedOnce_;
        Q_EMIT changed();
        co_return;
    }
    const quint64 epoch = replyEpoch_;
    isLoading_ = true;
    Q_EMIT changed();
    auto action = [provider]() -> QCoro::Task<ApiProvider::TicketLoad> {
        if (!provider)
            co_return ApiProvider::TicketLoad {};
        auto load = provider->loadSupportTickets();
        co_return co_await std::move(load);
    };
    // The provider's own limit is the same 30 s and runs out first, turning
    // into an empty failed load that says so; the user hears that the load
    // timed out either way.
    auto guarded = runWithTimeout(std::move(action), ViewContext(), false);
    RequestResult<ApiProvider::TicketLoad> result = co_await std::move(guarded);
    if (!shown)
        co_return;
    isLoading_ = false;
    const bool loaded = result.success && result.data && result.data->loaded;
    if (!result.success)
        show(MessageKind::error, QString::fromStdString(result.error.value_or(kGuardTimeoutText)));
    else if (!loaded && result.data && result.data->timedOut)
        show(MessageKind::error, QString::fromLatin1(kGuardTimeoutText));
    if (loaded && epoch == replyEpoch_) {
        tickets_ = std::move(result.data->tickets);
        loadedOnce_ = true;
        loadFailed_ = false;
        Q_EMIT ticketsChanged();
        cacheTickets();
    } else if (!loaded && !loadedOnce_) {
        // A failed load keeps what is shown and the cache; only a list
        // never shown says that it failed.
        loadFailed_ = true;
    }
    Q_EMIT changed();
}

bool SupportScreen::showEmpty() const
{
    return !isLoading_ && tickets_.empty() && !(loadFailed_ && !loadedOnce_);
}

bool SupportScreen::showLoadError() const
{
    return !isLoading_ && tickets_.empty() && loadFailed_ && !loadedOnce_;
}

QVariantList SupportScreen::ticketRows() const
{
    const AppLocalizations& messages = texts();
    TicketLastSeen lastSeen;
    if (SettingsProvider* store = settings()) {
        try {
            lastSeen = store->supportTicketLastSeen();
        } catch (...) {
            lastSeen.clear();
        }
    }
    QVariantList rows;
    for (const Json& ticket : tickets_) {
        const std::optional<QString> status = textField(ticket, "status");
        const TicketStatusStyle style = ticketStatusStyle(status);
        rows.append(QVariantMap {
            {QStringLiteral("id"), ticketIdOf(ticket)},
            {QStringLiteral("subject"), textField(ticket, "subject").value_or(QString())},
            {QStringLiteral("preview"), stripDeviceFooter(textField(ticket, "content").value_or(QString()))},
            {QStringLiteral("statusLabel"), ticketStatusLabel(messages, status)},
            {QStringLiteral("statusColor"), style.color},
            {QStringLiteral("statusIcon"), style.icon},
            {QStringLiteral("unread"), ticketHasUnreadReply(ticket, lastSeen)},
            {QStringLiteral("created"), formatTicketDate(messages, textField(ticket, "created_at"))},
        });
    }
    return rows;
}

void SupportScreen::pullRefresh(const QJSValue& done)
{
    auto run = [](QPointer<SupportScreen> self, QJSValue callback) -> QCoro::Task<> {
        if (self) {
            auto load = self->loadTickets();
            co_await std::move(load);
        }
        if (callback.isCallable())
            callback.call();
    };
    auto task = run(QPointer<SupportScreen>(this), done);
    Q_UNUSED(task);
}

// --- The new ticket -----------------------------------------------------------

void SupportScreen::setSubject(const QString& text)
{
    const QString limited = text.left(fieldLimit(CountedField::subject));
    if (limited == subject_)
        return;
    subject_ = limited;
    Q_EMIT fieldsChanged();
}

void SupportScreen::setMessage(const QString& text)
{
    const QString limited = text.left(fieldLimit(CountedField::message));
    if (limited == message_)
        return;
    message_ = limited;
    Q_EMIT fieldsChanged();
}

void SupportScreen::setReply(const QString& text)
{
    const QString limited = text.left(fieldLimit(CountedField::reply));
    if (limited == reply_)
        return;
    reply_ = limited;
    Q_EMIT fieldsChanged();
}

QString SupportScreen::subjectCounter() const
{
    return counterText(subject_, CountedField::subject);
}

QString SupportScreen::subjectTone() const
{
    return toneName(counterTone(CountedField::subject, static_cast<int>(subject_.size())));
}

QString SupportScreen::messageCounter() const
{
    return counterText(message_, CountedField::message);
}

QString SupportScreen::messageTone() const
{
    return toneName(counterTone(CountedField::message, static_cast<int>(message_.size())));
}

QString SupportScreen::replyCounter() const
{
    return reply_.isEmpty() ? QString() : counterText(reply_, CountedField::reply);
}

QString SupportScreen::replyTone() const
{
    return toneName(counterTone(CountedField::reply, static_cast<int>(reply_.size())));
}

void SupportScreen::tapSubmit()
{
    auto task = submitTicket();
    Q_UNUSED(task);
}

QCoro::Task<> SupportScreen::submitTicket()
{
    if (!tapThrottle(tap_keys::supportSubmit) || isSubmitting_)
        co_return;
    const QString subject = subject_.trimmed();
    const QString content = message_.trimmed();
    const AppLocalizations& messages = texts();
    if (subject.isEmpty() || content.isEmpty()) {
        show(MessageKind::error, messages.pleaseFillAllRequiredFields());
        co_return;
    }
    if (subject.size() < minimumSubjectLength) {
        show(MessageKind::error, messages.subjectTooShort(minimumSubjectLength));
        co_return;
    }
    QPointer<ApiProvider> provider = api();
    if (!provider) {
        show(MessageKind::error, messages.serviceUnavailable());
        co_return;
    }
    const AnswerRound::Ticket shown = page_.ticket();
    isSubmitting_ = true;
    Q_EMIT changed();
    auto action = [provider, subject, content]() -> QCoro::Task<std::optional<Json>> {
        if (!provider)
            throw AppException("Service unavailable");
        auto request = provider->submitSupportTicket(subject, content);
        co_return co_await std::move(request);
    };
    auto guarded = runWithTimeout(std::move(action), ViewContext(), false);
    RequestResult<std::optional<Json>> result = co_await std::move(guarded);
    if (!shown)
        co_return;
    if (result.success) {
        show(MessageKind::success, texts().supportRequestSubmitted());
        if (result.data && *result.data && (*result.data)->is_object()) {
            subject_.clear();
            message_.clear();
            Q_EMIT formCleared();
            Q_EMIT fieldsChanged();
            tickets_.insert(tickets_.begin(), **result.data);
            Q_EMIT ticketsChanged();
            cacheTickets();
            Q_EMIT tabRequested(0);
        }
    } else {
        show(MessageKind::error, newTicketErrorMessage(texts(), QString::fromStdString(result.error.value_or(""))));
    }
    isSubmitting_ = false;
    Q_EMIT changed();
}

void SupportScreen::showRateLimitMessage(const QString& error)
{
    show(MessageKind::error, rateLimitMessage(texts(), error));
}

// --- The open ticket ----------------------------------------------------------

void SupportScreen::tapTicket(int index)
{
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
            refreshSpinner_ = true;
            isRefreshing_ = true;
            Q_EMIT changed();
        }
        auto ended = qCoro(this, &SupportScreen::refreshFinished);
        co_await std::move(ended);
        co_return;
    }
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
            const QString openId = ticketIdOf(*shownTicket_);
            const auto fresh = std::find_if(result.tickets.begin(), result.tickets.end(),
                [&](const Json& ticket) { return ticketIdOf(ticket) == openId; });
            if (fresh != result.tickets.end()) {
                const Json freshTicket = *fresh;
                tickets_ = std::move(result.tickets);
                loadedOnce_ = true;
                loadFailed_ = false;
                Q_EMIT changed();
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
    const bool unchanged = list.size() == messages_.size()
        && (list.empty()
            || (sameField(list.back(), messages_.back(), "txt") && sameField(list.back(), messages_.back(), "from")
                && sameField(list.back(), messages_.back(), "time")));
    if (unchanged || !page_.mounted())
        return;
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
    if (textField(*shownTicket_, "status").value_or(QString()).toLower() == QLatin1String("closed")) {
        show(MessageKind::error, texts().ticketClosedOpenNew());
        co_return;
    }
    const AnswerRound::Ticket shown = page_.ticket();
    isSending_ = true;
    Q_EMIT changed();
    const QString ticketId = ticketIdOf(*shownTicket_);
    bool success = false;
    std::optional<QString> error;
    if (QPointer<ApiProvider> provider = api()) {
        const std::int64_t id
            = read::field(*shownTicket_, "id") && read::field(*shownTicket_, "id")->is_number_integer()
            ? read::field(*shownTicket_, "id")->get<std::int64_t>()
            : ticketId.toLongLong();
        auto request = provider->replyToTicket(id, text);
        const Json result = co_await std::move(request);
        if (result.is_boolean()) {
            success = result.get<bool>();
        } else if (result.is_object()) {
            const Json* flag = read::field(result, "success");
            success = flag && flag->is_boolean() && flag->get<bool>();
            if (const Json* text = read::field(result, "error"); text && !text->is_null())
                error = QString::fromStdString(jsonTextForm(*text));
        }
    }
    if (!shown)
        co_return;
    if (success) {
        Json reply = Json::object();
        reply["from"] = "user";
        reply["time"] = nowIsoUtc();
        reply["txt"] = text.toStdString();
        // The user may have left or changed the ticket while it was sent:
        // the reply belongs to its own ticket's conversation only.
        const bool stillOpen = shownTicket_ && ticketIdOf(*shownTicket_) == ticketId;
        if (stillOpen)
            messages_.push_back(reply);
        if (const auto index = ticketIndex(ticketId)) {
            Json& ticket = tickets_[*index];
            Json responses = Json::array();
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

QVariantMap SupportScreen::shownTicketRow() const
{
    if (!shownTicket_)
        return {};
    const AppLocalizations& messages = texts();
    const std::optional<QString> status = textField(*shownTicket_, "status");
    const TicketStatusStyle style = ticketStatusStyle(status);
    const std::optional<QString> subject = textField(*shownTicket_, "subject");
    return QVariantMap {
        {QStringLiteral("title"), QLatin1Char('#') + ticketIdOf(*shownTicket_)},
        {QStringLiteral("subject"), subject.value_or(QString())},
        {QStringLiteral("hasSubject"), subject.has_value()},
        {QStringLiteral("statusLabel"), ticketStatusLabel(messages, status)},
        {QStringLiteral("statusColor"), style.color},
        {QStringLiteral("statusIcon"), style.icon},
        {QStringLiteral("created"), formatTicketDate(messages, textField(*shownTicket_, "created_at"))},
    };
}

QVariantList SupportScreen::messageRows() const
{
    const AppLocalizations& messages = texts();
    QVariantList rows;
    for (const Json& message : messages_) {
        const bool isUser = textField(message, "from").value_or(QStringLiteral("user")) == QLatin1String("user");
        rows.append(QVariantMap {
            {QStringLiteral("isUser"), isUser},
            {QStringLiteral("sender"), isUser ? messages.you() : messages.supportTitle()},
            {QStringLiteral("txt"), textField(message, "txt").value_or(QString())},
            {QStringLiteral("age"), formatReplyAge(messages, textField(message, "time"))},
        });
    }
    return rows;
}

} // namespace quorval
