#include "wallet_screen.h"

#include "wallet_transactions.h"

#include "api/api_client.h"
#include "api/api_provider.h"
#include "api/api_service.h"
#include "api/catalogue/product_catalogue.h"
#include "api/client_failure.h"
#include "api/failure_texts.h"
#include "api/guarded_call.h"
#include "api/records/service_result.h"
#include "api/requests/wallet_api.h"
#include "core/money_format.h"
#include "core/record_list_model.h"
#include "core/utc_date.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/messenger/messenger_host.h"
#include "ui/messenger/modal_route.h"
#include "ui/messenger/vmx_messenger.h"
#include "ui/views/pull_to_refresh_state.h"

#include <QJSValue>
#include <QQuickWindow>

#include <QCoro/QCoroSignal>

#include <cmath>

namespace quorval {

namespace {

const QUrl kFormUrl(QStringLiteral("qrc:/Quorval/Referral/wallet/WithdrawalDialog.qml"));

ModalRoute* openWithdrawalForm(QQuickItem* view, WithdrawalDialog* form)
{
    return VmxMessenger::openRoute(view, kFormUrl, {{QStringLiteral("form"), QVariant::fromValue(form)}});
}

std::optional<WalletScreen::Dependencies>& defaultDependencies()
{
    static std::optional<WalletScreen::Dependencies> dependencies;
    return dependencies;
}

WalletScreen::Dependencies resolved(WalletScreen::Dependencies deps)
{
    if (!deps.api)
        deps.api = [] { return findApiProvider(); };
    if (!deps.openForm)
        deps.openForm = &openWithdrawalForm;
    if (!deps.send)
        deps.send = &WalletScreen::sendThroughClient;
    if (!deps.show)
        deps.show = [](QQuickItem* context, bool error, const QString& text) {
            if (error)
                VmxMessenger::showError(context, text);
            else
                VmxMessenger::showSuccess(context, text);
        };
    return deps;
}

template <typename Read, typename T> T guarded(Read&& read, T fallback)
{
    try {
        return read();
    } catch (...) {
        return fallback;
    }
}

QCoro::Task<bool> loadWalletOf(QPointer<ApiProvider> api)
{
    if (api) {
        auto load = api->loadWallet();
        co_await std::move(load);
    }
    co_return true;
}

QCoro::Task<bool> loadRulesOf(QPointer<ApiProvider> api)
{
    if (api) {
        auto load = api->loadReferralRules();
        co_await std::move(load);
    }
    co_return true;
}

bool routeOpen(const QPointer<ModalRoute>& route)
{
    return route && route->isOpen();
}

// The root view's texts, for a message shown after the page is gone:
// the user's language, English only without a root view.
const AppLocalizations& rootTexts()
{
    const LocalizationScope* scope
        = VmxMessenger::rootHost() ? LocalizationScope::nearest(VmxMessenger::rootHost()) : nullptr;
    return scope && scope->messages() ? *scope->messages() : englishMessages();
}

} // namespace

std::shared_ptr<WithdrawalRequest>& WithdrawalRequest::inFlight()
{
    static std::shared_ptr<WithdrawalRequest> current;
    return current;
}

QObject& WithdrawalRequest::tracker()
{
    static WithdrawalTracker tracker;
    return tracker;
}

WalletScreen::WalletScreen(QObject* parent)
    : WalletScreen(defaultDependencies().value_or(Dependencies {}), parent)
{
}

WalletScreen::WalletScreen(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(resolved(std::move(dependencies)))
{
    transactions_ = new RecordListModel(QStringLiteral("id"), this);
    api_ = guarded([&] { return deps_.api(); }, static_cast<ApiProvider*>(nullptr));
    if (api_) {
        page_.follow(api_.data(), &ApiProvider::changed, this, [this] {
            feedTransactions(false);
            Q_EMIT changed();
        });
    }
    feedTransactions(true);
    trackerConnection_ = connect(static_cast<WithdrawalTracker*>(&WithdrawalRequest::tracker()),
        &WithdrawalTracker::changed, this, &WalletScreen::changed);
    acceptedConnection_ = connect(
        static_cast<WithdrawalTracker*>(&WithdrawalRequest::tracker()), &WithdrawalTracker::accepted, this, [this] {
            if (!page_.mounted())
                return;
            auto load = reload();
            Q_UNUSED(load);
        });
}

WalletScreen::~WalletScreen()
{
    dispose();
}

void WalletScreen::setDefaultDependencies(std::optional<Dependencies> dependencies)
{
    defaultDependencies() = std::move(dependencies);
}

QCoro::Task<WalletScreen::Json> WalletScreen::sendThroughClient(QString token, WithdrawalTexts texts)
{
    Q_UNUSED(token); // the request core sends the session's own
    ApiClient& client = ApiClient::instance();
    // The withdrawal belongs to the session that asked for it: one that
    // ended while the endpoint was looked for sends nothing.
    const AnswerRound::Ticket session = client.sessionTicket();
    if (!client.isInitialized()) {
        auto start = client.initialize();
        co_await std::move(start);
    }
    if (!session)
        co_return sessionEndedResult();
    client.applyRoomId();
    // The request names its texts in its own order: each goes by name.
    const WalletApi wallet(client);
    auto request = wallet.updateBankDetails(/*account=*/texts.account.toStdString(),
        /*address=*/texts.address.toStdString(), /*city=*/texts.city.toStdString(),
        /*name=*/texts.name.toStdString(), /*post=*/texts.post.toStdString(),
        /*targetCurrency=*/texts.targetCurrency.toStdString());
    const ApiResponse<Json> answer = co_await std::move(request);
    co_return Json {{"code", answer.code}, {"message", answer.message}};
}

void WalletScreen::attach(QQuickItem* view)
{
    page_.attach(this, view, [this] {
        auto load = reload();
        Q_UNUSED(load);
    });
    // The rows now speak the view's language (built again only if that is
    // another than the one they were made in).
    feedTransactions(false);
}

void WalletScreen::retranslate()
{
    feedTransactions(true);
    Q_EMIT changed();
}

void WalletScreen::dispose()
{
    page_.dispose();
    disconnect(trackerConnection_);
    disconnect(acceptedConnection_);
}

const AppLocalizations& WalletScreen::texts() const
{
    LocalizationScope* scope = page_.view() ? LocalizationScope::nearest(page_.view()) : nullptr;
    return scope && scope->messages() ? *scope->messages() : rootTexts();
}

std::function<QString(const QString&)> WalletScreen::productNames(const AppLocalizations& messages) const
{
    if (deps_.productName)
        return deps_.productName;
    return [&messages](const QString& name) { return ProductHelper::getProductName(messages, name); };
}

void WalletScreen::showOn(QQuickItem* context, bool error, const QString& text)
{
    deps_.show(context, error, text);
}

QCoro::Task<> WalletScreen::reload()
{
    const AnswerRound::Ticket shown = page_.ticket();
    QPointer<ApiProvider> api = api_;
    if (!api || !guarded([&] { return api->isLoggedIn(); }, false))
        co_return;
    // Both at once; a failure shows nothing and leaves the provider's values.
    auto wallet = runWithTimeout([api] { return loadWalletOf(api); }, ViewContext(page_.view()), false);
    auto rules = runWithTimeout([api] { return loadRulesOf(api); }, ViewContext(page_.view()), false);
    co_await std::move(wallet);
    co_await std::move(rules);
    if (shown) {
        // Also when the records did not change: their relative times move on.
        feedTransactions(true);
        Q_EMIT changed();
    }
}

std::int64_t WalletScreen::minimumWithdrawal(const Json& payoutRules)
{
    if (!payoutRules.is_object())
        return 50000;
    const auto found = payoutRules.find("min_withdraw_config");
    if (found == payoutRules.end() || !found->is_number())
        return 50000;
    if (found->is_number_integer())
        return found->get<std::int64_t>();
    const double value = found->get<double>();
    return std::isfinite(value) ? std::llround(value) : 50000;
}

QCoro::Task<> WalletScreen::openWithdrawal(std::int64_t availableCents)
{
    const AnswerRound::Ticket shown = page_.ticket();
    QPointer<ApiProvider> api = api_;
    if (!api || !guarded([&] { return api->isLoggedIn(); }, false)) {
        showOn(page_.view(), true, texts().pleaseLoginToContinue());
        co_return;
    }
    // The backend refused this session and the user went on without
    // signing in: the sign-in is offered again, not a gate on figures the
    // session could not load.
    if (api->isSessionRefused()) {
        api->askForSignInAgain();
        co_return;
    }
    // A withdrawal still on its way (or its form still open) takes no
    // second form: the backend may yet carry the first one out. Past the
    // guard's limit the user is told why nothing opens.
    if (withdrawalPending() || form_) {
        if (withdrawalUnknown())
            showOn(page_.view(), true, texts().requestOutcomeUnknown());
        co_return;
    }
    Json rules = api->payoutRules();
    if (rules.empty()) {
        auto load = runWithTimeout([api] { return loadRulesOf(api); }, ViewContext(page_.view()), false);
        co_await std::move(load);
        if (!shown || !api)
            co_return;
        rules = api->payoutRules();
        if (rules.empty()) {
            showOn(page_.view(), true, texts().withdrawalFeeInfoNotAvailable());
            co_return;
        }
    }
    const std::int64_t minimum = minimumWithdrawal(rules);
    if (availableCents < minimum) {
        showOn(page_.view(), true,
            texts().minimumWithdrawalBalance() + QStringLiteral(": ") + formatAud(static_cast<double>(minimum)));
        co_return;
    }
    if (withdrawalPending() || form_)
        co_return;
    auto* form = new WithdrawalDialog(availableCents, rules, {});
    QPointer<ModalRoute> route = deps_.openForm(page_.view(), form);
    if (!route) {
        delete form;
        co_return;
    }
    form->setParent(route);
    form_ = form;
    // The form is handed the page's callback once its route is known; the
    // submission goes on after the page went, so it asks only for the state.
    form->setOnSubmit([self = QPointer<WalletScreen>(this), route](WithdrawalTexts sent) -> QCoro::Task<> {
        if (self) {
            auto submit = self->submitWithdrawal(route, std::move(sent));
            co_await std::move(submit);
        }
    });
    Q_EMIT changed();
}

QCoro::Task<> WalletScreen::submitWithdrawal(QPointer<ModalRoute> route, WithdrawalTexts sent)
{
    QPointer<WalletScreen> self(this);
    QQuickItem* context = route ? static_cast<QQuickItem*>(route.data()) : nullptr;
    QPointer<ApiProvider> api = api_;
    if (!api) {
        showOn(context, true, texts().serviceUnavailable());
        co_return;
    }
    const std::optional<QString> token = guarded([&] { return api->authToken(); }, std::optional<QString>());
    if (!token) {
        showOn(context, true, texts().pleaseLoginToContinue());
        co_return;
    }
    if (api->isSessionRefused()) {
        api->askForSignInAgain();
        co_return;
    }
    if (withdrawalPending()) {
        if (withdrawalUnknown())
            showOn(context, true, texts().requestOutcomeUnknown());
        co_return;
    }

    auto request = std::make_shared<WithdrawalRequest>();
    request->session = ApiClient::instance().sessionTicket();
    request->route = route;
    request->form = form_;
    WithdrawalRequest::inFlight() = request;
    if (form_)
        form_->setHeldBusy(true);
    Q_EMIT static_cast<WithdrawalTracker&>(WithdrawalRequest::tracker()).changed();

    // The request runs on its own: the guard's limit does not cancel it, and
    // its answer settles the page whenever it comes.
    auto run = [](std::shared_ptr<WithdrawalRequest> request, Dependencies deps, QString token,
                   WithdrawalTexts sent) -> QCoro::Task<> {
        try {
            auto send = deps.send(std::move(token), std::move(sent));
            request->answer = co_await std::move(send);
        } catch (...) {
            request->failure = std::current_exception();
        }
        request->answered = true;
        Q_EMIT request->done();
    };
    finishWithdrawal(request, self);
    auto started = run(request, deps_, *token, std::move(sent));
    Q_UNUSED(started);

    auto wait = [request]() -> QCoro::Task<Json> {
        if (!request->answered) {
            auto done = qCoro(request.get(), &WithdrawalRequest::done);
            co_await std::move(done);
        }
        if (request->failure)
            std::rethrow_exception(request->failure);
        // A copy: the task's promise moves from an lvalue handed to
        // co_return, and the answer is read again once settled.
        co_return Json(request->answer);
    };
    // Never cut off: at the guard's limit the form says the outcome is not
    // known yet and stays busy, and the answer is told whenever it comes.
    auto atLimit = [request, self, route] {
        request->late = true;
        if (self && routeOpen(route))
            self->showOn(route, true, self->texts().requestOutcomeUnknown());
    };
    auto guardedWait = runUntilAnswered(std::move(wait), ViewContext(), false, atLimit);
    const RequestResult<Json> result = co_await std::move(guardedWait);
    // Signed out meanwhile: the request ended with its session, for nobody.
    if (result.sessionEnded)
        co_return;
    if (result.success) {
        settleAnswer(*request, self);
        co_return;
    }
    // The request failed in the client: its friendly text on the form while
    // it is still shown, unless the limit's word was said already.
    if (self && routeOpen(route) && !request->late)
        self->showOn(route, true, QString::fromStdString(result.error.value_or(std::string())));
}

void WalletScreen::finishWithdrawal(std::shared_ptr<WithdrawalRequest> request, QPointer<WalletScreen> self)
{
    // The answer, or the request's failure, ends the pending state and
    // frees the form.
    connect(request.get(), &WithdrawalRequest::done, request.get(), [self, weak = std::weak_ptr(request)] {
        const auto request = weak.lock();
        if (!request)
            return;
        if (request->form)
            request->form->setHeldBusy(false);
        if (WithdrawalRequest::inFlight() == request) {
            WithdrawalRequest::inFlight().reset();
            Q_EMIT static_cast<WithdrawalTracker&>(WithdrawalRequest::tracker()).changed();
        }
    });
}

void WalletScreen::settleAnswer(WithdrawalRequest& request, const QPointer<WalletScreen>& self)
{
    if (request.failure || isSessionEndedResult(request.answer))
        return;
    // A late end without an answer was told already, at the guard's limit:
    // one failure, one message.
    if (request.late && isClientMadeCode(request.answer.value("code", -1)))
        return;
    const bool open = routeOpen(request.route);
    const AppLocalizations& m = self ? self->texts() : rootTexts();
    const auto show = [&](QQuickItem* context, bool error, const QString& text) {
        if (self)
            self->showOn(context, error, text);
        else if (error)
            VmxMessenger::showError(context, text);
        else
            VmxMessenger::showSuccess(context, text);
    };
    if (request.answer.value("code", -1) == 0) {
        // An accepted withdrawal is told and shown even when its form was
        // dismissed or its page left meanwhile.
        if (open)
            request.route->close(true);
        show(nullptr, false, m.withdrawalRequestSubmitted());
        Q_EMIT static_cast<WithdrawalTracker&>(WithdrawalRequest::tracker()).accepted();
        return;
    }
    // The backend no longer knows the session: the user is asked to sign
    // in again rather than told "Unauthorized".
    const bool refused = request.answer.value("code", -1) == response_code::unauthorized;
    if (refused)
        ApiService::instance().reportSessionRefused(request.session);
    if (!open)
        return;
    const auto message = request.answer.find("message");
    const QString text = message != request.answer.end() && message->is_string()
        ? QString::fromStdString(message->get<std::string>())
        : QString();
    if (refused)
        show(request.route, true, m.sessionExpiredMessage());
    else
        show(request.route, true,
            text.isEmpty() ? m.withdrawalFailed() : readableFailureText(text, m, ApiClient::instance().lastFailure()));
}

void WalletScreen::pullRefresh(const QJSValue& done)
{
    PullToRefreshState::resolveWhenDone(reload(), done);
}

void WalletScreen::tapRefresh()
{
    auto task = reload();
    Q_UNUSED(task);
}

void WalletScreen::tapWithdraw()
{
    Q_EMIT feedbackRequested();
    const std::int64_t availableNow = api_ ? guarded([&] { return api_->availableBalance(); }, std::int64_t {0}) : 0;
    auto task = openWithdrawal(availableNow);
    Q_UNUSED(task);
}

bool WalletScreen::available() const
{
    return !api_.isNull();
}

QString WalletScreen::walletId() const
{
    return api_ ? guarded([&] { return api_->walletId(); }, QString()) : QString();
}

bool WalletScreen::balanceKnown() const
{
    return api_ && api_->walletFiguresKnown();
}

bool WalletScreen::balanceLoading() const
{
    return !balanceKnown() && showSpinner();
}

QString WalletScreen::balanceText() const
{
    // A figure kept from before (the stored profile's, another session's)
    // is not this session's balance.
    if (api_ && !balanceKnown())
        return QStringLiteral("\u2014");
    return formatAud(static_cast<double>(api_ ? guarded([&] { return api_->balance(); }, std::int64_t {0}) : 0));
}

QString WalletScreen::clearingText() const
{
    return formatAud(
        static_cast<double>(api_ ? guarded([&] { return api_->clearingBalance(); }, std::int64_t {0}) : 0));
}

QString WalletScreen::availableText() const
{
    return formatAud(
        static_cast<double>(api_ ? guarded([&] { return api_->availableBalance(); }, std::int64_t {0}) : 0));
}

bool WalletScreen::showBreakdown() const
{
    return balanceKnown() && guarded([&] { return api_->clearingBalance() > 0; }, false);
}

void WalletScreen::setFilter(const QString& filter)
{
    Q_EMIT feedbackRequested();
    filter_ = filter;
    feedTransactions(true);
    Q_EMIT changed();
}

bool WalletScreen::showSpinner() const
{
    return api_ && guarded([&] { return api_->isLoading(); }, false);
}

// The list and the details read the same records: those last fed.
std::vector<const WalletScreen::Json*> WalletScreen::shownTransactions() const
{
    std::vector<const Json*> out;
    out.reserve(fedTransactions_.size());
    for (const Json& transaction : fedTransactions_)
        if (wallet::matchesFilter(filter_, transaction))
            out.push_back(&transaction);
    return out;
}

QAbstractItemModel* WalletScreen::transactions() const
{
    return transactions_;
}

void WalletScreen::feedTransactions(bool always)
{
    // Read in place: the provider tells of every change at once, and most
    // leave these as they were.
    static const std::vector<Json> none;
    const std::vector<Json>& records = api_ ? api_->transactions() : none;
    const std::vector<Json>& products = api_ ? api_->products() : none;
    const AppLocalizations* messages = &texts();
    if (!always && records == fedTransactions_ && products == fedProducts_ && messages == fedTexts_)
        return;
    // The titles follow the products and the language, and "5 min ago"
    // moves on by the minute: then every row is made again when read.
    const auto minute = std::chrono::floor<std::chrono::minutes>(currentTime());
    const bool rowsAged
        = (products != fedProducts_ || (fedTexts_ && messages != fedTexts_)) || (fedMinute_ && *fedMinute_ != minute);
    if (records != fedTransactions_)
        fedTransactions_ = records;
    if (products != fedProducts_)
        fedProducts_ = products;
    fedTexts_ = messages;
    fedMinute_ = minute;

    // A row is made when the list first shows it, so opening a long wallet
    // costs the rows in view, not every transaction.
    fedShown_ = shownTransactions();
    QStringList keys;
    QList<quint64> stamps;
    keys.reserve(qsizetype(fedShown_.size()));
    stamps.reserve(qsizetype(fedShown_.size()));
    for (const Json* transaction : fedShown_) {
        keys.append(wallet::textField(*transaction, "id").value_or(QString()));
        stamps.append(quint64(std::hash<Json> {}(*transaction)));
    }
    transactions_->setLazyRows(keys, stamps, [this](int row) { return transactionRow(*fedShown_.at(size_t(row))); });
    if (rowsAged)
        transactions_->rebuildAll();
}

QVariantMap WalletScreen::transactionRow(const Json& transaction) const
{
    const AppLocalizations& m = texts();
    return QVariantMap {
        {QStringLiteral("id"), wallet::textField(transaction, "id").value_or(QString())},
        {QStringLiteral("icon"), int(wallet::reasonIcon(transaction))},
        {QStringLiteral("color"), wallet::transactionColor(transaction)},
        {QStringLiteral("title"), wallet::transactionTitle(m, transaction, fedProducts_, productNames(m))},
        {QStringLiteral("subtitle"), wallet::timeAgoText(wallet::textField(transaction, "created_at"))},
        {QStringLiteral("amount"), wallet::signedAmountText(transaction)},
    };
}

QVariantMap WalletScreen::details(int index) const
{
    // The record of the row tapped: the list's own, as last fed.
    if (index < 0 || std::size_t(index) >= fedShown_.size())
        return {};
    const Json& transaction = *fedShown_[std::size_t(index)];
    const AppLocalizations& m = texts();
    const std::int64_t amount = wallet::signedAmount(transaction);
    return QVariantMap {
        {QStringLiteral("accent"), amount > 0 ? wallet::kCreditColor : wallet::kDebitColor},
        {QStringLiteral("id"), wallet::textField(transaction, "id").value_or(QString())},
        {QStringLiteral("reason"),
            wallet::reasonLabel(m, wallet::textField(transaction, "reason").value_or(QString()))},
        {QStringLiteral("status"), m.completed()},
        {QStringLiteral("created"), wallet::textField(transaction, "created_at").value_or(QString())},
        {QStringLiteral("amount"), wallet::plainAmountText(amount)},
        {QStringLiteral("description"), wallet::transactionTitle(m, transaction, fedProducts_, productNames(m))},
    };
}

} // namespace quorval
