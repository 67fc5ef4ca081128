/*
 * Runs the ticket list and the new-ticket form behind the support view. Loading replaces the held
 * tickets and submitting puts the new one in front; ticketsChanged then rebuilds the rows of the
 * list model, and the list is handed to the settings store as a cache. Work that waits takes a
 * page ticket first, and a load also notes two counters, so an answer for a page that is gone, an
 * ended session or an outdated list is dropped. The provider and the store are looked up again at
 * each use and may be absent. The view has to be set before attach, which arranges the first load.
 */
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
#include "ui/views/pull_to_refresh_state.h"

#include <QJSValue>

namespace quorval {

namespace {

// A function-local static is made on first use, so it is ready whenever a state is constructed.
// While it is empty, resolved() supplies the real services.
std::optional<SupportScreen::Dependencies>& defaultDependencies()
{
    static std::optional<SupportScreen::Dependencies> dependencies;
    return dependencies;
}

// Each gap is filled on its own: dependencies that bring just a clock keep it and get the real
// provider, store and messenger. Afterwards all four members are set, so the rest of the class
// calls them without a check.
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

// The fallback for a view without messages of its own. It is built once and kept for the life of
// the program, so the reference handed out stays valid.
const AppLocalizations& english()
{
    static const std::unique_ptr<AppLocalizations> messages = AppLocalizations::forLocale(localeFromCode("en"));
    return *messages;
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
    // Returned after the switch, so that a value outside the three tones also gets a name the view
    // knows.
    return QStringLiteral("faded");
}

// Measures with perceivedLength, as the tone does, so the number and its colour are judged by the
// same count.
QString counterText(const QString& text, CountedField field)
{
    return QString::number(perceivedLength(text)) + QLatin1Char('/') + QString::number(fieldLimit(field));
}

} // namespace

// The defaults are copied, so changing them later leaves states that already exist as they are.
SupportScreen::SupportScreen(QObject* parent)
    : SupportScreen(defaultDependencies().value_or(Dependencies {}), parent)
{
}

SupportScreen::SupportScreen(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(resolved(std::move(dependencies)))
    , ticketList_(new RecordListModel(QStringLiteral("id"), this))
    // A conversation only grows at its end and has no ids: a bubble is
    // known by its place, so a new message is one more row.
    , messageList_(new RecordListModel([](const QVariantMap&) { return QString(); }, this))
{
    // Connected before anything can emit, because these two slots are what fills the list models:
    // code that changes tickets_ or messages_ must emit the matching signal or the view keeps the
    // old rows.
    connect(this, &SupportScreen::ticketsChanged, this, &SupportScreen::feedTickets);
    connect(this, &SupportScreen::messagesChanged, this, &SupportScreen::feedMessages);
    // The unread dots follow the last-seen map; the store's other changes
    // (among them this screen's own caching of the list) leave the cards.
    page_.follow(settings(), &SettingsProvider::changed, this, [this] {
        // fedLastSeen_ is the map the present rows were made with. Comparing against it lets this
        // handler ignore store changes that move no unread dot.
        if (lastSeen() != fedLastSeen_)
            Q_EMIT ticketsChanged();
    });
    if (ApiProvider* provider = api()) {
        shownAccount_ = provider->accountTicket();
        page_.follow(provider, &ApiProvider::changed, this, [this] { followSession(); });
    }
}

// Runs at each change of the provider, so it first sorts out the changes that matter: while
// shownAccount_ still holds, the account is the same and nothing happens. Once it has lapsed, a
// new one is taken and the state goes back to that of a screen that has loaded nothing.
void SupportScreen::followSession()
{
    ApiProvider* provider = api();
    if (!provider || shownAccount_ || !page_.mounted())
        return;
    shownAccount_ = provider->accountTicket();
    stopAutoRefresh();
    // A load or refresh still on its way belongs to the ended session.
    ++listLoads_;
    ++replyEpoch_;
    tickets_.clear();
    shownTicket_.reset();
    messages_.clear();
    loadedOnce_ = false;
    loadFailed_ = false;
    // The load dropped by the new listLoads_ value returns without touching the spinner, so it has
    // to be lowered here.
    isLoading_ = false;
    Q_EMIT changed();
    Q_EMIT ticketsChanged();
    Q_EMIT messagesChanged();
    // A page that is not attached yet gets its list from attach(). The task is not awaited;
    // loadTickets handles its own outcome.
    if (provider->isLoggedIn() && page_.attached()) {
        auto load = loadTickets();
        Q_UNUSED(load);
    }
}

// QML may have called dispose() already, so both of its steps have to bear a second call.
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
    // Setting the same view again must not follow its language scope a second time.
    if (view_ == view)
        return;
    view_ = view;
    // The texts follow the view's language, now and at each change of it.
    page_.follow(LocalizationScope::attachedTo(view), &LocalizationScopeAttached::messagesChanged, this, [this] {
        Q_EMIT changed();
        Q_EMIT ticketsChanged();
        Q_EMIT messagesChanged();
    });
    // Labels and dates are written into the rows as finished text, so a new view, perhaps in
    // another language, needs both lists made again and not just the properties.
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

// Looks up the nearest scope at each call, so a change of language is picked up. Ask again after a
// co_await instead of keeping the reference, as submitTicket does: the view's messages may have
// been replaced meanwhile.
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
    // A lookup that throws counts as no provider, so callers have one case to handle: null.
    // settings() follows the same rule.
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

// Copies the list, so tickets_ stays usable, and does not wait for the store to finish. Call it
// after tickets_ has its new content.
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

// Finds a ticket again after a wait, when a new ticket or a fresh list may have moved it or
// removed it. An index kept from before the wait would not do.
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
    // The page ticket, replyEpoch_ and the load's own number are all noted before the wait and
    // compared after it. If load 1 is running when a pull starts load 2, listLoads_ is 2 and the
    // answer to load 1 is ignored, even when it comes last.
    const AnswerRound::Ticket shown = page_.ticket();
    QPointer<ApiProvider> provider = api();
    if (!provider) {
        isLoading_ = false;
        // Without a provider a list that was loaded before stays on show; the load error is kept
        // for a screen that never had one.
        loadFailed_ = !loadedOnce_;
        Q_EMIT changed();
        co_return;
    }
    const quint64 epoch = replyEpoch_;
    const quint64 load = ++listLoads_;
    isLoading_ = true;
    Q_EMIT changed();
    // The provider is held weakly because it may be destroyed before the guard runs the action, so
    // it is tested again inside.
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
    // A newer load (a pull meanwhile) has the last word, whichever answer
    // comes first, and the spinner is its own.
    if (!shown || load != listLoads_)
        co_return;
    // The list of a session that ended is nobody's: nothing is shown or
    // cached.
    if (result.sessionEnded) {
        isLoading_ = false;
        Q_EMIT changed();
        co_return;
    }
    isLoading_ = false;
    // Three things must hold: the guard let the request finish, it brought data, and the provider
    // says that data is a real list. An empty list with loaded set is a valid answer.
    const bool loaded = result.success && result.data && result.data->loaded;
    if (!result.success)
        show(MessageKind::error, QString::fromStdString(result.error.value_or(kGuardTimeoutText)));
    else if (!loaded && result.data && result.data->timedOut)
        show(MessageKind::error, QString::fromLatin1(kGuardTimeoutText));
    // If the epoch moved, the answer arrived but lacks a reply or ticket sent meanwhile. For
    // example, a load begun at epoch 0 is skipped once a submitted ticket has made it 1; tickets_,
    // the cache and the failure flag then stay untouched.
    if (loaded && epoch == replyEpoch_) {
        // A list as it was keeps its cards as they are.
        if (result.data->tickets != tickets_) {
            tickets_ = std::move(result.data->tickets);
            Q_EMIT ticketsChanged();
        }
        loadedOnce_ = true;
        loadFailed_ = false;
        cacheTickets();
    } else if (!loaded && !loadedOnce_) {
        // A failed load keeps what is shown and the cache; only a list
        // never shown says that it failed.
        loadFailed_ = true;
    }
    Q_EMIT changed();
}

// isLoading_ starts as true, so a new screen shows neither this nor the load error. After that the
// two exclude each other: a failure before the first good load is an error, while an empty list
// that did load reads as empty.
bool SupportScreen::showEmpty() const
{
    return !isLoading_ && tickets_.empty() && !(loadFailed_ && !loadedOnce_);
}

bool SupportScreen::showLoadError() const
{
    return !isLoading_ && tickets_.empty() && loadFailed_ && !loadedOnce_;
}

// A store that throws while reading counts as having no marks, so building the rows never fails on
// it.
TicketLastSeen SupportScreen::lastSeen() const
{
    if (SettingsProvider* store = settings()) {
        try {
            return store->supportTicketLastSeen();
        } catch (...) {
        }
    }
    return {};
}

QVariantList SupportScreen::ticketRows() const
{
    return ticketRows(lastSeen());
}

// Takes the map as an argument so that feedTickets can record the very map the rows were made
// from.
QVariantList SupportScreen::ticketRows(const TicketLastSeen& lastSeen) const
{
    const AppLocalizations& messages = texts();
    QVariantList rows;
    rows.reserve(qsizetype(tickets_.size()));
    for (const Json& ticket : tickets_) {
        // A missing status is passed on as missing, not as empty text, and the style and label
        // helpers decide how it looks.
        const std::optional<QString> status = ticketFieldText(ticket, "status");
        const TicketStatusStyle style = ticketStatusStyle(status);
        rows.append(QVariantMap {
            {QStringLiteral("id"), ticketIdOf(ticket)},
            {QStringLiteral("subject"), ticketFieldText(ticket, "subject").value_or(QString())},
            {QStringLiteral("preview"), stripDeviceFooter(ticketFieldText(ticket, "content").value_or(QString()))},
            {QStringLiteral("statusLabel"), ticketStatusLabel(messages, status)},
            {QStringLiteral("statusColor"), style.color},
            {QStringLiteral("statusIcon"), style.icon},
            {QStringLiteral("unread"), ticketHasUnreadReply(ticket, lastSeen)},
            {QStringLiteral("created"), formatTicketDate(messages, ticketFieldText(ticket, "created_at"))},
        });
    }
    return rows;
}

void SupportScreen::feedTickets()
{
    if (!page_.mounted())
        return;
    // Recorded before the rows are set, so that the store handler compares with what is on show.
    fedLastSeen_ = lastSeen();
    ticketList_->setRows(ticketRows(fedLastSeen_));
}

void SupportScreen::pullRefresh(const QJSValue& done)
{
    PullToRefreshState::resolveWhenDone(loadTickets(), done);
}

// --- The new ticket -----------------------------------------------------------

void SupportScreen::setSubject(const QString& text)
{
    // The limit is applied here, so text from the view cannot get past it. When the cut text
    // equals the kept one nothing is emitted, which keeps a field bound both ways from signalling
    // back and forth.
    const QString limited = leftPerceived(text, fieldLimit(CountedField::subject));
    if (limited == subject_)
        return;
    subject_ = limited;
    Q_EMIT fieldsChanged();
}

void SupportScreen::setMessage(const QString& text)
{
    const QString limited = leftPerceived(text, fieldLimit(CountedField::message));
    if (limited == message_)
        return;
    message_ = limited;
    Q_EMIT fieldsChanged();
}

void SupportScreen::setReply(const QString& text)
{
    const QString limited = leftPerceived(text, fieldLimit(CountedField::reply));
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
    return toneName(counterTone(CountedField::subject, perceivedLength(subject_)));
}

QString SupportScreen::messageCounter() const
{
    return counterText(message_, CountedField::message);
}

QString SupportScreen::messageTone() const
{
    return toneName(counterTone(CountedField::message, perceivedLength(message_)));
}

QString SupportScreen::replyCounter() const
{
    return reply_.isEmpty() ? QString() : counterText(reply_, CountedField::reply);
}

QString SupportScreen::replyTone() const
{
    return toneName(counterTone(CountedField::reply, perceivedLength(reply_)));
}

void SupportScreen::tapSubmit()
{
    auto task = submitTicket();
    Q_UNUSED(task);
}

QCoro::Task<> SupportScreen::submitTicket()
{
    // The throttle stops quick repeated taps; isSubmitting_ covers the whole wait, which can last
    // much longer. Without it a later tap would make a second ticket.
    if (!tapThrottle(tap_keys::supportSubmit) || isSubmitting_)
        co_return;
    // The checks and the request use the trimmed text, so spaces neither fill a field nor help to
    // reach the minimum: a subject of two letters with two spaces on each side counts as 2, below
    // 5, and is refused.
    const QString subject = subject_.trimmed();
    const QString content = message_.trimmed();
    const AppLocalizations& messages = texts();
    if (subject.isEmpty() || content.isEmpty()) {
        show(MessageKind::error, messages.pleaseFillAllRequiredFields());
        co_return;
    }
    if (perceivedLength(subject) < minimumSubjectLength) {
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
    // Holds copies of both texts, since the user can go on editing the fields while the request
    // runs.
    auto action = [provider, subject, content]() -> QCoro::Task<std::optional<Json>> {
        if (!provider)
            throw AppException("Service unavailable");
        auto request = provider->submitSupportTicket(subject, content);
        co_return co_await std::move(request);
    };
    // A ticket is not made twice: past the limit the form stays busy, says
    // the outcome is not known yet and takes the answer when it comes.
    const QPointer<SupportScreen> self(this);
    // This callback can run when the screen is already gone, so it holds a weak pointer as well as
    // the page ticket.
    auto guarded = runUntilAnswered(std::move(action), ViewContext(), false, [self, shown] {
        if (self && shown)
            self->show(MessageKind::error, self->texts().requestOutcomeUnknown());
    });
    RequestResult<std::optional<Json>> result = co_await std::move(guarded);
    // Two separate questions: self tells whether the object still exists and must come before any
    // member is used; shown tells whether the page is still the one that asked. If just the page
    // has gone, the busy flag is lowered and nothing is said.
    if (!self)
        co_return;
    if (!shown) {
        isSubmitting_ = false;
        Q_EMIT changed();
        co_return;
    }
    if (result.sessionEnded) {
        isSubmitting_ = false;
        Q_EMIT changed();
        co_return;
    }
    if (result.success) {
        show(MessageKind::success, texts().supportRequestSubmitted());
        // The answer is wrapped twice, by the guard's result and by the request's own optional,
        // and must then be an object. Otherwise there is no ticket to insert, and the form keeps
        // its text.
        if (result.data && *result.data && (*result.data)->is_object()) {
            subject_.clear();
            message_.clear();
            Q_EMIT formCleared();
            Q_EMIT fieldsChanged();
            // The newest ticket goes first, which moves the others down by one: the card at index
            // 0 is now at 1.
            tickets_.insert(tickets_.begin(), **result.data);
            // A list load that began before it carries no such ticket.
            ++replyEpoch_;
            Q_EMIT ticketsChanged();
            cacheTickets();
            Q_EMIT tabRequested(0);
        }
    } else {
        show(MessageKind::error, newTicketErrorMessage(texts(), QString::fromStdString(result.error.value_or(""))));
    }
    // Both outcomes meet here, so a refused ticket frees the form for another try with its text
    // still in place.
    isSubmitting_ = false;
    Q_EMIT changed();
}

void SupportScreen::showRateLimitMessage(const QString& error)
{
    show(MessageKind::error, rateLimitMessage(texts(), error));
}

} // namespace quorval
