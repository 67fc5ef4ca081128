/*
 * Holds the payment's state and error and tells the view of them through signals. Outcomes pass
 * through a few methods that end the round, so that a late answer finds its ticket void, and then
 * set the state. The error text and flags are written before a signal goes out, because listeners
 * read them back. A request that outlasts its limit changes no state: it only raises a flag, which
 * leaving the processing state clears.
 */
#include "shop/payment/payment_flow.h"

#include "api/api_client.h"
#include "ui/messenger/vmx_messenger.h"

#include <QMetaEnum>
#include <QPointer>

namespace quorval {

QString paymentStateText(PaymentState state)
{
    const QMetaEnum meta = QMetaEnum::fromType<PaymentStates::Value>();
    return QStringLiteral("_PaymentState.") + QLatin1String(meta.valueToKey(int(state)));
}

// Works on a copy and fills only unset parts, so a replaced part stays; openUrl and
// processorOrigin may remain unset.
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

PaymentFlow::PaymentFlow(PaymentDependencies dependencies, std::function<AppLocalizations&()> texts,
    std::function<QQuickItem*()> view, PaymentPolling& polling)
    : deps_(std::move(dependencies))
    , texts_(std::move(texts))
    , view_(std::move(view))
    , polling_(polling)
{
}

ApiProvider* PaymentFlow::api() const
{
    return deps_.findApi ? deps_.findApi() : nullptr;
}

std::optional<QString> PaymentFlow::token() const
{
    ApiProvider* provider = api();
    if (!provider)
        return std::nullopt;
    std::optional<QString> held = provider->authToken();
    // An empty token counts as no session, so callers have one case to test.
    if (held && held->isEmpty())
        return std::nullopt;
    return held;
}

QCoro::Task<> PaymentFlow::prepareClient()
{
    ApiClient& client = ApiClient::instance();
    if (!client.isInitialized()) {
        auto initializing = client.initialize();
        co_await std::move(initializing);
    }
    // The request core sends the session's own token, and ends the sheet's
    // requests when that session ends: setting the token here would bring
    // back one that a sign-out meanwhile dropped.
    client.applyRoomId();
}

void PaymentFlow::setState(PaymentState state)
{
    if (state != PaymentState::processing)
        outcomeUnknown_ = false;
    state_ = state;
    Q_EMIT changed();
}

void PaymentFlow::showError(const QString& message)
{
    errorMessage_ = message;
    setState(PaymentState::error);
}

void PaymentFlow::fail(const QString& message)
{
    round_.end();
    showError(message);
}

// On true the caller must stop: the state is left as it was and no signal is sent.
bool PaymentFlow::dropsEndedSession(std::int64_t code)
{
    if (code != response_code::sessionEnded)
        return false;
    outcomeUnknown_ = false;
    round_.end();
    return true;
}

void PaymentFlow::complete()
{
    polling_.stop();
    round_.end();
    isCompleted_ = true;
    errorMessage_.reset();
    setState(PaymentState::success);
    Q_EMIT completed();
}

void PaymentFlow::showMethodUnavailable()
{
    round_.end();
    polling_.stop();
    // The round and the polling end even for a closed sheet; only the signal is held back.
    if (sheet_.isClosed())
        return;
    Q_EMIT methodUnavailable();
}

std::function<void()> PaymentFlow::atLimit()
{
    // The tickets are taken when the request starts, so a sheet closed or a session ended before
    // the limit silences the notice.
    return
        [self = QPointer<PaymentFlow>(this), shown = sheet_.ticket(), session = ApiClient::instance().sessionTicket()] {
            if (self && shown && session)
                self->tellOutcomeUnknown();
        };
}

// Bypasses setState(), so the sheet stays busy and the round still accepts the late answer.
void PaymentFlow::tellOutcomeUnknown()
{
    outcomeUnknown_ = true;
    showErrorSnack(texts().requestOutcomeUnknown());
    Q_EMIT changed();
}

void PaymentFlow::showErrorSnack(const QString& message)
{
    if (deps_.showError)
        deps_.showError(view_ ? view_() : nullptr, message);
}

} // namespace quorval
