#include "shop/payment/payment_screen.h"

#include "api/api_client.h"
#include "api/api_service.h"
#include "api/client_failure.h"
#include "api/records/payment.h"
#include "api/requests/order_api.h"
#include "api/requests/payment_api.h"
#include "core/app_locale.h"
#include "core/services/tap_throttle.h"
#include "shop/payment/card_token_client.h"
#include "shop/payment/payment_errors.h"
#include "shop/payment/payment_logging.h"
#include "shop/payment/payment_money.h"
#include "ui/messenger/vmx_messenger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <stdexcept>

namespace quorval {

namespace {

// The backend refused the session while cancelling: the user signs in
// again before the order can go.
struct SessionRefused : std::runtime_error {
    SessionRefused()
        : std::runtime_error("Session refused by the backend")
    {
    }
};

std::optional<PaymentDependencies>& defaultDependencies()
{
    static std::optional<PaymentDependencies> dependencies;
    return dependencies;
}

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

// A member of an answer's data as text: a string as it is, a number in
// decimal, anything else (or none) as the empty text.
QString memberText(const nlohmann::ordered_json& data, const char* key)
{
    const auto it = data.find(key);
    if (it == data.end() || it->is_null())
        return {};
    if (it->is_string())
        return text(it->get<std::string>());
    if (it->is_number_integer())
        return QString::number(it->get<std::int64_t>());
    return text(it->dump());
}

// The key decoded from base64; only letters, digits and "_" may enter the
// Authorization header, so anything else is refused as unreadable.
QString decodePublishableKey(const std::string& encoded)
{
    const auto decoded
        = QByteArray::fromBase64Encoding(QByteArray::fromStdString(encoded), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        throw std::runtime_error("FormatException: the publishable key is not base64");
    for (const char c : decoded.decoded) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!allowed)
            throw std::runtime_error("FormatException: the publishable key holds characters a key cannot have");
    }
    const QString key = QString::fromLatin1(decoded.decoded);
    return key.startsWith(PaymentScreen::publishableKeyPrefix) ? key : PaymentScreen::publishableKeyPrefix + key;
}

bool isPaidStatus(const QString& status)
{
    // "completed" is what the backend answers for an order paid in full; the
    // payment request already takes it as paid.
    return status == QLatin1String("succeeded") || status == QLatin1String("completed");
}

} // namespace

QString paymentStateText(PaymentState state)
{
    const QMetaEnum meta = QMetaEnum::fromType<PaymentStates::Value>();
    return QStringLiteral("_PaymentState.") + QLatin1String(meta.valueToKey(int(state)));
}

PaymentDependencies PaymentDependencies::resolved() const
{
    PaymentDependencies deps = *this;
    if (!deps.clock)
        deps.clock = Clock::system();
    if (!deps.findApi)
        deps.findApi = [] { return findApiProvider(); };
    if (!deps.showError)
        deps.showError = [](QQuickItem* view, const QString& message) { VmxMessenger::showError(view, message); };
    if (!deps.isTopRoute)
        deps.isTopRoute = [] { return true; };
    if (!deps.today)
        deps.today = [] { return QDate::currentDate(); };
    return deps;
}

PaymentScreen::PaymentScreen(QObject* parent)
    : PaymentScreen(defaultDependencies().value_or(PaymentDependencies {}), parent)
{
}

PaymentScreen::PaymentScreen(PaymentDependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(dependencies.resolved())
    , words_([this]() -> QQuickItem* { return view_; })
    , choice_([this]() -> AppLocalizations& { return texts(); })
    , card_([this]() -> AppLocalizations& { return texts(); }, deps_.today)
    , polling_(deps_.clock)
{
    choice_.setClock(deps_.clock);
    connect(&choice_, &PaymentMethodChoice::changed, this, &PaymentScreen::changed);
    connect(&choice_, &PaymentMethodChoice::feedbackRequested, this, &PaymentScreen::feedbackRequested);
    connect(&card_, &PaymentCardForm::cardChanged, this, &PaymentScreen::cardChanged);
    connect(&card_, &PaymentCardForm::changed, this, &PaymentScreen::changed);
    connect(&card_, &PaymentCardForm::focusRequested, this, &PaymentScreen::focusRequested);
    connect(&polling_, &PaymentPolling::changed, this, &PaymentScreen::changed);
    connect(&polling_, &PaymentPolling::checkDue, this, [this] {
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
    inputs_.product = Json::parse(json.toStdString(), nullptr, false);
    if (!inputs_.product.is_object())
        inputs_.product = Json::object();
    Q_EMIT inputsChanged();
}

void PaymentScreen::setAmount(double cents)
{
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

ApiProvider* PaymentScreen::api() const
{
    return deps_.findApi ? deps_.findApi() : nullptr;
}

std::optional<QString> PaymentScreen::token() const
{
    ApiProvider* provider = api();
    if (!provider)
        return std::nullopt;
    std::optional<QString> held = provider->authToken();
    if (held && held->isEmpty())
        return std::nullopt;
    return held;
}

QCoro::Task<> PaymentScreen::prepareClient(const QString& token)
{
    ApiClient& client = ApiClient::instance();
    if (!client.isInitialized()) {
        auto initializing = client.initialize();
        co_await std::move(initializing);
    }
    // The request core sends the session's own token, and ends the sheet's
    // requests when that session ends: setting this one again would bring
    // back a token that a sign-out meanwhile dropped.
    Q_UNUSED(token);
    client.applyRoomId();
}

void PaymentScreen::setState(PaymentState state)
{
    state_ = state;
    Q_EMIT changed();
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
    if (isCancelling_)
        return false;
    switch (state_) {
    case PaymentState::selectMethod:
        return hasSelectedMethod();
    case PaymentState::cardInput:
        return card_.isComplete();
    case PaymentState::error:
        return true;
    default:
        return false;
    }
}

PaymentScreen::Json PaymentScreen::paymentResult() const
{
    Json result = Json::object();
    result["success"] = true;
    result["order_id"] = orderId_ ? Json(orderId_->toStdString()) : Json(nullptr);
    result["payment_id"] = paymentId_ ? Json(*paymentId_) : Json(nullptr);
    const std::optional<QString>& method = choice_.chosen();
    result["payment_method"] = method ? Json(method->toStdString()) : Json(nullptr);
    result["cashback_credited"] = choice_.appliedPromoCode().has_value() && promoPercent() < 100;
    return result;
}

// Taps.

void PaymentScreen::start()
{
    if (started_ || sheet_.isClosed())
        return;
    started_ = true;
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
    const AnswerRound::Ticket shown = sheet_.ticket();
    const QPointer<ApiProvider> api = deps_.findApi ? deps_.findApi() : nullptr;
    if (api && !api->walletFiguresKnown()) {
        auto loading = api->loadWallet();
        co_await std::move(loading);
    }
    if (!self || !shown)
        co_return;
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
    if (sheet_.isClosed() || state_ != PaymentState::selectMethod)
        return;
    if (method == PaymentMethodChoice::balanceMethod && !balanceEnabled())
        return;
    Q_EMIT feedbackRequested();
    choice_.choose(method);
    Q_EMIT changed();
}

void PaymentScreen::primaryAction()
{
    if (sheet_.isClosed() || !primaryEnabled())
        return;
    switch (state_) {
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
    default:
        return;
    }
}

void PaymentScreen::leave()
{
    if (sheet_.isClosed() || !leaveEnabled())
        return;
    auto running = leavePayment();
    Q_UNUSED(running);
}

void PaymentScreen::applyPromo()
{
    if (sheet_.isClosed() || !tapThrottle(tap_keys::promoApplyButton))
        return;
    auto running = applyPromoCode();
    Q_UNUSED(running);
}

void PaymentScreen::tapRemovePromo()
{
    if (sheet_.isClosed() || !hasAppliedPromo() || choice_.inRemoveGrace())
        return;
    if (!tapThrottle(tap_keys::promoRemoveButton))
        return;
    choice_.removePromoCode();
}

void PaymentScreen::dispose()
{
    sheet_.close();
    round_.close();
    choice_.close();
    polling_.stop();
    closeTimer_.reset();
    // The card's fields go with the sheet.
    card_.wipe();
}

void PaymentScreen::closeWith(const QVariant& result)
{
    if (sheet_.isClosed())
        return;
    Q_EMIT closeRequested(result);
}

void PaymentScreen::showErrorSnack(const QString& message)
{
    if (deps_.showError)
        deps_.showError(view_, message);
}

// The order.

QCoro::Task<> PaymentScreen::startOrder()
{
    const QPointer<PaymentScreen> self(this);
    orderCreationRunning_ = true;
    auto creating = createOrder();
    co_await std::move(creating);
    // Past dispose too: a leave may be waiting for this end.
    if (!self)
        co_return;
    orderCreationRunning_ = false;
    Q_EMIT orderCreationEnded();
}

QCoro::Task<> PaymentScreen::createOrder()
{
    // Only the sheet's life: a leave during the creation waits for the
    // order it makes, to cancel that one.
    const AnswerRound::Ticket shown = sheet_.ticket();
    if (orderId_) {
        failPayment(texts().pendingOrderMustBeCancelled());
        co_return;
    }
    isCompleted_ = false;
    setState(PaymentState::processing);
    if (!api()) {
        failPayment(texts().unableToConnectToServer());
        co_return;
    }
    const std::optional<QString> bearer = token();
    if (!bearer) {
        failPayment(texts().pleaseLoginFirstToPurchase());
        co_return;
    }
    try {
        auto preparing = prepareClient(*bearer);
        co_await std::move(preparing);
        if (!shown)
            co_return;
        const QString productId = memberText(inputs_.product, "id");
        qCInfo(lcPayment).noquote() << "[Payment] createOrder: productId=" + productId
                + ", quantity=" + QString::number(inputs_.quantity);
        auto sending = OrderApi(ApiClient::instance()).createOrder(productId.toStdString(), inputs_.quantity);
        const ApiResponse<Order> response = co_await std::move(sending);
        if (!shown)
            co_return;
        qCInfo(lcPayment).noquote() << "[Payment] createOrder response: success="
                + QLatin1String(response.code == 0 ? "true" : "false")
                + ", orderId=" + (response.data ? text(response.data->id) : QStringLiteral("null"));
        if (response.code != 0 || !response.data) {
            failPayment(mapPaymentError(texts(), response.code, text(response.message)));
            co_return;
        }
        // An order without an id cannot be paid, asked about or cancelled.
        if (response.data->id.empty()) {
            failPayment(texts().couldNotCompletePayment());
            co_return;
        }
        orderId_ = text(response.data->id);
        QStringList methods;
        for (const std::string& method : response.data->paymentMethods)
            methods.append(text(method));
        choice_.setPaymentMethods(std::move(methods));
        if (response.data->pk)
            publishableKey_ = decodePublishableKey(*response.data->pk);
        setState(PaymentState::selectMethod);
    } catch (const std::exception& error) {
        if (!shown)
            co_return;
        qCWarning(lcPayment).noquote() << "[Payment] createOrder error: " + QString::fromUtf8(error.what());
        failPayment(mapPaymentException(texts(), QString::fromUtf8(error.what())));
    }
}

// The payment.

QCoro::Task<> PaymentScreen::submitPayment(std::optional<QString> cardToken)
{
    if (!hasSelectedMethod() || !orderId_)
        co_return;
    // The submission settles the code: a late check's answer would promise
    // a discount and a cash back this payment does not carry.
    choice_.endPromoCheck();
    const bool fullDiscount = choice_.promoDiscount() == 100;
    if (*choice_.chosen() == PaymentMethodChoice::cardMethod && !cardToken && !fullDiscount) {
        setState(PaymentState::cardInput);
        co_return;
    }
    setState(PaymentState::processing);
    const std::optional<QString> bearer = token();
    if (!api() || !bearer) {
        failPayment(texts().sessionExpired());
        co_return;
    }
    const QPointer<PaymentScreen> self(this);
    const AnswerRound::Ticket shown = sheet_.ticket();
    const AnswerRound::Ticket round = round_.ticket();
    const QString order = *orderId_;
    const QString method = *choice_.chosen();
    // Once the request has gone out, an answer lost or unreadable is
    // settled by asking the order, never told as failed.
    bool sent = false;
    bool lost = false;
    try {
        auto preparing = prepareClient(*bearer);
        co_await std::move(preparing);
        if (!round)
            co_return;
        qCInfo(lcPayment).noquote() << "[Payment] createPayment: orderId=" + order + ", method=" + method
                + ", hasToken=" + QLatin1String(cardToken ? "true" : "false")
                + ", hasPromo=" + QLatin1String(choice_.appliedPromoCode() ? "true" : "false");
        std::optional<std::string> promo;
        if (const std::optional<QString>& applied = choice_.appliedPromoCode())
            promo = applied->toStdString();
        std::optional<std::string> sentToken;
        if (cardToken)
            sentToken = cardToken->toStdString();
        auto sending = PaymentApi(ApiClient::instance())
                           .createPayment(method.toStdString(), order.toStdString(), promo, sentToken);
        sent = true;
        paymentSent_ = true;
        paymentRequestRunning_ = true;
        std::optional<ApiResponse<Json>> answered;
        std::exception_ptr failure;
        try {
            answered = co_await std::move(sending);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        paymentRequestRunning_ = false;
        Q_EMIT paymentRequestEnded();
        if (!round) {
            // A leave waits for this answer: the payment it names is the
            // one the leave asks about before it cancels the order.
            if (shown && answered && answered->code == 0 && answered->data && answered->data->is_object()) {
                const auto id = answered->data->find("id");
                if (id != answered->data->end() && id->is_number_integer())
                    paymentId_ = id->get<std::int64_t>();
                paidAtSubmission_ = isPaidStatus(memberText(*answered->data, "status"));
            }
            co_return;
        }
        if (failure)
            std::rethrow_exception(failure);
        const ApiResponse<Json>& response = *answered;
        const Json data = response.data.value_or(Json());
        qCInfo(lcPayment).noquote() << "[Payment] createPayment response: success="
                + QLatin1String(response.code == 0 ? "true" : "false") + ", paymentId=" + memberText(data, "id")
                + ", status=" + memberText(data, "status");
        if (response.code != 0 || !response.data) {
            const QString message = text(response.message);
            if (isMethodValidationError(message))
                showMethodUnavailable();
            else if (isClientMadeCode(response.code) || isClientMadeFailureText(response.message))
                lost = true;
            else
                failPayment(mapPaymentError(texts(), response.code, message));
            if (!lost)
                co_return;
        } else {
            // An answer that does not read is one lost: the order is asked.
            const PaymentAnswer payment = PaymentAnswer::fromJson(data);
            paymentId_ = payment.id;
            const QString status = text(payment.status);
            const QString url = text(payment.redirectUrl);
            paymentUrl_ = url.isEmpty() ? std::nullopt : std::optional<QString>(url);
            if (payment.promoDiscount)
                choice_.setPromoDiscount(int(std::clamp<std::int64_t>(*payment.promoDiscount, 0, 100)));
            if (isPaidStatus(status))
                completePayment();
            else if (!url.isEmpty())
                showPaymentUrl();
            else
                startPolling();
            co_return;
        }
    } catch (const std::exception& error) {
        if (!round)
            co_return;
        const QString message = QString::fromUtf8(error.what());
        qCWarning(lcPayment).noquote() << "[Payment] createPayment error: " + message;
        if (isMethodValidationError(message))
            showMethodUnavailable();
        else if (sent)
            lost = true;
        else
            failPayment(mapPaymentException(texts(), message));
    }
    if (!lost || !round)
        co_return;
    auto settling = settleLostPayment(order, round);
    co_await std::move(settling);
}

QCoro::Task<> PaymentScreen::settleLostPayment(QString orderId, AnswerRound::Ticket round)
{
    qCWarning(lcPayment).noquote() << "[Payment] createPayment answer lost: asking the status of order " + orderId;
    auto asking = askOrderStatus(orderId);
    const OrderCheck check = co_await std::move(asking);
    if (!round)
        co_return;
    if (check == OrderCheck::paid)
        completePayment();
    else if (check == OrderCheck::unpaid)
        failPayment(texts().couldNotCompletePayment());
    else
        failPayment(texts().paymentVerificationTimedOut());
}

QCoro::Task<PaymentScreen::OrderCheck> PaymentScreen::askOrderStatus(QString orderId)
{
    const AnswerRound::Ticket shown = sheet_.ticket();
    const std::optional<QString> bearer = token();
    if (!bearer)
        co_return OrderCheck::unknown;
    try {
        auto preparing = prepareClient(*bearer);
        co_await std::move(preparing);
        if (!shown)
            co_return OrderCheck::unknown;
        qCInfo(lcPayment).noquote() << "[Payment] getOrders: orderId=" + orderId;
        auto asking = OrderApi(ApiClient::instance()).findOrder(orderId.toStdString());
        const ApiResponse<std::optional<Order>> response = co_await std::move(asking);
        if (!shown || response.code != 0 || !response.data)
            co_return OrderCheck::unknown;
        const std::optional<Order>& listed = *response.data;
        if (!listed)
            co_return OrderCheck::unpaid;
        qCInfo(lcPayment).noquote() << "[Payment] getOrders response: status=" + text(listed->status);
        co_return isPaidStatus(text(listed->status)) ? OrderCheck::paid : OrderCheck::unpaid;
    } catch (const std::exception& error) {
        if (shown)
            qCWarning(lcPayment).noquote() << "[Payment] getOrders error: " + QString::fromUtf8(error.what());
    }
    co_return OrderCheck::unknown;
}

QCoro::Task<> PaymentScreen::submitCardPayment()
{
    // Cancel stays enabled while the processor answers: a token that comes
    // after it must not pay for the order being cancelled.
    const AnswerRound::Ticket round = round_.ticket();
    setState(PaymentState::processing);
    auto creating = createCardToken();
    const std::optional<QString> cardToken = co_await std::move(creating);
    if (!round || !cardToken)
        co_return;
    auto paying = submitPayment(cardToken);
    co_await std::move(paying);
}

QCoro::Task<std::optional<QString>> PaymentScreen::createCardToken()
{
    const PaymentCardForm::Processor processor {
        deps_.processorOrigin.value_or(CardTokenClient::configuredOrigin()), deps_.clock, deps_.tokenLimit};
    return card_.createCardToken(
        publishableKey_, processor, round_.ticket(), [this](const QString& message) { failPayment(message); });
}

void PaymentScreen::showPaymentUrl()
{
    const QUrl url(paymentUrl(), QUrl::StrictMode);
    const QString scheme = url.isValid() ? url.scheme().toLower() : QString();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (web && deps_.phonePlatform) {
        setState(PaymentState::redirecting);
        if (deps_.openUrl) {
            const QPointer<PaymentScreen> self(this);
            auto launching = [](std::function<QCoro::Task<bool>(QUrl)> open, QUrl address) -> QCoro::Task<> {
                try {
                    auto opening = open(std::move(address));
                    co_await std::move(opening);
                } catch (const std::exception& error) {
                    qCWarning(lcPayment).noquote() << "Failed to launch URL: " + QString::fromUtf8(error.what());
                }
            }(deps_.openUrl, url);
            Q_UNUSED(launching);
        }
    } else {
        setState(PaymentState::qrCode);
    }
    startPolling();
}

// The status polling.

void PaymentScreen::startPolling()
{
    qCInfo(lcPayment).noquote() << "[Payment] startPolling: paymentId="
            + (paymentId_ ? QString::number(*paymentId_) : QStringLiteral("null")) + ", interval=15s";
    polling_.start();
    if (state_ != PaymentState::qrCode && state_ != PaymentState::redirecting)
        state_ = PaymentState::polling;
    Q_EMIT changed();
}

void PaymentScreen::stopPolling()
{
    polling_.stop();
}

void PaymentScreen::pollTick()
{
    if (sheet_.isClosed())
        return;
    polling_.pollTick();
}

QCoro::Task<> PaymentScreen::checkPaymentStatus()
{
    if (!orderId_)
        co_return;
    if (polling_.countCheck()) {
        stopPolling();
        failPayment(texts().paymentVerificationTimedOut());
        co_return;
    }
    const std::optional<QString> bearer = token();
    if (!bearer || !paymentId_)
        co_return;
    const AnswerRound::Ticket round = round_.ticket();
    const std::int64_t payment = *paymentId_;
    const QString order = *orderId_;
    try {
        auto preparing = prepareClient(*bearer);
        co_await std::move(preparing);
        if (!round)
            co_return;
        qCInfo(lcPayment).noquote() << "[Payment] checkPaymentStatus: paymentId=" + QString::number(payment)
                + ", pollCount=" + QString::number(polling_.pollCount());
        auto asking = PaymentApi(ApiClient::instance()).confirmPayment(payment);
        const ApiResponse<Json> response = co_await std::move(asking);
        if (!round)
            co_return;
        // The backend no longer knows the session: the user is asked to
        // sign in again; the order stays, and a check under the new session
        // can still finish it.
        if (response.code == response_code::unauthorized)
            ApiService::instance().reportSessionRefused(ApiService::instance().sessionTicket());
        polling_.noteCheck(response.code == 0 && response.data);
        if (response.code != 0 || !response.data)
            co_return;
        const QString status = memberText(*response.data, "status");
        qCInfo(lcPayment).noquote() << "[Payment] checkPaymentStatus response: status=" + status;
        if (isPaidStatus(status)) {
            qCInfo(lcPayment).noquote() << "[Payment] confirmOrder: orderId=" + order;
            auto confirming = OrderApi(ApiClient::instance()).confirmOrder(order.toStdString());
            co_await std::move(confirming);
            if (!round)
                co_return;
            completePayment();
            co_return;
        }
        if (status == QLatin1String("failed") || status == QLatin1String("canceled")
            || status == QLatin1String("cancelled")) {
            stopPolling();
            failPayment(texts().paymentWasDeclined());
        }
    } catch (const std::exception& error) {
        if (!round)
            co_return;
        qCWarning(lcPayment).noquote() << "[Payment] checkPaymentStatus error: " + QString::fromUtf8(error.what());
        polling_.noteCheck(false);
    }
}

void PaymentScreen::completePayment()
{
    stopPolling();
    round_.end();
    isCompleted_ = true;
    errorMessage_.reset();
    setState(PaymentState::success);
    closeTimer_ = deps_.clock->callAfter(closeDelay, [this] {
        closeTimer_.reset();
        const QByteArray json = QByteArray::fromStdString(paymentResult().dump());
        closeWith(QJsonDocument::fromJson(json).object().toVariantMap());
    });
}

void PaymentScreen::failPayment(const QString& message)
{
    round_.end();
    errorMessage_ = message;
    setState(PaymentState::error);
}

void PaymentScreen::showMethodUnavailable()
{
    round_.end();
    stopPolling();
    if (sheet_.isClosed())
        return;
    Q_EMIT methodUnavailable();
}

// Retry and leave.

QCoro::Task<PaymentScreen::OrderCheck> PaymentScreen::completedBeforeCancel()
{
    const AnswerRound::Ticket shown = sheet_.ticket();
    if (isCompleted_ || !orderId_)
        co_return OrderCheck::unpaid;
    if (paidAtSubmission_)
        co_return OrderCheck::paid;
    const QString order = *orderId_;
    if (!paymentId_) {
        // No payment went out: nothing can have paid the order.
        if (!paymentSent_)
            co_return OrderCheck::unpaid;
        auto asking = askOrderStatus(order);
        co_return co_await std::move(asking);
    }
    const std::optional<QString> bearer = token();
    if (!bearer)
        co_return OrderCheck::unknown;
    const std::int64_t payment = *paymentId_;
    bool answered = false;
    try {
        auto preparing = prepareClient(*bearer);
        co_await std::move(preparing);
        if (!shown)
            co_return OrderCheck::unknown;
        qCInfo(lcPayment).noquote() << "[Payment] checkPaymentStatus before cancelling: paymentId="
                + QString::number(payment);
        auto asking = PaymentApi(ApiClient::instance()).confirmPayment(payment);
        const ApiResponse<Json> response = co_await std::move(asking);
        if (!shown)
            co_return OrderCheck::unknown;
        if (response.code == 0 && response.data) {
            answered = true;
            const QString status = memberText(*response.data, "status");
            qCInfo(lcPayment).noquote() << "[Payment] checkPaymentStatus response: status=" + status;
            if (!isPaidStatus(status))
                co_return OrderCheck::unpaid;
            qCInfo(lcPayment).noquote() << "[Payment] confirmOrder: orderId=" + order;
            auto confirming = OrderApi(ApiClient::instance()).confirmOrder(order.toStdString());
            co_await std::move(confirming);
            if (!shown)
                co_return OrderCheck::unknown;
            co_return OrderCheck::paid;
        }
    } catch (const std::exception& error) {
        if (!shown)
            co_return OrderCheck::unknown;
        qCWarning(lcPayment).noquote() << "[Payment] checkPaymentStatus error: " + QString::fromUtf8(error.what());
    }
    if (answered || !shown)
        co_return OrderCheck::unknown;
    // The payment's own check got no answer: the order's status still may.
    auto asking = askOrderStatus(order);
    co_return co_await std::move(asking);
}

QCoro::Task<bool> PaymentScreen::cancelPendingOrder(QString orderId)
{
    const QPointer<PaymentScreen> self(this);
    const QString bearer = token().value_or(QString());
    if (bearer.isEmpty())
        throw std::runtime_error("Session expired");
    auto preparing = prepareClient(bearer);
    co_await std::move(preparing);
    if (!self)
        co_return false;
    auto cancelling = OrderApi(ApiClient::instance()).cancelOrder(orderId.toStdString());
    const ApiResponse<std::monostate> response = co_await std::move(cancelling);
    if (response.code == 0)
        co_return true;
    if (response.code == response_code::unauthorized) {
        ApiService::instance().reportSessionRefused(ApiService::instance().sessionTicket());
        throw SessionRefused();
    }
    throw std::runtime_error(response.message.empty() ? "Server rejected order cancellation" : response.message);
}

QCoro::Task<PaymentScreen::CancelOutcome> PaymentScreen::cancelIfPending(
    std::optional<QString> orderId, std::function<void(const QString&)> onError)
{
    const QPointer<PaymentScreen> self(this);
    if (!orderId || orderId->isEmpty())
        co_return CancelOutcome::cancelled;
    bool cancelled = false;
    bool refused = false;
    try {
        auto cancelling = cancelPendingOrder(*orderId);
        cancelled = co_await std::move(cancelling);
    } catch (const SessionRefused& error) {
        refused = true;
        qCWarning(lcPayment).noquote() << "[Payment] cancelOrder error: " + QString::fromUtf8(error.what());
    } catch (const std::exception& error) {
        qCWarning(lcPayment).noquote() << "[Payment] cancelOrder error: " + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return CancelOutcome::failed;
    if (cancelled)
        co_return CancelOutcome::cancelled;
    if (!refused && !sheet_.isClosed()) {
        // A backend that settled the payment first refuses to cancel it.
        auto asking = askOrderStatus(*orderId);
        const OrderCheck check = co_await std::move(asking);
        if (!self)
            co_return CancelOutcome::failed;
        if (check == OrderCheck::paid)
            co_return CancelOutcome::paid;
    }
    if (onError)
        onError(refused ? texts().sessionExpiredMessage() : texts().couldNotCancelPendingOrder());
    co_return CancelOutcome::failed;
}

void PaymentScreen::resetPaymentData()
{
    choice_.reset();
    publishableKey_.reset();
    paymentId_.reset();
    paymentSent_ = false;
    paidAtSubmission_ = false;
    paymentUrl_.reset();
    errorMessage_.reset();
    polling_.reset();
    cancelFailures_ = 0;
    isCompleted_ = false;
}

QCoro::Task<> PaymentScreen::restartOrder(std::optional<QString> cancelledOrder)
{
    const QPointer<PaymentScreen> self(this);
    if (orderId_ == cancelledOrder)
        orderId_.reset();
    // The retry keeps what the user chose, as it keeps the card and the
    // code: the method stays chosen when the new order offers it.
    const std::optional<QString> chosen = choice_.chosen();
    resetPaymentData();
    Q_EMIT changed();
    if (sheet_.isClosed())
        co_return;
    auto starting = startOrder();
    co_await std::move(starting);
    if (!self || sheet_.isClosed() || !chosen || state_ != PaymentState::selectMethod)
        co_return;
    if (!choice_.offeredMethods().contains(*chosen))
        co_return;
    if (*chosen == PaymentMethodChoice::balanceMethod && !balanceEnabled())
        co_return;
    choice_.choose(*chosen);
    Q_EMIT changed();
}

QCoro::Task<> PaymentScreen::retryPayment()
{
    if (isCancelling_)
        co_return;
    // Cancel stays enabled while the retry runs; a leave ends this round,
    // and the retry makes no new order behind it.
    const AnswerRound::Ticket round = round_.next();
    stopPolling();
    errorMessage_.reset();
    setState(PaymentState::processing);
    auto checking = completedBeforeCancel();
    const OrderCheck check = co_await std::move(checking);
    if (!round)
        co_return;
    if (check == OrderCheck::paid) {
        completePayment();
        co_return;
    }
    if (check == OrderCheck::unknown) {
        // An order not asked about is not cancelled: it may have been paid.
        failPayment(texts().paymentVerificationTimedOut());
        co_return;
    }
    const std::optional<QString> order = isCompleted_ ? std::nullopt : orderId_;
    QString reported;
    auto cancelling = cancelIfPending(order, [&reported](const QString& message) { reported = message; });
    const CancelOutcome outcome = co_await std::move(cancelling);
    if (!round)
        co_return;
    if (outcome == CancelOutcome::paid) {
        completePayment();
        co_return;
    }
    if (outcome == CancelOutcome::cancelled) {
        auto restarting = restartOrder(order);
        co_await std::move(restarting);
        co_return;
    }
    const QString message = reported.isEmpty() ? texts().couldNotCancelPendingOrder() : reported;
    failPayment(message);
    showErrorSnack(message);
}

QCoro::Task<> PaymentScreen::leavePayment()
{
    const QPointer<PaymentScreen> self(this);
    if (isCancelling_)
        co_return;
    round_.end();
    isCancelling_ = true;
    stopPolling();
    Q_EMIT changed();
    // The order a running creation makes is the one to cancel, and a
    // payment on its way may pay it meanwhile: both are waited for.
    while (orderCreationRunning_ || paymentRequestRunning_) {
        if (orderCreationRunning_)
            co_await qCoro(this, &PaymentScreen::orderCreationEnded);
        else
            co_await qCoro(this, &PaymentScreen::paymentRequestEnded);
        if (!self)
            co_return;
    }
    const AnswerRound::Ticket shown = sheet_.ticket();
    if (!shown)
        co_return;
    auto checking = completedBeforeCancel();
    const OrderCheck check = co_await std::move(checking);
    if (!shown)
        co_return;
    if (check == OrderCheck::paid) {
        isCancelling_ = false;
        completePayment();
        co_return;
    }
    // cancelOnLeave
    bool ok = true;
    QString reported;
    if (!isCompleted_) {
        const std::optional<QString> order = orderId_;
        auto cancelling = cancelIfPending(order, [&reported](const QString& message) { reported = message; });
        const CancelOutcome outcome = co_await std::move(cancelling);
        if (!shown)
            co_return;
        if (outcome == CancelOutcome::paid) {
            isCancelling_ = false;
            completePayment();
            co_return;
        }
        ok = outcome == CancelOutcome::cancelled;
        if (ok && orderId_ == order)
            orderId_.reset();
    }
    if (ok) {
        closeWith(QVariant());
        co_return;
    }
    ++cancelFailures_;
    const QString message = reported.isEmpty() ? texts().couldNotCancelPendingOrder() : reported;
    if (cancelFailures_ == 1) {
        isCancelling_ = false;
        errorMessage_ = message;
        setState(PaymentState::error);
        showErrorSnack(message);
        co_return;
    }
    if (deps_.isTopRoute())
        closeWith(QVariant());
}

} // namespace quorval
