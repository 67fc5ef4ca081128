#pragma once

// The card processor's token endpoint, reached directly: the card goes
// there and only the token it answers goes on to the backend. The card's
// fields live in this request alone; none of them is logged, stored or
// written anywhere.

#include "core/clock.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace quorval {

struct CardDetails {
    QString number; // digits only
    QString expMonth;
    QString expYear; // four digits
    QString cvc;
};

struct CardTokenOutcome {
    enum class Kind {
        token, // status 200 with an "id"
        refused, // another status: the processor's message, if it gave one
        failed, // no usable answer: transport failure, bad body, time limit
    };
    Kind kind = Kind::failed;
    QString token;
    std::optional<int> statusCode;
    // The processor's "error"."message" (refused), else the failure's text.
    QString message;
    bool timedOut = false;
};

class CardTokenClient {
public:
    // Undefined by the processor; long enough for a slow card network.
    static constexpr std::chrono::milliseconds kTimeLimit {30'000};

    // `origin` is the processor's base ("https://host[:port]"); the path
    // /v1/tokens is put behind it.
    CardTokenClient(QUrl origin, std::shared_ptr<Clock> clock, std::chrono::milliseconds limit = kTimeLimit);

    // The processor named by the build settings.
    static QUrl configuredOrigin();

    QCoro::Task<CardTokenOutcome> createToken(QString publishableKey, CardDetails card) const;

private:
    QUrl origin_;
    std::shared_ptr<Clock> clock_;
    std::chrono::milliseconds limit_;
};

// The form body of the token request, fields in the processor's order.
QByteArray cardTokenForm(const CardDetails& card);

} // namespace quorval
