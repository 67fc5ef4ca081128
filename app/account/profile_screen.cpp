/*
 * Backs the profile tab: its getters work out what is displayed on demand from the API and
 * settings providers, either of which may be absent, and shownChanged makes the view read them
 * again. Once attachProviders has run, the providers' own change signals feed that same signal.
 * Taps arrive as plain methods; work that has to wait runs in a coroutine, which takes a ticket
 * from page_ first and tests it before touching the screen afterwards. dispose ends the page and
 * drops the one pending timer.
 */
#include "account/profile_screen.h"

#include "account/account_display.h"
#include "account/account_logging.h"
#include "api/provider_json.h"
#include "core/services/tap_throttle.h"
#include "l10n/language_names.h"
#include "ui/messenger/modal_route.h"
#include "ui/messenger/vmx_messenger.h"
#include "ui/views/membership_style.h"
#include "ui/views/pull_to_refresh_state.h"
#include "ui/views/text_masks.h"

#include <QVariantMap>

namespace quorval {

namespace {

// Marks the row for following the system in the language sheet. It is never handed to the settings
// store, since runSelectLanguage turns it into nullopt.
const QString kSystemCode = QStringLiteral("system");
const QUrl kRatingDialogUrl(QStringLiteral("qrc:/Quorval/Account/RatingDialog.qml"));

// Over the view's window, as a dialog a tap beside closes.
void openRatingDialog(QQuickItem* view)
{
    VmxMessenger::openRoute(view, kRatingDialogUrl);
}

} // namespace

ProfileScreen::ProfileScreen(QObject* parent)
    : ProfileScreen(defaultDependencies(), parent)
{
}

ProfileScreen::ProfileScreen(AccountScreenDependencies dependencies, QObject* parent)
    : QObject(parent)
    , AccountStateBase(dependencies)
{
}

ProfileScreen::~ProfileScreen()
{
    // Gives the same teardown to an object destroyed without the view having called dispose.
    dispose();
}

void ProfileScreen::setView(QQuickItem* view)
{
    if (view_ == view)
        return;
    view_ = view;
    Q_EMIT viewChanged();
    // The provider-backed properties notify through shownChanged, so they are read again along
    // with the view.
    Q_EMIT shownChanged();
}

void ProfileScreen::setShowLoginGuide(bool show)
{
    if (showLoginGuide_ == show)
        return;
    showLoginGuide_ = show;
    // A changed flag starts or stops the guide; the same flag again keeps
    // it standing where a tap on the card stopped it.
    guideRunning_ = show;
    Q_EMIT guideChanged();
}

void ProfileScreen::setSupportTickets(SupportTicketSeam* seam)
{
    if (supportTickets_ == seam)
        return;
    // Held in a QPointer, so a seam destroyed elsewhere reads as null, and unreadTicketReply then
    // answers false.
    supportTickets_ = seam;
    Q_EMIT shownChanged();
}

// Routes both providers' change signals into shownChanged, so one signal refreshes all the getters
// that read them. A missing provider is skipped, and the closing emit lets the view catch up with
// changes made before the connections existed.
void ProfileScreen::attachProviders()
{
    if (!page_.mounted())
        return;
    if (ApiProvider* provider = api())
        page_.follow(provider, &ApiProvider::changed, this, &ProfileScreen::shownChanged);
    if (SettingsProvider* store = settings())
        page_.follow(store, &SettingsProvider::changed, this, &ProfileScreen::shownChanged);
    Q_EMIT shownChanged();
}

// The page ends before the timer is let go, so a logout callback that still ran would find
// mounted() false and show nothing.
void ProfileScreen::dispose()
{
    if (!page_.dispose())
        return;
    logoutTimer_.reset();
    guideRunning_ = false;
}

// --- What the tab shows ------------------------------------------------------

QString ProfileScreen::visitor() const
{
    const ApiProvider* provider = api();
    if (!provider)
        return QStringLiteral("none");
    // The session is tested before the guest flag, so a provider without one counts as signed out
    // whatever isGuest() says.
    if (!provider->isLoggedIn())
        return QStringLiteral("signedOut");
    return provider->isGuest() ? QStringLiteral("guest") : QStringLiteral("member");
}

QString ProfileScreen::name() const
{
    const ApiProvider* provider = api();
    if (!provider)
        return QString();
    return provider->isGuest() ? texts().guest() : provider->displayName();
}

bool ProfileScreen::usernameAccount() const
{
    return readIsUsernameAccountSafely(api());
}

// Picks one identifying text by the kind of account: a fixed sentence for a guest, the username
// for a username account, the e-mail otherwise. The guest test comes first, so a guest never shows
// either of the others, and an absent value becomes an empty string.
QString ProfileScreen::identifier() const
{
    const ApiProvider* provider = api();
    if (!provider)
        return QString();
    if (provider->isGuest())
        return texts().usingTemporaryGuestAccount();
    if (readIsUsernameAccountSafely(provider))
        return readUsernameSafely(provider).value_or(QString());
    return provider->email().value_or(QString());
}

QString ProfileScreen::userId() const
{
    const ApiProvider* provider = api();
    return provider ? provider->userId() : QString();
}

// For display only: copyUserId puts the full id on the clipboard.
QString ProfileScreen::maskedUserId() const
{
    return maskIdentifier(userId());
}

bool ProfileScreen::refreshingMembership() const
{
    const ApiProvider* provider = api();
    return provider && provider->isRefreshingMembership();
}

QString ProfileScreen::statusText() const
{
    const ApiProvider* provider = api();
    if (!provider)
        return QString();
    // The second argument is true during a refresh and also while the membership is unknown, so
    // memberCardStatus treats the two cases alike.
    return memberCardStatus(
        provider->membership(), provider->isRefreshingMembership() || provider->isMembershipUnknown());
}

// Derived from the very text statusText returns, so the badge's colours and its label cannot
// disagree. badgeEnd takes the other half of the same pair.
QColor ProfileScreen::badgeStart() const
{
    return membershipBadgeGradient(statusText()).first;
}

QColor ProfileScreen::badgeEnd() const
{
    return membershipBadgeGradient(statusText()).second;
}

QString ProfileScreen::registrationDate() const
{
    const ApiProvider* provider = api();
    return memberCardRegistrationDate(provider ? provider->registrationDate() : std::nullopt);
}

QString ProfileScreen::devicesValue() const
{
    const ApiProvider* provider = api();
    const auto count = provider ? provider->devices().size() : 0;
    // Three devices give "3", but an empty list or a missing provider gives the view-details text,
    // so the row never reads "0".
    return count == 0 ? texts().viewDetails() : QString::number(count);
}

QString ProfileScreen::referralValue() const
{
    const ApiProvider* provider = api();
    const QString code = provider ? provider->referralCode() : QString();
    return code.isEmpty() ? texts().viewDetails() : code;
}

bool ProfileScreen::darkMode() const
{
    const SettingsProvider* store = settings();
    return store && store->isDarkMode();
}

QString ProfileScreen::languageName() const
{
    const SettingsProvider* store = settings();
    if (!store)
        return texts().systemDefault();
    return languageCardName(store->languageCode(), texts().systemDefault());
}

QVariantList ProfileScreen::languageOptions() const
{
    const SettingsProvider* store = settings();
    // Following the system ticks its own row, not the language it gives.
    const QString current = store && store->locale() ? store->languageCode() : kSystemCode;
    QVariantList rows;
    rows.append(QVariantMap {{QStringLiteral("code"), kSystemCode}, {QStringLiteral("name"), texts().systemDefault()},
        {QStringLiteral("selected"), current == kSystemCode}});
    // Code and name are converted by their explicit size, so no terminating null is relied on.
    // With a locale set and the code "de", only the row with an equal code is ticked; a code that
    // is not in the table leaves every row unticked, the system row included.
    for (const auto& entry : LanguageNames::entries()) {
        const QString code = QString::fromUtf8(entry.code.data(), static_cast<qsizetype>(entry.code.size()));
        rows.append(QVariantMap {{QStringLiteral("code"), code},
            {QStringLiteral("name"),
                QString::fromUtf8(entry.nativeName.data(), static_cast<qsizetype>(entry.nativeName.size()))},
            {QStringLiteral("selected"), current == code}});
    }
    return rows;
}

QString ProfileScreen::appVersion() const
{
    const SettingsProvider* store = settings();
    return store ? store->appVersion() : QString();
}

// The seam decides whether a reply is unread; this method only turns the store's cache into the
// plain variants the seam takes. Without a cached JSON array the ticket list is passed on as an
// invalid QVariant, not as an empty list.
bool ProfileScreen::unreadTicketReply() const
{
    const SettingsProvider* store = settings();
    if (!store || !supportTickets_)
        return false;
    QVariant tickets;
    if (const auto& cached = store->cachedSupportTickets(); cached && cached->is_array())
        tickets = provider_json::toVariant(*cached);
    QVariantMap lastSeen;
    const auto seen = store->supportTicketLastSeen();
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        lastSeen.insert(it.key(), it.value());
    return supportTickets_->hasUnreadTicketReply(tickets, lastSeen);
}

// --- What the controls do ----------------------------------------------------

void ProfileScreen::openSignIn()
{
    Q_EMIT feedbackRequested();
    // Only guideRunning_ is cleared. showLoginGuide_ stays true, so setting true once more stops
    // at the setter's equality test, and the guide starts again only after false and then true.
    if (guideRunning_) {
        guideRunning_ = false;
        Q_EMIT guideChanged();
    }
    deps_.navigation.push(QStringLiteral("/login"));
}

void ProfileScreen::openAccountPage()
{
    Q_EMIT feedbackRequested();
    deps_.navigation.push(QStringLiteral("/user"));
}

void ProfileScreen::openShortcut(const QString& location)
{
    Q_EMIT feedbackRequested();
    deps_.navigation.push(location);
}

void ProfileScreen::copyUserId()
{
    deps_.copyText(userId());
    Q_EMIT feedbackRequested();
    // The message is an optional dependency: without it the id is still copied, only unannounced.
    if (page_.mounted() && deps_.showInfoWithAction)
        deps_.showInfoWithAction(view_, texts().uidCopiedToClipboard(), copiedMessageDuration, QString(), {});
}

void ProfileScreen::tapLogout()
{
    if (!page_.mounted() || !tapThrottle(tap_keys::logoutButton))
        return;
    Q_EMIT feedbackRequested();
    const ApiProvider* provider = api();
    // Remembered for confirmLogout, so the dialog's wording and the argument later given to logout
    // agree even if the session changes while the dialog is open.
    logoutAsGuest_ = provider && provider->isGuest();
    Q_EMIT logoutDialogRequested(logoutAsGuest_);
}

void ProfileScreen::confirmLogout()
{
    if (!page_.mounted() || !tapThrottle(tap_keys::logoutConfirmButton))
        return;
    // The task is dropped, not awaited: a QCoro coroutine starts at once and keeps running after
    // its handle is gone. The other tap methods start their work the same way.
    auto task = runConfirmLogout();
    Q_UNUSED(task);
}

QCoro::Task<> ProfileScreen::runConfirmLogout()
{
    const AnswerRound::Ticket shown = page_.ticket();
    // The dialog closes before the request is sent, so it does not stand open during the wait, and
    // it closes even when there is no provider to ask.
    Q_EMIT logoutDialogCloseRequested();
    QPointer<ApiProvider> provider = api();
    if (!provider)
        co_return;
    const Json answer = co_await provider->logout(logoutAsGuest_);
    // Comes before any use of the screen, which may have gone while the answer was awaited.
    if (!shown)
        co_return;
    Q_EMIT shownChanged();
    const auto code = answer.is_object() ? answer.find("code") : answer.end();
    // Only the integer 0 is success: a missing code, the string "0" or the fraction 0.0 all count
    // as failure. The failure text below is the answer's message if that is a non-empty string,
    // else the fixed one.
    const bool succeeded = code != answer.end() && code->is_number_integer() && code->get<std::int64_t>() == 0;
    QString failure = QStringLiteral("Logout failed");
    if (answer.is_object()) {
        const auto message = answer.find("message");
        if (message != answer.end() && message->is_string() && !message->get<std::string>().empty())
            failure = QString::fromStdString(message->get<std::string>());
    }
    // The outcome appears 100 ms after the answer. Result and text are captured by value, because
    // the coroutine's own variables are gone when the timer fires.
    logoutTimer_ = deps_.clock->callAfter(logoutMessageDelay, [this, succeeded, failure] {
        logoutTimer_.reset();
        if (!page_.mounted())
            return;
        if (succeeded) {
            show(AccountMessageKind::success, texts().loggedOutSuccessfully());
            deps_.navigation.go(QStringLiteral("/profile"));
        } else {
            show(AccountMessageKind::error, failure);
        }
    });
}

void ProfileScreen::onVersionTap()
{
    Q_EMIT feedbackRequested();
    if (SettingsProvider* store = settings()) {
        // Not awaited: the count and the unlock change before its first wait.
        auto tap = store->registerServiceLogTap();
        Q_UNUSED(tap);
        // Equality, not "at least 5", ties the notice to the tap that brings the count to 5; at 6
        // it is not shown again.
        if (store->serviceLogTapCount() == 5 && store->showServiceLogs() && page_.mounted()
            && deps_.showInfoWithAction) {
            // The message can outlive the screen, so its action reaches back through a QPointer
            // and does nothing once the screen is destroyed.
            const QPointer<ProfileScreen> self(this);
            deps_.showInfoWithAction(
                view_, texts().developerModeActivated(), unlockMessageDuration, texts().goToDashboard(), [self] {
                    if (self)
                        self->goToDashboard();
                });
        }
    }
    if (!page_.mounted())
        return;
    // A tap on a mounted page folds or unfolds the about part whether or not it also unlocked
    // anything.
    aboutExpanded_ = !aboutExpanded_;
    Q_EMIT shownChanged();
}

void ProfileScreen::goToDashboard()
{
    Q_EMIT feedbackRequested();
    deps_.navigation.go(QStringLiteral("/dashboard"));
}

void ProfileScreen::openWebsite()
{
    auto task = runOpenWebsite();
    Q_UNUSED(task);
}

QCoro::Task<> ProfileScreen::runOpenWebsite()
{
    const AnswerRound::Ticket shown = page_.ticket();
    Q_EMIT feedbackRequested();
    const QString address = deps_.websiteAddress ? deps_.websiteAddress() : QString();
    // An address that contains the marker gets the not-configured message and never reaches
    // openUrl.
    if (address.contains(notConfiguredMarker)) {
        show(AccountMessageKind::info, notConfiguredMessage);
        co_return;
    }
    bool failed = false;
    try {
        auto opening = deps_.openUrl(QUrl(address));
        const bool handed = co_await std::move(opening);
        Q_UNUSED(handed);
    } catch (const std::exception& error) {
        qCWarning(lcAccountScreens) << "Opening the website failed:" << error.what();
        failed = true;
    }
    // The failure is logged in either case, but the user is told only if the page is still shown.
    if (failed && shown)
        show(AccountMessageKind::error, texts().serviceUnavailable());
}

void ProfileScreen::openSupport()
{
    ApiProvider* provider = api();
    if (!provider) {
        show(AccountMessageKind::error, texts().serviceUnavailable());
        return;
    }
    Q_EMIT feedbackRequested();
    // Guests pass here too, since isGuest is not asked; only a visitor without a session is sent
    // to sign in.
    if (provider->isLoggedIn()) {
        deps_.navigation.push(QStringLiteral("/support"));
        return;
    }
    show(AccountMessageKind::warning, texts().pleaseLoginToContinue());
    // The query sets showLoginGuide through the route, which starts the guide that openSignIn
    // later stops.
    deps_.navigation.go(QStringLiteral("/profile?showLoginGuide=true"));
}

void ProfileScreen::openTermsOfUse()
{
    Q_EMIT feedbackRequested();
    Q_EMIT termsRequested();
}

void ProfileScreen::openPrivacyPolicy()
{
    Q_EMIT feedbackRequested();
    Q_EMIT privacyRequested();
}

void ProfileScreen::showRatingDialog()
{
    Q_EMIT feedbackRequested();
    Q_EMIT ratingDialogRequested();
    openRatingDialog(view_);
}

void ProfileScreen::onThemeTap()
{
    SettingsProvider* store = settings();
    if (!store)
        return;
    Q_EMIT feedbackRequested();
    store->toggleTheme();
}

void ProfileScreen::showLanguageSheet()
{
    Q_EMIT feedbackRequested();
    Q_EMIT languageSheetRequested();
}

void ProfileScreen::selectLanguage(const QString& code)
{
    if (!settings())
        return;
    auto task = runSelectLanguage(code);
    Q_UNUSED(task);
}

// The code is taken by value, because the coroutine goes on after the caller has returned and a
// reference could dangle by then.
QCoro::Task<> ProfileScreen::runSelectLanguage(QString code)
{
    const AnswerRound::Ticket shown = page_.ticket();
    Q_EMIT feedbackRequested();
    QPointer<SettingsProvider> store = settings();
    if (store) {
        // nullopt is the store's form for following the system, matching languageOptions, which
        // ticks the system row while locale() is empty.
        auto storing = store->setLanguage(code == kSystemCode ? std::nullopt : std::optional<QString>(code));
        const StoreStatus status = co_await std::move(storing);
        Q_UNUSED(status);
    }
    // The sheet closes whatever status the store gave, and also when there was no store.
    if (shown)
        Q_EMIT languageSheetCloseRequested();
}

void ProfileScreen::refresh(const QJSValue& done)
{
    // The callback is tied to the end of the whole task, so runRefresh can return early without
    // calling it itself.
    PullToRefreshState::resolveWhenDone(runRefresh(), done);
}

QCoro::Task<> ProfileScreen::runRefresh()
{
    // Two guards of different reach: self tells whether the object still exists, which reading
    // supportTickets_ and view_ requires, while shown covers only the final signal. Leaving the
    // tab therefore does not break off the provider's calls, whose results belong to the provider.
    // The provider has its own QPointer, tested again after the waits because it may be destroyed
    // during any of them.
    const QPointer<ProfileScreen> self(this);
    const AnswerRound::Ticket shown = page_.ticket();
    QPointer<ApiProvider> provider = api();
    if (!provider)
        co_return;
    // A backend that was not there at the start is looked for first.
    co_await provider->reachBackend();
    if (!provider)
        co_return;
    // One after another, in this order; each reports its own failures.
    co_await provider->checkAuth();
    // Asked only after checkAuth, which may have changed the session. A signed-out visitor skips
    // the account's data but still gets the config below.
    if (provider && provider->isLoggedIn()) {
        co_await provider->refreshMembership();
        if (provider)
            co_await provider->loadDevices();
        if (provider)
            co_await provider->loadReferralCode();
        if (provider)
            co_await provider->loadReferralStats();
    }
    if (provider) {
        const auto config = co_await provider->fetchConfigNow();
        Q_UNUSED(config);
    }
    if (!self)
        co_return;
    // The session is asked about again, since it may have ended during the waits above.
    if (QPointer<SupportTicketSeam> seam = supportTickets_; seam && provider && provider->isLoggedIn()) {
        co_await seam->refreshSupportTicketCache(view_, QPointer<QObject>(provider.data()));
    }
    if (shown)
        Q_EMIT shownChanged();
}

} // namespace quorval
