/*
 * Turns failure codes and raw message texts into localised texts by looking for known words in
 * them. The mappers that get a code try a recognised payment reason first, then a transport
 * failure, then a general text; an exception has no code and starts at the transport step. Within
 * a step the first match wins, so the order of the tests decides what a message with several known
 * words shows.
 */
#include "shop/payment/payment_errors.h"

#include "api/failure_texts.h"
#include "core/services/connectivity_service.h"

#include <initializer_list>

namespace quorval {

namespace {

// The search is case-sensitive and the needles are lower case, so callers lower the text first.
bool containsAny(const QString& text, std::initializer_list<const char*> needles)
{
    for (const char* needle : needles)
        if (text.contains(QLatin1String(needle)))
            return true;
    return false;
}

} // namespace

QString stripErrorClassPrefix(const QString& message)
{
    const QString trimmed = message.trimmed();
    for (const char* prefix : {"BadRequest:", "Unauthorized:", "Forbidden:", "NotFound:", "TooManyRequests:",
             "ServiceUnavailable:", "InternalServerError"}) {
        // One prefix is cut, and only at the start: "BadRequest: Promo expired" gives "Promo
        // expired". A bare "BadRequest:" comes back empty, which knownPaymentError() takes as no
        // known reason.
        if (trimmed.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return trimmed.mid(qsizetype(qstrlen(prefix))).trimmed();
    }
    return trimmed;
}

bool isNetworkErrorText(const QString& text)
{
    const QString t = text.toLower();
    return containsAny(t,
               {"timeout", "unable to connect", "connection", "network", "handshake", "ssl", "tls", "empty response",
                   "invalid response"})
        || (t.contains(QLatin1String("server")) && t.contains(QLatin1String("unavailable")));
}

bool machineKnownOffline()
{
    // Without a service instance nothing is known, which counts as not offline.
    const ConnectivityService* connectivity = ConnectivityService::existingInstance();
    return connectivity && connectivity->knownOffline();
}

QString networkErrorMessage(const AppLocalizations& t, const QString& text)
{
    return networkErrorMessage(t, text, machineKnownOffline());
}

QString networkErrorMessage(const AppLocalizations& t, const QString& text, bool offline)
{
    const QString lower = text.toLower();
    // The specific causes come before the bare "connection" test below, which would otherwise take
    // them: "Connection timeout" is a timeout, and "Connection refused" is a server that can't be
    // reached.
    if (lower.contains(QLatin1String("timeout")))
        return t.requestTimedOut();
    if (containsAny(lower, {"unable to connect", "connection refused"}))
        return t.unableToConnectToServer();
    if (containsAny(lower, {"secure connection", "handshake", "ssl", "tls"}))
        return t.secureConnectionFailed();
    if (lower.contains(QLatin1String("empty response")))
        return t.serverReturnedEmptyResponse();
    if (containsAny(lower, {"invalid response", "format"}))
        return t.invalidResponseFromServer();
    // A backend gone mid-request reads as a lost connection too: the
    // machine's own check tells it from a network that is gone.
    if (containsAny(lower, {"network", "connection"}))
        return offline ? t.noNetworkConnection() : discoveryFailureMessages(t).serverUnreachable;
    if (lower.contains(QLatin1String("server")) && containsAny(lower, {"unavailable", "may be"}))
        return t.serverMayBeUnavailable();
    return t.connectionFailed();
}

std::optional<QString> knownPaymentError(const AppLocalizations& t, std::int64_t code, const QString& message)
{
    // The words of these answers are not read: a 429 saying "too many promo attempts" must not
    // show as an invalid promo code.
    if (code == 401 || code == 403 || code == 429)
        return std::nullopt;
    const QString text = stripErrorClassPrefix(message).toLower();
    if (text.isEmpty())
        return std::nullopt;
    const bool namesBalance = containsAny(text, {"balance", "wallet"});
    // Has to precede the tests below, since a text naming both the promo and the balance would
    // also match the plain promo test.
    if (text.contains(QLatin1String("promo")) && namesBalance)
        return t.promoCodesCantBeCombinedWithBalance();
    if ((text.contains(QLatin1String("insufficient")) && namesBalance)
        || text.contains(QLatin1String("no wallet available")))
        return t.insufficientBalance();
    if (text.contains(QLatin1String("promo")))
        return t.promoCodeNotValid();
    return std::nullopt;
}

QString mapPaymentError(const AppLocalizations& t, std::int64_t code, const QString& message)
{
    if (auto known = knownPaymentError(t, code, message))
        return *known;
    if (isNetworkErrorText(message))
        return networkErrorMessage(t, message);
    return t.couldNotCompletePayment();
}

QString mapPaymentException(const AppLocalizations& t, const QString& error)
{
    return isNetworkErrorText(error) ? networkErrorMessage(t, error) : t.couldNotCompletePayment();
}

bool isMethodValidationError(const QString& message)
{
    const QString t = message.toLower();
    // The last pair catches a method's minimum, as in "payment method requires a minimum amount".
    return containsAny(t, {"invalid payment_method", "payment_method_data", "must be one of", "validation error"})
        || (t.contains(QLatin1String("method")) && t.contains(QLatin1String("min")));
}

QString promoFailureText(const AppLocalizations& t, std::int64_t code, const QString& message)
{
    if (auto known = knownPaymentError(t, code, message))
        return *known;
    if (isNetworkErrorText(message))
        return networkErrorMessage(t, message);
    // A 404 with an empty message gets here and reads as an invalid code, while a 404 saying
    // "connection lost" was already taken as a transport failure.
    if (code == 400 || code == 404)
        return t.promoCodeNotValid();
    return t.couldNotCompletePayment();
}

} // namespace quorval
