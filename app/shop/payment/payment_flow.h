#pragma once

#include "api/api_provider.h"
#include "api/guarded_call.h"
#include "core/answer_round.h"
#include "core/clock.h"
#include "l10n/app_localizations.h"
#include "shop/payment/payment_polling.h"
#include "shop/payment/payment_state.h"

#include <QDate>
#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace quorval {

// What the payment sheet takes from the app; tests replace any part.
struct PaymentDependencies {
    std::shared_ptr<Clock> clock;
    std::function<ApiProvider*()> findApi;
    // (view or null, text): an error snack bar.
    std::function<void(QQuickItem*, const QString&)> showError;
    // Whether the sheet's route is the topmost one.
    std::function<bool()> isTopRoute;
    // Hands an http or https address to the system; phone platforms only.
    std::function<QCoro::Task<bool>(QUrl)> openUrl;
    // The card processor's origin; none: the build setting.
    std::optional<QUrl> processorOrigin;
    std::chrono::milliseconds tokenLimit {30'000};
    // Whether this is a phone platform (iOS or Android).
    bool phonePlatform = false;
    // The local date the expiry is checked against.
    std::function<QDate()> today;

    PaymentDependencies resolved() const;
};

// What the sheet is opened with.
struct PaymentInputs {
    nlohmann::ordered_json product = nlohmann::ordered_json::object();
    std::int64_t amount = 0; // cents
    std::int64_t availableBalance = 0; // cents
    int quantity = 1;
};

// The payment flow's shared room: its state and error, the sheet's life and
// the payment's round, the session's token, and the three ways a round
// ends (a failure, a completion, a method the backend does not take). The
// order, the payment, the status checks, the retry and the leave act on it.
class PaymentFlow : public QObject {
    Q_OBJECT

public:
    PaymentFlow(PaymentDependencies dependencies, std::function<AppLocalizations&()> texts,
        std::function<QQuickItem*()> view, PaymentPolling& polling);

    const PaymentDependencies& deps() const { return deps_; }
    AppLocalizations& texts() { return texts_(); }
    ApiProvider* api() const;
    // The session's token; none without a provider or a session.
    std::optional<QString> token() const;
    // The request core ready for the sheet's requests.
    static QCoro::Task<> prepareClient();

    PaymentState state() const { return state_; }
    void setState(PaymentState state);
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    void clearError() { errorMessage_.reset(); }
    // The error panel with this text; the round is not ended.
    void showError(const QString& message);
    bool isCompleted() const { return isCompleted_; }
    void clearCompleted() { isCompleted_ = false; }

    // The round ends on the error panel.
    void fail(const QString& message);
    // An answer of a session that ended on its way is nobody's to hear: the
    // round ends and nothing is told.
    bool dropsEndedSession(std::int64_t code);
    // The round ends paid: the sheet closes with the result a second later.
    void complete();
    // The round ends and the sheet closes for the method-unavailable dialog.
    void showMethodUnavailable();
    void showErrorSnack(const QString& message);
    void notifyChanged() { Q_EMIT changed(); }

    // Awaits a request that would do harm twice (the order, the payment):
    // at the guard's limit, while the sheet is open and its session the
    // current one, the sheet says the outcome is not known yet and stays
    // busy, and the wait goes on for the late answer. Its failures are
    // thrown as the request threw them.
    template <typename T> QCoro::Task<T> untilAnswered(QCoro::Task<T> request);
    // Past the guard's limit with no answer yet, until the sheet leaves the
    // processing state: a press then sends nothing and is told so.
    bool outcomeUnknown() const { return outcomeUnknown_; }
    void tellOutcomeUnknown();

    // The sheet's life, closed by dispose.
    AnswerRound& sheet() { return sheet_; }
    const AnswerRound& sheet() const { return sheet_; }
    // The payment's round: ended by a retry, a leave and an end state, so
    // that an answer of an older round is dropped.
    AnswerRound& round() { return round_; }
    PaymentPolling& polling() { return polling_; }

Q_SIGNALS:
    void changed();
    void completed();
    void methodUnavailable();

private:
    // What runs at the guard's limit of a request started now.
    std::function<void()> atLimit();

    PaymentDependencies deps_;
    std::function<AppLocalizations&()> texts_;
    std::function<QQuickItem*()> view_;
    PaymentPolling& polling_;
    PaymentState state_ = PaymentState::selectMethod;
    std::optional<QString> errorMessage_;
    bool isCompleted_ = false;
    bool outcomeUnknown_ = false;
    AnswerRound sheet_;
    AnswerRound round_;
};

template <typename T> QCoro::Task<T> PaymentFlow::untilAnswered(QCoro::Task<T> request)
{
    // The guard hands failures up as texts: the request's own is kept, so
    // that the sheet maps it as it maps every other.
    auto failure = std::make_shared<std::exception_ptr>();
    auto caught
        = [](QCoro::Task<T> sending, std::shared_ptr<std::exception_ptr> failed) -> QCoro::Task<std::optional<T>> {
        try {
            co_return co_await std::move(sending);
        } catch (...) {
            *failed = std::current_exception();
        }
        co_return std::nullopt;
    }(std::move(request), failure);
    auto waiting = awaitUntilAnswered(std::move(caught), atLimit());
    std::optional<T> answer = co_await std::move(waiting);
    if (*failure)
        std::rethrow_exception(*failure);
    if (!answer)
        throw std::runtime_error("The request ended without an answer");
    co_return std::move(*answer);
}

} // namespace quorval
