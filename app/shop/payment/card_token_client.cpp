/*
 * Sends a card to the processor's token endpoint as a form post and turns whatever happens into
 * one outcome. The address is checked first, then the request goes out on a network manager of its
 * own, with a timer that aborts it at the limit. Once the wait is over the outcome is settled in a
 * fixed order: dropped, timed out, no usable HTTP answer, status 200, other status.
 */
#include "shop/payment/card_token_client.h"

#include "core/json_read.h"
#include "core/secret_wipe.h"

#include "api/build_settings.h"
#include "api/traced_http_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QScopedPointer>
#include <QUrlQuery>

#include <QCoro/QCoroNetworkReply>

#include <nlohmann/json.hpp>

namespace quorval {

namespace {

// Name and value are both percent-encoded, so "card[number]" goes out as "card%5Bnumber%5D" and an
// '&' or '=' within a value cannot start another field.
QByteArray formField(const char* name, const QString& value)
{
    return QUrl::toPercentEncoding(QString::fromLatin1(name)) + '=' + QUrl::toPercentEncoding(value);
}

} // namespace

QByteArray cardTokenForm(const CardDetails& card)
{
    return formField("card[number]", card.number) + '&' + formField("card[exp_month]", card.expMonth) + '&'
        + formField("card[exp_year]", card.expYear) + '&' + formField("card[cvc]", card.cvc);
}

CardTokenClient::CardTokenClient(QUrl origin, std::shared_ptr<Clock> clock, std::chrono::milliseconds limit)
    : origin_(std::move(origin))
    , clock_(clock ? std::move(clock) : Clock::system())
    , limit_(limit)
{
}

QUrl CardTokenClient::configuredOrigin()
{
    return QUrl(BuildSettings::current().cardProcessorOrigin);
}

QCoro::Task<CardTokenOutcome> CardTokenClient::createToken(QString publishableKey, CardDetails card) const
{
    // Starts as `failed`, so the early exits below need to set only the text.
    CardTokenOutcome outcome;
    // Tested before the form body is built, so card data is never put into a request for a plain
    // http address.
    if (origin_.scheme() != QLatin1String("https") || origin_.host().isEmpty()) {
        outcome.message = QStringLiteral("The card processor's address is not an https origin");
        co_return outcome;
    }
    QUrl url = origin_;
    url.setPath(QStringLiteral("/v1/tokens"));
    QNetworkRequest request(url);
    request.setSslConfiguration(appTlsConfiguration());
    request.setRawHeader("Authorization", "Bearer " + publishableKey.toLatin1());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // A redirect is not followed, so the card is not posted on to another address; the 3xx status
    // comes back and ends as `refused`.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QByteArray body = cardTokenForm(card);
    // A client of its own, gone with the request.
    // Deleted later: an abort emits the reply's finished signal from within
    // abort() itself, and this coroutine resumes there.
    QScopedPointer<QNetworkAccessManager, QScopedPointerDeleteLater> network(new QNetworkAccessManager);
    QPointer<QNetworkReply> reply = network->post(request, body);
    TracedHttpClient::limitAnswerSize(reply);
    // The request keeps a copy of the body until it has gone: overwritten,
    // with that copy, once the reply is in (or the request is dropped).
    const auto wipeBody = qScopeGuard([&body] { wipeSecret(body); });
    // Tells the limit's abort from any other transport failure. The timer's callback writes to it
    // by reference, so the timer must not outlive this coroutine's frame; it is dropped right
    // after the wait.
    bool timedOut = false;
    std::unique_ptr<ClockTimer> limit = clock_->callAfter(limit_, [reply, &timedOut] {
        timedOut = true;
        if (reply)
            reply->abort();
    });
    co_await reply.get();
    limit.reset();
    // The reply is held weakly and may have been deleted during the wait, so this comes before any
    // use of it.
    if (!reply) {
        outcome.message = QStringLiteral("The card request was dropped");
        co_return outcome;
    }
    reply->deleteLater();
    if (timedOut) {
        outcome.timedOut = true;
        outcome.message = QStringLiteral("timeout");
        co_return outcome;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status attribute means that no HTTP answer arrived. An oversized answer is dropped here
    // too, before its body is parsed.
    if (!status.isValid() || TracedHttpClient::answerTooLarge(reply)) {
        outcome.message = TracedHttpClient::errorText(reply);
        co_return outcome;
    }
    outcome.statusCode = status.toInt();
    // Text that does not parse becomes JSON null, which the is_object() tests below turn away.
    const nlohmann::ordered_json json = parseJsonText(reply->readAll().toStdString()).value_or(nullptr);
    if (*outcome.statusCode == 200) {
        const auto id = json.is_object() ? json.find("id") : json.end();
        // Status 200 alone is not enough: {"id": ""} or a numeric id leaves the outcome `failed`,
        // with its status code set.
        if (json.is_object() && id != json.end() && id->is_string() && !id->get<std::string>().empty()) {
            outcome.kind = CardTokenOutcome::Kind::token;
            outcome.token = QString::fromStdString(id->get<std::string>());
        } else {
            outcome.message = QStringLiteral("Invalid response format from the card processor");
        }
        co_return outcome;
    }
    // Every status but 200 lands here, other 2xx codes included. The message stays empty unless
    // the body has a string at error.message, and the caller then supplies a text.
    outcome.kind = CardTokenOutcome::Kind::refused;
    if (json.is_object()) {
        const auto error = json.find("error");
        if (error != json.end() && error->is_object()) {
            const auto message = error->find("message");
            if (message != error->end() && message->is_string())
                outcome.message = QString::fromStdString(message->get<std::string>());
        }
    }
    co_return outcome;
}

} // namespace quorval
