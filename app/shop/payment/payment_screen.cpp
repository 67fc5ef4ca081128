#include "shop/payment/payment_screen.h"

#include "api/api_client.h"
#include "api/requests/order_api.h"
#include "api/requests/payment_api.h"
#include "api/requests/promo_api.h"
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
#include <QRegularExpression>

#include <QCoro/QCoroSignal>

#include <stdexcept>

namespace quorval {

namespace {

std::optional<PaymentDependencies>& defaultDependencies()
{
    static std::optional<PaymentDependencies> dependencies;
    return dependencies;
}

const QString kCard = QStringLiteral("card");
const QString kBalance = QStringLiteral("balance");
const QString kWeChat = QStringLiteral("wechat_pay");

// The methods that have a tile, in the table's order; "apple" is left out
// on this platform.
const QStringList& tiledMethods()
{
    static const QStringList methods = {kBalance, kCard, QStringLiteral("alipay"), kWeChat, QStringLiteral("klarna"),
        QStringLiteral("afterpay_clearpay"), QStringLiteral("au_becs_debit"), QStringLiteral("link"),
        QStringLiteral("zip")};
    return methods;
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
{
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
    if (AppLocalizations* messages = view_ ? AppLocalizations::forContext(view_) : nullptr)
        return *messages;
    if (!english_)
        english_ = AppLocalizations::forLocale(AppLocale(QStringLiteral("en")));
    return *english_;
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
    client.setToken(token.toStdString());
    client.applyRoomId();
}

void PaymentScreen::setState(PaymentState state)
{
    state_ = state;
    Q_EMIT changed();
}

// Texts and the action bar.

QString PaymentScreen::title()
{
    AppLocalizations& t = texts();
    switch (state_) {
    case PaymentState::selectMethod:
        return t.selectPaymentMethod();
    case PaymentState::processing:
        return t.processing();
    case PaymentState::cardInput:
        return t.enterCardDetails();
    case PaymentState::qrCode:
        return t.scanToPay();
    case PaymentState::redirecting:
        return t.redirecting();
    case PaymentState::polling:
        return t.confirmingPayment();
    case PaymentState::success:
        return t.paymentSuccessful();
    case PaymentState::error:
        return t.paymentFailed();
    }
    return {};
}

QString PaymentScreen::amountText() const
{
    return audAmountText(inputs_.amount);
}

QStringList PaymentScreen::offeredMethods() const
{
    QStringList offered;
    for (const QString& method : paymentMethods_)
        if (tiledMethods().contains(method))
            offered.append(method);
    return offered;
}

QString PaymentScreen::errorText()
{
    return errorMessage_.value_or(texts().couldNotCompletePayment());
}

QString PaymentScreen::primaryLabel()
{
    AppLocalizations& t = texts();
    switch (state_) {
    case PaymentState::selectMethod:
        return t.continueLabel();
    case PaymentState::cardInput:
        return t.payNow();
    case PaymentState::qrCode:
    case PaymentState::redirecting:
    case PaymentState::polling:
        return t.pleaseWaitSeconds(secondsToNextCheck_);
    case PaymentState::error:
        return t.tryAgain();
    case PaymentState::processing:
    case PaymentState::success:
        return t.processing();
    }
    return {};
}

bool PaymentScreen::primaryEnabled() const
{
    switch (state_) {
    case PaymentState::selectMethod:
        return hasSelectedMethod();
    case PaymentState::cardInput:
        return isCardNumberValid_ && isExpiryValid_ && isCvcValid_;
    case PaymentState::error:
        return !isCancelling_;
    default:
        return false;
    }
}

QString PaymentScreen::leaveLabel()
{
    return state_ == PaymentState::error ? texts().close() : texts().cancel();
}

bool PaymentScreen::balanceEnabled() const
{
    return balanceCovers(inputs_.availableBalance, inputs_.amount, promoPercent());
}

QString PaymentScreen::balanceSubtitle()
{
    if (!balanceEnabled())
        return texts().insufficientBalance();
    return texts().balance() + QStringLiteral(": ") + audAmountText(inputs_.availableBalance);
}

QString PaymentScreen::promoAppliedLine()
{
    return appliedPromoCode_ ? texts().promoApplied(*appliedPromoCode_, promoPercent()) : QString();
}

QString PaymentScreen::promoCashbackNote()
{
    const int p = promoPercent();
    return appliedPromoCode_ && p > 0 && p < 100 ? texts().promoCashbackPercent(p) : QString();
}

QString PaymentScreen::qrCashbackText()
{
    const int p = promoPercent();
    if (!appliedPromoCode_ || p < 1 || p > 99)
        return {};
    return texts().promoCashbackAmount(audAmountText(cashbackCents(inputs_.amount, p)));
}

QString PaymentScreen::qrInstruction()
{
    return selectedMethod() == kWeChat ? texts().openWeChatToScan() : texts().scanWithPhoneToCompletePayment();
}

QString PaymentScreen::cardBrandName() const
{
    const CardBrandRow* row = cardBrandRow(cardType_);
    return row ? row->name : QString();
}

QColor PaymentScreen::cardBrandColor() const
{
    const CardBrandRow* row = cardBrandRow(cardType_);
    return row ? row->color : QColor();
}

PaymentScreen::Json PaymentScreen::paymentResult() const
{
    Json result = Json::object();
    result["success"] = true;
    result["order_id"] = orderId_ ? Json(orderId_->toStdString()) : Json(nullptr);
    result["payment_id"] = paymentId_ ? Json(*paymentId_) : Json(nullptr);
    result["payment_method"] = selectedMethod_ ? Json(selectedMethod_->toStdString()) : Json(nullptr);
    result["cashback_credited"] = appliedPromoCode_.has_value() && promoPercent() < 100;
    return result;
}

// Taps.

void PaymentScreen::start()
{
    if (started_ || sheet_.isClosed())
        return;
    started_ = true;
    auto running = startOrder();
    Q_UNUSED(running);
}

void PaymentScreen::selectMethod(const QString& method)
{
    if (sheet_.isClosed() || state_ != PaymentState::selectMethod)
        return;
    if (method == kBalance && !balanceEnabled())
        return;
    Q_EMIT feedbackRequested();
    selectedMethod_ = method;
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

void PaymentScreen::dispose()
{
    sheet_.close();
    round_.close();
    promoRound_.close();
    pollTimer_.reset();
    closeTimer_.reset();
    nextCheckAt_.reset();
    // The card's fields go with the sheet.
    cardNumber_.fill(QLatin1Char('0'));
    cardNumber_.clear();
    expiry_.clear();
    cvc_.fill(QLatin1Char('0'));
    cvc_.clear();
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
        orderId_ = text(response.data->id);
        paymentMethods_.clear();
        for (const std::string& method : response.data->paymentMethods)
            paymentMethods_.append(text(method));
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
    const bool fullDiscount = promoDiscount_ == 100;
    if (*selectedMethod_ == kCard && !cardToken && !fullDiscount) {
        setState(PaymentState::cardInput);
        co_return;
    }
    setState(PaymentState::processing);
    const std::optional<QString> bearer = token();
    if (!api() || !bearer) {
        failPayment(texts().sessionExpired());
        co_return;
    }
    const AnswerRound::Ticket round = round_.ticket();
    const QString order = *orderId_;
    const QString method = *selectedMethod_;
    try {
        auto preparing = prepareClient(*bearer);
        co_await std::move(preparing);
        if (!round)
            co_return;
        qCInfo(lcPayment).noquote() << "[Payment] createPayment: orderId=" + order + ", method=" + method
                + ", hasToken=" + QLatin1String(cardToken ? "true" : "false")
                + ", hasPromo=" + QLatin1String(appliedPromoCode_ ? "true" : "false");
        std::optional<std::string> promo;
        if (appliedPromoCode_)
            promo = appliedPromoCode_->toStdString();
        std::optional<std::string> sentToken;
        if (cardToken)
            sentToken = cardToken->toStdString();
        auto sending = PaymentApi(ApiClient::instance())
                           .createPayment(method.toStdString(), order.toStdString(), promo, sentToken);
        const ApiResponse<Json> response = co_await std::move(sending);
        if (!round)
            co_return;
        const Json data = response.data.value_or(Json());
        qCInfo(lcPayment).noquote() << "[Payment] createPayment response: success="
                + QLatin1String(response.code == 0 ? "true" : "false") + ", paymentId=" + memberText(data, "id")
                + ", status=" + memberText(data, "status");
        if (response.code != 0 || !response.data) {
            const QString message = text(response.message);
            if (isMethodValidationError(message))
                showMethodUnavailable();
            else
                failPayment(mapPaymentError(texts(), response.code, message));
            co_return;
        }
        const auto id = data.find("id");
        if (!data.is_object() || id == data.end() || !id->is_number_integer())
            throw std::runtime_error("FormatException: the payment id is not an integer");
        paymentId_ = id->get<std::int64_t>();
        const QString status = memberText(data, "status");
        const QString url = memberText(data, "redirect_url");
        paymentUrl_ = url.isEmpty() ? std::nullopt : std::optional<QString>(url);
        if (const auto discount = data.find("promo_discount"); discount != data.end() && discount->is_number_integer())
            promoDiscount_ = int(discount->get<std::int64_t>());
        if (isPaidStatus(status))
            completePayment();
        else if (!url.isEmpty())
            showPaymentUrl();
        else
            startPolling();
    } catch (const std::exception& error) {
        if (!round)
            co_return;
        const QString message = QString::fromUtf8(error.what());
        qCWarning(lcPayment).noquote() << "[Payment] createPayment error: " + message;
        if (isMethodValidationError(message))
            showMethodUnavailable();
        else
            failPayment(mapPaymentException(texts(), message));
    }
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
    const AnswerRound::Ticket round = round_.ticket();
    if (!publishableKey_) {
        failPayment(texts().paymentConfigurationError());
        co_return std::nullopt;
    }
    CardDetails card;
    card.number = digitsOf(cardNumber_);
    const QStringList parts = expiry_.split(QLatin1Char('/'));
    if (parts.size() != 2) {
        failPayment(texts().invalidExpiryDate());
        co_return std::nullopt;
    }
    card.expMonth = parts[0].trimmed();
    card.expYear = parts[1].trimmed();
    if (card.expYear.size() == 2)
        card.expYear.prepend(QStringLiteral("20"));
    card.cvc = cvc_.trimmed();
    qCInfo(lcPayment).noquote() << "[Payment] createStripeToken: submitting card to Stripe";
    const CardTokenClient client(
        deps_.processorOrigin.value_or(CardTokenClient::configuredOrigin()), deps_.clock, deps_.tokenLimit);
    auto requesting = client.createToken(*publishableKey_, std::move(card));
    const CardTokenOutcome outcome = co_await std::move(requesting);
    if (!round)
        co_return std::nullopt;
    if (outcome.statusCode)
        qCInfo(lcPayment).noquote() << "[Payment] createStripeToken response: statusCode="
                + QString::number(*outcome.statusCode);
    switch (outcome.kind) {
    case CardTokenOutcome::Kind::token:
        co_return outcome.token;
    case CardTokenOutcome::Kind::refused: {
        const QString message = outcome.message.isEmpty() ? texts().failedToProcessCard() : outcome.message;
        qCWarning(lcPayment).noquote() << "[Payment] createStripeToken error: " + message;
        failPayment(message);
        co_return std::nullopt;
    }
    case CardTokenOutcome::Kind::failed:
        break;
    }
    qCWarning(lcPayment).noquote() << "[Payment] createStripeToken error: "
            + (outcome.timedOut ? QStringLiteral("no answer within %1 s").arg(deps_.tokenLimit.count() / 1000)
                                : outcome.message);
    const QString reason = outcome.timedOut ? texts().requestTimedOut() : mapPaymentException(texts(), outcome.message);
    failPayment(texts().failedToProcessCard() + QStringLiteral(": ") + reason);
    co_return std::nullopt;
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
    pollCount_ = 0;
    pollTimer_.reset();
    qCInfo(lcPayment).noquote() << "[Payment] startPolling: paymentId="
            + (paymentId_ ? QString::number(*paymentId_) : QStringLiteral("null")) + ", interval=15s";
    nextCheckAt_ = deps_.clock->now() + pollInterval;
    secondsToNextCheck_ = int(pollInterval.count() / 1000);
    pollTimer_ = deps_.clock->callEvery(tickInterval, [this] { pollTick(); });
    if (state_ != PaymentState::qrCode && state_ != PaymentState::redirecting)
        state_ = PaymentState::polling;
    Q_EMIT changed();
}

void PaymentScreen::stopPolling()
{
    pollTimer_.reset();
    nextCheckAt_.reset();
}

void PaymentScreen::pollTick()
{
    if (!nextCheckAt_ || sheet_.isClosed())
        return;
    const auto remaining = std::chrono::duration_cast<std::chrono::seconds>(*nextCheckAt_ - deps_.clock->now());
    if (remaining.count() > 0) {
        if (remaining.count() != secondsToNextCheck_) {
            secondsToNextCheck_ = int(remaining.count());
            Q_EMIT changed();
        }
        return;
    }
    nextCheckAt_ = deps_.clock->now() + pollInterval;
    secondsToNextCheck_ = int(pollInterval.count() / 1000);
    Q_EMIT changed();
    auto checking = checkPaymentStatus();
    Q_UNUSED(checking);
}

QCoro::Task<> PaymentScreen::checkPaymentStatus()
{
    if (!orderId_)
        co_return;
    ++pollCount_;
    if (pollCount_ >= maxStatusChecks) {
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
                + ", pollCount=" + QString::number(pollCount_);
        auto asking = PaymentApi(ApiClient::instance()).confirmPayment(payment);
        const ApiResponse<Json> response = co_await std::move(asking);
        if (!round)
            co_return;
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

QCoro::Task<bool> PaymentScreen::completedBeforeCancel()
{
    const AnswerRound::Ticket shown = sheet_.ticket();
    if (isCompleted_ || !paymentId_ || !orderId_)
        co_return false;
    const std::optional<QString> bearer = token();
    if (!bearer)
        co_return false;
    const std::int64_t payment = *paymentId_;
    const QString order = *orderId_;
    try {
        auto preparing = prepareClient(*bearer);
        co_await std::move(preparing);
        if (!shown)
            co_return false;
        qCInfo(lcPayment).noquote() << "[Payment] checkPaymentStatus before cancelling: paymentId="
                + QString::number(payment);
        auto asking = PaymentApi(ApiClient::instance()).confirmPayment(payment);
        const ApiResponse<Json> response = co_await std::move(asking);
        if (!shown || response.code != 0 || !response.data)
            co_return false;
        const QString status = memberText(*response.data, "status");
        qCInfo(lcPayment).noquote() << "[Payment] checkPaymentStatus response: status=" + status;
        if (!isPaidStatus(status))
            co_return false;
        qCInfo(lcPayment).noquote() << "[Payment] confirmOrder: orderId=" + order;
        auto confirming = OrderApi(ApiClient::instance()).confirmOrder(order.toStdString());
        co_await std::move(confirming);
        if (!shown)
            co_return false;
        co_return true;
    } catch (const std::exception& error) {
        if (shown)
            qCWarning(lcPayment).noquote() << "[Payment] checkPaymentStatus error: " + QString::fromUtf8(error.what());
        co_return false;
    }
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
    throw std::runtime_error(response.message.empty() ? "Server rejected order cancellation" : response.message);
}

QCoro::Task<bool> PaymentScreen::cancelIfPending(
    std::optional<QString> orderId, std::function<void(const QString&)> onError)
{
    const QPointer<PaymentScreen> self(this);
    if (!orderId || orderId->isEmpty())
        co_return true;
    bool cancelled = false;
    try {
        auto cancelling = cancelPendingOrder(*orderId);
        cancelled = co_await std::move(cancelling);
    } catch (const std::exception& error) {
        qCWarning(lcPayment).noquote() << "[Payment] cancelOrder error: " + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return false;
    if (!cancelled && onError)
        onError(texts().couldNotCancelPendingOrder());
    co_return cancelled;
}

void PaymentScreen::resetPaymentData()
{
    selectedMethod_.reset();
    publishableKey_.reset();
    paymentId_.reset();
    paymentUrl_.reset();
    errorMessage_.reset();
    nextCheckAt_.reset();
    paymentMethods_.clear();
    // A promo check still on its way belongs to the order being replaced.
    promoRound_.end();
    isApplyingPromo_ = false;
    promoError_.reset();
    // An applied code stays: the retry's new order is paid with it as the
    // first would have been (the card fields stay filled as well).
    if (!appliedPromoCode_) {
        promoDiscount_.reset();
        promoText_.clear();
    }
    pollCount_ = 0;
    secondsToNextCheck_ = 0;
    cancelFailures_ = 0;
    isCompleted_ = false;
}

QCoro::Task<> PaymentScreen::restartOrder(std::optional<QString> cancelledOrder)
{
    const QPointer<PaymentScreen> self(this);
    if (orderId_ == cancelledOrder)
        orderId_.reset();
    resetPaymentData();
    Q_EMIT changed();
    if (sheet_.isClosed())
        co_return;
    auto starting = startOrder();
    co_await std::move(starting);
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
    const bool paid = co_await std::move(checking);
    if (!round)
        co_return;
    if (paid) {
        completePayment();
        co_return;
    }
    const std::optional<QString> order = isCompleted_ ? std::nullopt : orderId_;
    QString reported;
    auto cancelling = cancelIfPending(order, [&reported](const QString& message) { reported = message; });
    const bool ok = co_await std::move(cancelling);
    if (!round)
        co_return;
    if (ok) {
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
    // The order a running creation makes is the one to cancel.
    while (orderCreationRunning_) {
        co_await qCoro(this, &PaymentScreen::orderCreationEnded);
        if (!self)
            co_return;
    }
    const AnswerRound::Ticket shown = sheet_.ticket();
    if (!shown)
        co_return;
    auto checking = completedBeforeCancel();
    const bool paid = co_await std::move(checking);
    if (!shown)
        co_return;
    if (paid) {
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
        ok = co_await std::move(cancelling);
        if (!shown)
            co_return;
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

// The promo code.

void PaymentScreen::editPromo(const QString& typed)
{
    QString kept;
    for (const QChar c : typed)
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            kept.append(c);
    kept = kept.toUpper().left(8);
    if (kept == promoText_)
        return;
    promoText_ = kept;
    Q_EMIT changed();
}

QCoro::Task<> PaymentScreen::applyPromoCode()
{
    const QString code = promoText_.trimmed().toUpper();
    static const QRegularExpression rule(QStringLiteral("^[A-Z0-9]{8}$"));
    if (!rule.match(code).hasMatch()) {
        promoError_ = texts().promoCodeMustBe8Characters();
        Q_EMIT changed();
        co_return;
    }
    if (isApplyingPromo_)
        co_return;
    Q_EMIT feedbackRequested();
    isApplyingPromo_ = true;
    promoError_.reset();
    Q_EMIT changed();
    const AnswerRound::Ticket round = promoRound_.ticket();
    try {
        auto checking = PromoApi(ApiClient::instance()).checkCode(code.toStdString());
        const ApiResponse<Json> response = co_await std::move(checking);
        if (!round)
            co_return;
        if (response.code != 0 || !response.data) {
            appliedPromoCode_.reset();
            promoDiscount_.reset();
            promoError_ = promoFailureText(texts(), response.code, text(response.message));
        } else {
            std::optional<int> discount;
            const Json& data = *response.data;
            if (const auto it = data.is_object() ? data.find("discount") : data.end();
                data.is_object() && it != data.end() && !it->is_null()) {
                if (!it->is_number_integer())
                    throw std::runtime_error("FormatException: the discount is not an integer");
                discount = int(it->get<std::int64_t>());
            }
            appliedPromoCode_ = code;
            promoDiscount_ = discount;
            promoError_.reset();
            promoAppliedAt_ = deps_.clock->now();
        }
    } catch (const std::exception& error) {
        if (!round)
            co_return;
        appliedPromoCode_.reset();
        promoDiscount_.reset();
        promoError_ = mapPaymentException(texts(), QString::fromUtf8(error.what()));
    }
    isApplyingPromo_ = false;
    Q_EMIT changed();
}

void PaymentScreen::tapRemovePromo()
{
    if (sheet_.isClosed() || !appliedPromoCode_)
        return;
    if (promoAppliedAt_ && deps_.clock->now() - *promoAppliedAt_ < promoRemoveGrace)
        return;
    if (!tapThrottle(tap_keys::promoRemoveButton))
        return;
    removePromoCode();
}

void PaymentScreen::removePromoCode()
{
    Q_EMIT feedbackRequested();
    appliedPromoCode_.reset();
    promoDiscount_.reset();
    promoText_.clear();
    promoError_.reset();
    Q_EMIT changed();
}

// The card form.

void PaymentScreen::editCardNumber(const QString& typed)
{
    const QString shown = formatCardNumber(typed).text;
    if (shown == cardNumber_)
        return;
    cardNumber_ = shown;
    Q_EMIT cardChanged();
    onCardNumberChanged();
}

void PaymentScreen::editExpiry(const QString& typed)
{
    const QString shown = formatExpiry(typed).text;
    if (shown == expiry_)
        return;
    expiry_ = shown;
    Q_EMIT cardChanged();
    onExpiryChanged();
}

void PaymentScreen::editCvc(const QString& typed)
{
    const QString shown = digitsOf(typed).left(cvcMaxLength());
    if (shown == cvc_)
        return;
    cvc_ = shown;
    Q_EMIT cardChanged();
    onCvcChanged();
}

void PaymentScreen::onCardNumberChanged()
{
    const QString digits = digitsOf(cardNumber_);
    const CardType brand = detectCardType(digits);
    const bool valid = luhnValid(digits) && digits.size() >= 13;
    if (brand != cardType_ || valid != isCardNumberValid_) {
        cardType_ = brand;
        isCardNumberValid_ = valid;
        Q_EMIT cardChanged();
        Q_EMIT changed();
    }
    if (digits.size() >= 16 && cardNumberFocused_)
        Q_EMIT focusRequested(QStringLiteral("expiry"));
}

void PaymentScreen::onExpiryChanged()
{
    const QDate today = deps_.today();
    const bool valid = expiryValid(expiry_, today.year(), today.month());
    if (valid != isExpiryValid_) {
        isExpiryValid_ = valid;
        Q_EMIT cardChanged();
        Q_EMIT changed();
    }
    if (expiry_.size() == 5 && expiryFocused_)
        Q_EMIT focusRequested(QStringLiteral("cvc"));
}

void PaymentScreen::onCvcChanged()
{
    const bool valid = cvcValid(cvc_, cardType_);
    if (valid != isCvcValid_) {
        isCvcValid_ = valid;
        Q_EMIT cardChanged();
        Q_EMIT changed();
    }
}

void PaymentScreen::setCardNumberFocused(bool focused)
{
    if (cardNumberFocused_ == focused)
        return;
    cardNumberFocused_ = focused;
    Q_EMIT cardChanged();
}

void PaymentScreen::setExpiryFocused(bool focused)
{
    if (expiryFocused_ == focused)
        return;
    expiryFocused_ = focused;
    Q_EMIT cardChanged();
}

void PaymentScreen::setCvcFocused(bool focused)
{
    if (cvcFocused_ == focused)
        return;
    cvcFocused_ = focused;
    Q_EMIT cardChanged();
}

} // namespace quorval
