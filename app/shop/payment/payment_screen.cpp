/*
 * Joins the parts of the payment sheet behind one QObject: it owns them, passes on signals of
 * theirs and turns taps into coroutines. The values set from outside are held in inputs_, which
 * the order reads by reference. start() loads a balance not yet known and creates the order;
 * primaryAction() then acts by state(). A completed payment starts a timer that hands
 * paymentResult() to closeRequested, while a leave closes with an empty value. dispose() ends the
 * rounds, stops the timers and wipes the card.
 */
#include "shop/payment/payment_screen.h"

#include "core/services/tap_throttle.h"
#include "shop/payment/payment_money.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace quorval {

namespace {

// Built on first use and returned by reference, so setDefaultDependencies() changes what screens
// made later receive; those already made took their own copy.
std::optional<PaymentDependencies>& defaultDependencies()
{
    static std::optional<PaymentDependencies> dependencies;
    return dependencies;
}

} // namespace

PaymentScreen::PaymentScreen(QObject* parent)
    : PaymentScreen(defaultDependencies().value_or(PaymentDependencies {}), parent)
{
}

// flow_ has to be built before card_ and polling_, since their arguments read flow_.deps(). The
// lambdas look up texts() and view_ at each call, so a view set later is picked up.
PaymentScreen::PaymentScreen(PaymentDependencies dependencies, QObject* parent)
    : QObject(parent)
    , flow_(
          dependencies.resolved(), [this]() -> AppLocalizations& { return texts(); },
          [this]() -> QQuickItem* { return view_; }, polling_)
    , words_([this]() -> QQuickItem* { return view_; })
    , choice_([this]() -> AppLocalizations& { return texts(); })
    , card_([this]() -> AppLocalizations& { return texts(); }, flow_.deps().today)
    , polling_(flow_.deps().clock)
    , order_(flow_, inputs_, choice_)
    , payment_(flow_, order_, choice_, card_)
    , status_(flow_, order_, payment_)
    , leave_(flow_, order_, payment_, status_)
    , retry_({flow_, order_, payment_, status_, leave_, choice_}, [this] { return balanceEnabled(); })
{
    choice_.setClock(flow_.deps().clock);
    connect(&flow_, &PaymentFlow::changed, this, &PaymentScreen::changed);
    connect(&flow_, &PaymentFlow::completed, this, &PaymentScreen::closeWhenPaid);
    connect(&flow_, &PaymentFlow::methodUnavailable, this, &PaymentScreen::methodUnavailable);
    connect(&order_, &PaymentOrder::creationEnded, this, &PaymentScreen::orderCreationEnded);
    connect(&payment_, &PaymentSubmission::requestEnded, this, &PaymentScreen::paymentRequestEnded);
    connect(&leave_, &PaymentLeave::closeRequested, this, [this] { closeWith(QVariant()); });
    connect(&choice_, &PaymentMethodChoice::changed, this, &PaymentScreen::changed);
    connect(&choice_, &PaymentMethodChoice::feedbackRequested, this, &PaymentScreen::feedbackRequested);
    connect(&card_, &PaymentCardForm::cardChanged, this, &PaymentScreen::cardChanged);
    connect(&card_, &PaymentCardForm::changed, this, &PaymentScreen::changed);
    connect(&card_, &PaymentCardForm::focusRequested, this, &PaymentScreen::focusRequested);
    connect(&polling_, &PaymentPolling::changed, this, &PaymentScreen::changed);
    connect(&polling_, &PaymentPolling::checkDue, this, [this] {
        // Dropping a QCoro task does not cancel it: the coroutine starts at the call and goes on
        // by itself, here as in the taps below.
        auto checking = checkPaymentStatus();
        Q_UNUSED(checking);
    });
}

PaymentScreen::~PaymentScreen()
{
    dispose();
}

void PaymentScreen::setDefaultDependencies(std::optional<PaymentDependencies> dependencies)
{
    defaultDependencies() = std::move(dependencies);
}

void PaymentScreen::setView(QQuickItem* view)
{
    if (view_ == view)
        return;
    view_ = view;
    Q_EMIT viewChanged();
    Q_EMIT changed();
}

QVariantMap PaymentScreen::product() const
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(inputs_.product.dump())).object().toVariantMap();
}

void PaymentScreen::setProduct(const QVariantMap& product)
{
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(product)).toJson(QJsonDocument::Compact);
    // With exceptions switched off, unreadable text gives a discarded value; that is no object, so
    // the product becomes an empty one.
    inputs_.product = Json::parse(json.toStdString(), nullptr, false);
    if (!inputs_.product.is_object())
        inputs_.product = Json::object();
    Q_EMIT inputsChanged();
}

void PaymentScreen::setAmount(double cents)
{
    // Rounded to the nearest cent, halves away from zero: 1999.5 becomes 2000.
    inputs_.amount = std::llround(cents);
    Q_EMIT inputsChanged();
    Q_EMIT changed();
}

void PaymentScreen::setAvailableBalance(double cents)
{
    inputs_.availableBalance = std::llround(cents);
    Q_EMIT inputsChanged();
    Q_EMIT changed();
}

void PaymentScreen::setQuantity(int quantity)
{
    inputs_.quantity = quantity;
    Q_EMIT inputsChanged();
}

void PaymentScreen::setInputs(Inputs inputs)
{
    inputs_ = std::move(inputs);
    Q_EMIT inputsChanged();
    Q_EMIT changed();
}

AppLocalizations& PaymentScreen::texts()
{
    return words_.messages();
}

// Texts and the action bar.

QString PaymentScreen::amountText() const
{
    return audAmountText(inputs_.amount);
}

bool PaymentScreen::primaryEnabled() const
{
    // While the order is being cancelled neither Continue nor Pay may send
    // a payment for it.
    if (isCancelling())
        return false;
    switch (state()) {
    case PaymentState::selectMethod:
        return hasSelectedMethod();
    case PaymentState::cardInput:
        return card_.isComplete();
    case PaymentState::error:
        return true;
    case PaymentState::processing:
        // Pressable only to be told why nothing is sent.
        return flow_.outcomeUnknown();
    default:
        return false;
    }
}

PaymentScreen::Json PaymentScreen::paymentResult() const
{
    Json result = Json::object();
    result["success"] = true;
    result["order_id"] = orderId() ? Json(orderId()->toStdString()) : Json(nullptr);
    result["payment_id"] = paymentId() ? Json(*paymentId()) : Json(nullptr);
    const std::optional<QString>& method = choice_.chosen();
    result["payment_method"] = method ? Json(method->toStdString()) : Json(nullptr);
    // True with a code of 20 percent, false with one of 100. A code whose percentage is absent
    // counts as 0 here and so also gives true.
    result["cashback_credited"] = choice_.appliedPromoCode().has_value() && promoPercent() < 100;
    return result;
}

// Taps.

void PaymentScreen::start()
{
    if (started_ || flow_.sheet().isClosed())
        return;
    // Set before the coroutines start, so a second call makes no second order.
    started_ = true;
    // A negative balance stands for one not known yet. The order is not held up for it: both
    // coroutines run side by side.
    if (inputs_.availableBalance < 0) {
        auto loading = loadWalletFigures();
        Q_UNUSED(loading);
    }
    auto running = startOrder();
    Q_UNUSED(running);
}

QCoro::Task<> PaymentScreen::loadWalletFigures()
{
    const QPointer<PaymentScreen> self(this);
    const AnswerRound::Ticket shown = flow_.sheet().ticket();
    // The provider has a guarded pointer of its own, as it may go during the wait while the sheet
    // stays.
    const QPointer<ApiProvider> api = flow_.api();
    if (api && !api->walletFiguresKnown()) {
        auto loading = api->loadWallet();
        co_await std::move(loading);
    }
    if (!self || !shown)
        co_return;
    // Marks the end also when the load brought no figures; availableBalance then stays as it was,
    // and a negative one keeps the not-known subtitle.
    walletLoadEnded_ = true;
    if (api && api->walletFiguresKnown()) {
        inputs_.availableBalance = api->availableBalance();
        Q_EMIT inputsChanged();
    }
    Q_EMIT changed();
}

QString PaymentScreen::balanceSubtitle()
{
    if (inputs_.availableBalance < 0)
        return words_.balanceNotKnownSubtitle(balanceChecking());
    return choice_.balanceSubtitle(inputs_.availableBalance, inputs_.amount);
}

void PaymentScreen::selectMethod(const QString& method)
{
    if (flow_.sheet().isClosed() || state() != PaymentState::selectMethod)
        return;
    if (method == PaymentMethodChoice::balanceMethod && !balanceEnabled())
        return;
    Q_EMIT feedbackRequested();
    choice_.choose(method);
    Q_EMIT changed();
}

void PaymentScreen::primaryAction()
{
    // primaryEnabled() is asked again at the tap, which keeps a payment from being sent while a
    // cancellation runs and lets the processing case below be reached only when the outcome is
    // unknown.
    if (flow_.sheet().isClosed() || !primaryEnabled())
        return;
    switch (state()) {
    case PaymentState::selectMethod: {
        Q_EMIT feedbackRequested();
        auto running = submitPayment();
        Q_UNUSED(running);
        return;
    }
    case PaymentState::cardInput: {
        Q_EMIT feedbackRequested();
        auto running = submitCardPayment();
        Q_UNUSED(running);
        return;
    }
    case PaymentState::error: {
        auto running = retryPayment();
        Q_UNUSED(running);
        return;
    }
    case PaymentState::processing:
        flow_.showErrorSnack(texts().requestOutcomeUnknown());
        return;
    default:
        return;
    }
}

void PaymentScreen::leave()
{
    if (flow_.sheet().isClosed() || !leaveEnabled())
        return;
    auto running = leavePayment();
    Q_UNUSED(running);
}

void PaymentScreen::applyPromo()
{
    // The throttle is asked last, so a tap on a closed sheet does not reach it.
    if (flow_.sheet().isClosed() || !tapThrottle(tap_keys::promoApplyButton))
        return;
    auto running = applyPromoCode();
    Q_UNUSED(running);
}

void PaymentScreen::tapRemovePromo()
{
    if (flow_.sheet().isClosed() || !hasAppliedPromo() || choice_.inRemoveGrace())
        return;
    // Reached only by a tap that may remove the code; one within removeGrace, say 400 ms after the
    // code was applied, has returned above.
    if (!tapThrottle(tap_keys::promoRemoveButton))
        return;
    choice_.removePromoCode();
}

// The destructor calls this as well, so each step must stand being repeated. Closing the rounds
// ends the tickets that waiting coroutines check, and dropping closeTimer_ keeps a finished
// payment from asking to close a sheet that is gone.
void PaymentScreen::dispose()
{
    flow_.sheet().close();
    flow_.round().close();
    choice_.close();
    polling_.stop();
    closeTimer_.reset();
    // The card's fields go with the sheet.
    card_.wipe();
}

void PaymentScreen::closeWith(const QVariant& result)
{
    if (flow_.sheet().isClosed())
        return;
    Q_EMIT closeRequested(result);
}

void PaymentScreen::closeWhenPaid()
{
    // The result is put together when the timer fires, not when the payment completes, so it holds
    // the ids and the method as they stand then. A further completed signal replaces the timer.
    closeTimer_ = flow_.deps().clock->callAfter(closeDelay, [this] {
        closeTimer_.reset();
        const QByteArray json = QByteArray::fromStdString(paymentResult().dump());
        closeWith(QJsonDocument::fromJson(json).object().toVariantMap());
    });
}

void PaymentScreen::pollTick()
{
    if (flow_.sheet().isClosed())
        return;
    polling_.pollTick();
}

} // namespace quorval
