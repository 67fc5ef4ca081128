/*
 * Answers a card form with a token, a decline or silence, in place of the processor a client would
 * post the card to. A request is checked in a fixed order: bearer key, content type, required
 * fields, then the number, whose entry in `numbers` picks the outcome. An issued token is stored
 * with the card's last four digits and brand and then handed to `onTokenIssued`. The route keeps a
 * pointer to this object, so the object must outlive the server's use of it.
 */
#include "fakes/fake_card_processor.h"

#include <QByteArray>

namespace fakes {

namespace {

// Unlike the backend's envelope, a processor error is a bare {"error": ...} object, and the
// failure shows in the HTTP status itself.
FakeAnswer processorError(int status, const char* type, const char* code, const std::string& message)
{
    const Json body = {{"error", {{"type", type}, {"code", code}, {"message", message}}}};
    return FakeAnswer::raw(status, QByteArray::fromStdString(body.dump()));
}

std::string brandOf(const std::string& number)
{
    // `rfind(x, 0)` can match at position 0 only, so these are prefix tests: 378282246310005
    // starts with 37 and gives American Express.
    if (number.rfind('4', 0) == 0)
        return "Visa";
    if (number.rfind("34", 0) == 0 || number.rfind("37", 0) == 0)
        return "American Express";
    if (number.rfind('5', 0) == 0 || number.rfind('2', 0) == 0)
        return "MasterCard";
    return "Unknown";
}

// The fields of an application/x-www-form-urlencoded body, names and values
// decoded. QUrlQuery keeps "%5B" and "%5D" encoded in its keys, so
// "card[number]" would not find "card%5Bnumber%5D".
std::map<std::string, std::string> formFields(const QByteArray& body)
{
    std::map<std::string, std::string> fields;
    const auto decoded = [](QByteArray part) {
        // Plus signs become spaces before the percent-decoding, so an encoded plus survives:
        // "a%2Bb+c" gives "a+b c".
        part.replace('+', ' ');
        return QByteArray::fromPercentEncoding(part).toStdString();
    };
    for (const QByteArray& pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        // Splits at the first "=", so a value may contain more of them. A repeated name keeps its
        // last value.
        const qsizetype equals = pair.indexOf('=');
        fields[decoded(pair.left(equals))] = equals < 0 ? std::string() : decoded(pair.mid(equals + 1));
    }
    return fields;
}

} // namespace

FakeCardProcessor::FakeCardProcessor()
    : numbers({{kVisaNumber, Outcome::token}, {kMastercardNumber, Outcome::token}, {kAmexNumber, Outcome::token},
        {kDeclinedNumber, Outcome::decline}, {kHangingNumber, Outcome::hang}})
{
}

void FakeCardProcessor::install(FakeBackend& server)
{
    server.route("POST", QStringLiteral("/v1/tokens"), [this](const FakeRequest& request) { return tokens(request); });
}

FakeAnswer FakeCardProcessor::tokens(const FakeRequest& request)
{
    // Counted before the checks, so refused and hanging requests are included.
    ++requests;
    const QByteArray authorization = request.header("Authorization");
    if (!authorization.startsWith("Bearer ") || authorization.size() <= 7
        || (!expectedKey.empty() && authorization.mid(7).toStdString() != expectedKey))
        return processorError(401, "invalid_request_error", "api_key_invalid", "Invalid API Key provided.");
    if (!request.header("Content-Type").startsWith("application/x-www-form-urlencoded"))
        return processorError(400, "invalid_request_error", "parameter_missing", "Expected a form body.");
    const std::map<std::string, std::string> form = formFields(request.body);
    const auto field = [&form](const char* name) {
        const auto found = form.find(name);
        return found == form.end() ? std::string() : found->second;
    };
    const std::string number = field("card[number]");
    const std::string month = field("card[exp_month]");
    const std::string year = field("card[exp_year]");
    const std::string cvc = field("card[cvc]");
    if (number.empty() || month.empty() || year.empty() || cvc.empty())
        return processorError(400, "invalid_request_error", "parameter_missing", "Missing required card fields.");
    const auto listed = numbers.find(number);
    if (listed == numbers.end())
        return processorError(402, "card_error", "incorrect_number", "Your card number is incorrect.");
    switch (listed->second) {
    case Outcome::hang:
        return FakeAnswer::hang();
    case Outcome::decline:
        return processorError(402, "card_error", "card_declined", kDeclineMessage);
    case Outcome::token:
        break;
    }
    const std::string token = "tok_quorval_" + std::to_string(++serial_);
    // A number put in the table needs at least four characters for this position to exist.
    const std::string last4 = number.substr(number.size() - 4);
    // Recorded before the callback, so `issued` already holds the token when `onTokenIssued` runs.
    issued.push_back({token, last4, brandOf(number)});
    if (onTokenIssued)
        onTokenIssued(token);
    const Json body = {{"id", token}, {"object", "token"}, {"type", "card"},
        {"card", {{"brand", brandOf(number)}, {"last4", last4}}}, {"livemode", false}};
    return FakeAnswer::raw(200, QByteArray::fromStdString(body.dump()));
}

} // namespace fakes
