/*
 * Carries the provider's notices into a list model and runs the screen's actions as coroutines.
 * Each change of the provider goes through showNotices, which feeds the model only when the
 * notices or the language differ, and then out as changed, on which the view reads the getters
 * again. Loading, marking all as read and publishing carry a page ticket and test it after their
 * waits, before they touch the screen. The compose form belongs to its dialog and publishes
 * through the provider, not through this object.
 */
#include "support/notices/notices_screen.h"

#include "api/api_provider.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "support/notices/notice_compose_form.h"
#include "support/notices/notice_time.h"
#include "ui/messenger/messenger_host.h"
#include "ui/messenger/modal_route.h"
#include "ui/messenger/vmx_messenger.h"
#include "ui/views/pull_to_refresh_state.h"

#include <QQuickWindow>

#include <QCoro/QCoroSignal>

namespace quorval {

namespace {

const QUrl kComposeUrl(QStringLiteral("qrc:/Quorval/Support/notices/NoticeComposeDialog.qml"));

ModalRoute* openComposeDialog(QQuickItem* view, NoticeComposeForm* form)
{
    return VmxMessenger::openRoute(view, kComposeUrl, {{QStringLiteral("form"), QVariant::fromValue(form)}});
}

std::optional<NoticesScreen::Dependencies>& defaultDependencies()
{
    static std::optional<NoticesScreen::Dependencies> dependencies;
    return dependencies;
}

NoticesScreen::Dependencies resolved(NoticesScreen::Dependencies dependencies)
{
    // Each function is filled in on its own, so a caller may replace one and keep the app's other.
    if (!dependencies.api)
        dependencies.api = [] { return findApiProvider(); };
    if (!dependencies.openCompose)
        dependencies.openCompose = &openComposeDialog;
    return dependencies;
}

AppLocalizations& english()
{
    static const std::unique_ptr<AppLocalizations> messages = AppLocalizations::forLocale(localeFromCode("en"));
    return *messages;
}

// The form outlives no publication it started: the texts and the provider
// travel with the call.
QCoro::Task<bool> publishThrough(QPointer<ApiProvider> api, QString title, QString content)
{
    // A provider that is gone counts as a failed publication, so the form reports it like any
    // other failure.
    if (!api)
        co_return false;
    auto publication = api->publishNotice(std::move(title), std::move(content));
    co_return co_await std::move(publication);
}

// The fallback's type is also the result's type, so the value read is converted to it.
template <typename Read, typename T> T guarded(Read&& read, T fallback)
{
    try {
        return read();
    } catch (...) {
        return fallback;
    }
}

} // namespace

NoticesScreen::NoticesScreen(QObject* parent)
    : NoticesScreen(defaultDependencies().value_or(Dependencies {}), parent)
{
}

NoticesScreen::NoticesScreen(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , dependencies_(resolved(std::move(dependencies)))
    , notices_(new RecordListModel(QStringLiteral("id"), this))
{
    // The lookup happens once, here. When it throws or finds nothing, api_ stays null and the
    // getters answer as for an empty list.
    try {
        api_ = dependencies_.api();
    } catch (...) {
        api_ = nullptr;
    }
    if (api_)
        page_.follow(api_.data(), &ApiProvider::changed, this, [this] {
            // The model is brought up to date before the signal, so that a binding woken by it
            // finds rows and getters in step.
            showNotices();
            Q_EMIT changed();
        });
    // Shows what the provider already holds, without waiting for its next change.
    showNotices();
}

NoticesScreen::~NoticesScreen()
{
    dispose();
}

void NoticesScreen::setDefaultDependencies(std::optional<Dependencies> dependencies)
{
    defaultDependencies() = std::move(dependencies);
}

void NoticesScreen::attach(QQuickItem* view)
{
    page_.attach(this, view, [this] {
        // False keeps a failed first load from raising a message; the body's error state tells of
        // it instead.
        auto load = loadNotices(false);
        Q_UNUSED(load);
    });
}

void NoticesScreen::dispose()
{
    page_.dispose();
}

void NoticesScreen::setLocaleCode(const QString& code)
{
    if (code == localeCode_)
        return;
    // Set before showNotices, which finds the language change by comparing this with shownLocale_.
    localeCode_ = code;
    showNotices();
    Q_EMIT changed();
}

QString NoticesScreen::text(const char* id) const
{
    // English stands in when there is no view, no scope around it or no messages in the scope.
    LocalizationScope* scope = page_.view() ? LocalizationScope::nearest(page_.view()) : nullptr;
    const AppLocalizations* messages = scope && scope->messages() ? scope->messages() : &english();
    return messages->property(id).toString();
}

void NoticesScreen::showError(const char* id) const
{
    if (page_.mounted())
        VmxMessenger::showError(page_.view(), text(id));
}

void NoticesScreen::showSuccess(const char* id) const
{
    if (page_.mounted())
        VmxMessenger::showSuccess(page_.view(), text(id));
}

QCoro::Task<> NoticesScreen::loadNotices(bool showError)
{
    // Taken before the first wait, so that it stands for the page as it was when the load was
    // asked for.
    const AnswerRound::Ticket shown = page_.ticket();
    QPointer<ApiProvider> api = api_;
    bool loaded = false;
    if (api && isLoading()) {
        // Another load runs (the provider's own after a sign-in or the
        // start), and the provider would answer this one false at once: that
        // is no failure. The screen shows what the running load leaves, and
        // the wait ends with it, telling its failure as its own.
        while (shown && api && isLoading()) {
            // Any change of the provider ends this wait, not only the end of the load, hence the
            // loop. Its condition tests the ticket first, because isLoading reads this object's
            // api_.
            auto change = qCoro(api.data(), &ApiProvider::changed);
            co_await std::move(change);
        }
        loaded = api && !api->noticesLoadFailed();
    } else if (api) {
        try {
            auto load = api->loadNotices();
            loaded = co_await std::move(load);
        } catch (...) {
            // A load that throws counts the same as one that answers false.
            loaded = false;
        }
    }
    // From here on the screen's own members are written, which only a ticket that still holds
    // allows.
    if (!shown)
        co_return;
    const bool failedBefore = loadFailed_;
    // Only the body's empty state tells of a failure; one that comes with
    // notices already shown leaves them.
    loadFailed_ = !loaded && noticesEmpty();
    if (failedBefore != loadFailed_)
        Q_EMIT changed();
    // With three notices on screen a failed pull leaves loadFailed_ false, yet still raises this
    // message. The "this->" is needed because the parameter hides the method of the same name.
    if (!loaded && showError)
        this->showError("unableToRefreshNotices");
}

QCoro::Task<> NoticesScreen::markRead(QString noticeId)
{
    QPointer<ApiProvider> api = api_;
    if (!api)
        co_return;
    const std::string id = noticeId.toStdString();
    // Stays false for an id the provider does not hold, so an unknown or already read notice sends
    // no request.
    bool unread = false;
    for (const Notice& notice : api->notices())
        if (notice.id == id)
            unread = !notice.isRead;
    if (!unread)
        co_return;
    // A failure is dropped without a message; the provider's own state decides what the card
    // shows.
    try {
        auto mark = api->markNoticeRead(noticeId);
        co_await std::move(mark);
    } catch (...) {
    }
}

QCoro::Task<> NoticesScreen::markAllRead()
{
    const AnswerRound::Ticket shown = page_.ticket();
    QPointer<ApiProvider> api = api_;
    if (!api)
        co_return;
    // Only an exception counts as a failure here; what the awaited call returns is not looked at.
    bool failed = false;
    try {
        auto mark = api->markAllNoticesRead();
        co_await std::move(mark);
    } catch (...) {
        failed = true;
    }
    if (failed && shown)
        showError("unableToRefreshNotices");
}

QCoro::Task<> NoticesScreen::composeNotice()
{
    QPointer<ApiProvider> api = api_;
    if (!api || !page_.mounted())
        co_return;
    // The form has no parent yet and is owned here until a dialog takes it. Its function captures
    // the provider, not the screen, so a publication can go on without the screen.
    auto* form = new NoticeComposeForm(
        [api](QString title, QString content) { return publishThrough(api, std::move(title), std::move(content)); });
    QPointer<ModalRoute> route = dependencies_.openCompose(page_.view(), form);
    if (!route) {
        // No dialog took the form, so it is deleted here.
        delete form;
        co_return;
    }
    // From now on the form is destroyed together with the dialog.
    form->setParent(route);
    // The dialog stays open while the notice goes out: a failure keeps
    // the texts, a success closes it.
    connect(form, &NoticeComposeForm::published, route, [this, shown = page_.ticket(), route](bool success) {
        // Closing comes before the ticket test, so a sent notice closes its dialog even when the
        // page takes no more messages.
        if (success && route)
            route->close(true);
        // The connection lives as long as the dialog, not the screen, so the ticket is what keeps
        // the calls below off a page that has ended.
        if (!shown)
            return;
        if (success)
            showSuccess("noticeSentToAllUsers");
        else
            showError("unableToSendNotice");
    });
    // The coroutine stays suspended until the dialog has its result, so a caller that awaits it
    // waits for the closing.
    auto closing = routeResult(route);
    co_await std::move(closing);
}

void NoticesScreen::pullRefresh(const QJSValue& done)
{
    // Unlike the first load, a pull asks for the message on failure.
    PullToRefreshState::resolveWhenDone(loadNotices(true), done);
}

void NoticesScreen::tapCard(const QString& noticeId)
{
    // The view cannot wait for a task, so the handle is let go and the coroutine runs on by
    // itself.
    auto task = markRead(noticeId);
    Q_UNUSED(task);
}

void NoticesScreen::tapMarkAll()
{
    auto task = markAllRead();
    Q_UNUSED(task);
}

void NoticesScreen::tapCompose()
{
    auto task = composeNotice();
    Q_UNUSED(task);
}

bool NoticesScreen::available() const
{
    return !api_.isNull();
}

namespace {

// What a notice's card shows, folded into one value: a card is made again
// only when this changes (or the language does).
quint64 stampOf(const Notice& notice)
{
    // Each step takes in the seed so far, so the order of the fields counts and not only their
    // values.
    const auto mix = [](quint64 seed, quint64 value) {
        return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
    };
    // The id is left out because it goes to the model beside the stamp, as the row's key.
    quint64 stamp = std::hash<std::string> {}(notice.title);
    stamp = mix(stamp, std::hash<std::string> {}(notice.content));
    stamp = mix(stamp, quint64(notice.createdAt.time.time_since_epoch().count()));
    stamp = mix(stamp, notice.createdAt.utc ? 1 : 2);
    return mix(stamp, notice.isRead ? 3 : 4);
}

} // namespace

void NoticesScreen::showNotices()
{
    // The provider tells of every change at once; most leave the notices
    // as they were, and neither a copy nor 10,000 rows are made for those.
    static const std::vector<Notice> none;
    const std::vector<Notice>& list = api_ ? api_->notices() : none;
    // shownLocale_ starts empty, so the first call gets past this even without notices and lines_
    // is set from then on.
    if (list == shownNotices_ && localeCode_ == shownLocale_)
        return;
    // Worked out before shownLocale_ is overwritten below; the first fill is no change of
    // language.
    const bool relocalised = !shownLocale_.isEmpty() && localeCode_ != shownLocale_;
    // A card's row is made when the list first shows it, so opening a long
    // list costs the cards in view, not every notice.
    shownNotices_ = list;
    shownLocale_ = localeCode_;
    // This and shownNotices_ must be in place before setLazyRows, since the row function reads
    // both.
    lines_.emplace(NoticeTime::localeFor(localeCode_));
    QStringList keys;
    QList<quint64> stamps;
    keys.reserve(qsizetype(list.size()));
    stamps.reserve(qsizetype(list.size()));
    for (const Notice& notice : list) {
        keys.append(QString::fromStdString(notice.id));
        stamps.append(stampOf(notice));
    }
    // Rows are made later, by index into shownNotices_, so keys, stamps and that list must keep
    // the same order and length.
    notices_->setLazyRows(keys, stamps, [this](int row) {
        const Notice& notice = shownNotices_.at(size_t(row));
        return QVariantMap {{QStringLiteral("id"), QString::fromStdString(notice.id)},
            {QStringLiteral("title"), QString::fromStdString(notice.title)},
            {QStringLiteral("content"), QString::fromStdString(notice.content)},
            {QStringLiteral("isRead"), notice.isRead}, {QStringLiteral("timestamp"), lines_->of(notice.createdAt)}};
    });
    // The stamps hold no language, so after a switch they are equal and the old timestamps would
    // stay.
    if (relocalised)
        notices_->rebuildAll();
}

bool NoticesScreen::noticesEmpty() const
{
    // A missing provider, or one that throws, reads as having no notices.
    return !api_ || guarded([&] { return api_->notices().empty(); }, true);
}

qint64 NoticesScreen::unreadCount() const
{
    return api_ ? guarded([&] { return static_cast<qint64>(api_->unreadNoticeCount()); }, qint64 {0}) : 0;
}

bool NoticesScreen::isAdmin() const
{
    return api_ && guarded([&] { return api_->isAdmin(); }, false);
}

bool NoticesScreen::isLoading() const
{
    return api_ && guarded([&] { return api_->isLoadingNotices(); }, false);
}

bool NoticesScreen::showSpinner() const
{
    // A reload over notices already shown has no spinner.
    return isLoading() && noticesEmpty();
}

bool NoticesScreen::showEmpty() const
{
    // At most one of spinner, empty state and load error is true, and none while there are
    // notices. Without a provider, a finished load sets loadFailed_, so the error shows and not
    // this.
    return !isLoading() && noticesEmpty() && !loadFailed_;
}

bool NoticesScreen::showLoadError() const
{
    return !isLoading() && noticesEmpty() && loadFailed_;
}

} // namespace quorval
