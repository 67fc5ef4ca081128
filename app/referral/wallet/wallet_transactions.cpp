/*
 * Turns one transaction's JSON into what a list row shows: amount with sign, colour, icon, title,
 * filter match and age. The fields are read through textField and amountCents, which answer with
 * nothing or zero when a field is missing or has an unusable type. isCredit alone decides the
 * direction, and the sign, the colour and the filter all follow it. The functions share no mutable
 * state, so they can be called in any order.
 */
#include "wallet_transactions.h"

#include "core/elapsed_time.h"
#include "core/money_format.h"
#include "l10n/app_localizations.h"

#include <cmath>
#include <cstdlib>

namespace quorval::wallet {

namespace {

QString lowered(const std::optional<QString>& text)
{
    return text ? text->toLower() : QString();
}

} // namespace

// A missing key, a null and a non-object all give nullopt. Other non-string values come back as
// their JSON text, so a numeric id 42 reads as "42" and can be compared with an id cut from a
// reference.
std::optional<QString> textField(const Json& transaction, const char* key)
{
    if (!transaction.is_object())
        return std::nullopt;
    const auto found = transaction.find(key);
    if (found == transaction.end() || found->is_null())
        return std::nullopt;
    if (found->is_string())
        return QString::fromStdString(found->get<std::string>());
    return QString::fromStdString(found->dump());
}

// Integers pass unchanged and fractions round to the nearest cent, so 1250.6 gives 1251. An amount
// sent as text counts as 0.
std::int64_t amountCents(const Json& transaction)
{
    if (!transaction.is_object())
        return 0;
    const auto found = transaction.find("amount");
    if (found == transaction.end())
        return 0;
    if (found->is_number_integer())
        return found->get<std::int64_t>();
    if (found->is_number_float()) {
        const double value = found->get<double>();
        // llround has no defined result for infinity or NaN, so those become 0.
        return std::isfinite(value) ? std::llround(value) : 0;
    }
    return 0;
}

// The type, in any case, wins over the amount's sign. Only when it is neither word does the sign
// decide, and then zero counts as a credit.
bool isCredit(const Json& transaction)
{
    const QString type = lowered(textField(transaction, "type"));
    if (type == QLatin1String("credit"))
        return true;
    if (type == QLatin1String("debit"))
        return false;
    return amountCents(transaction) >= 0;
}

std::int64_t signedAmount(const Json& transaction)
{
    // The sent sign is dropped because the type may contradict it: a "debit" of 500 and a "debit"
    // of -500 both give -500.
    const std::int64_t magnitude = std::llabs(amountCents(transaction));
    return isCredit(transaction) ? magnitude : -magnitude;
}

QString plainAmountText(std::int64_t cents)
{
    return formatAud(static_cast<double>(std::llabs(cents)));
}

QString signedAmountText(const Json& transaction)
{
    const std::int64_t amount = signedAmount(transaction);
    // The text after the sign is built from the magnitude, so a minus can't appear twice. Zero
    // takes the plus.
    return (amount < 0 ? QStringLiteral("-") : QStringLiteral("+")) + plainAmountText(amount);
}

QColor transactionColor(const Json& transaction)
{
    return isCredit(transaction) ? kCreditColor : kDebitColor;
}

ReasonIcon reasonIcon(const Json& transaction)
{
    const QString reason = lowered(textField(transaction, "reason"));
    if (reason == QLatin1String("purchase"))
        return ReasonIcon::shoppingCart;
    if (reason == QLatin1String("withdrawal"))
        return ReasonIcon::circleMinus;
    if (reason == QLatin1String("deposit"))
        return ReasonIcon::circlePlus;
    if (reason == QLatin1String("commission") || reason == QLatin1String("commission_reversal"))
        return ReasonIcon::gift;
    if (reason == QLatin1String("promo_cashback"))
        return ReasonIcon::giftCard;
    return ReasonIcon::receipt;
}

QString reasonLabel(const AppLocalizations& messages, const QString& reason)
{
    const QString key = reason.toLower();
    if (key == QLatin1String("purchase"))
        return messages.purchase();
    if (key == QLatin1String("withdrawal"))
        return messages.withdrawTransaction();
    if (key == QLatin1String("commission"))
        return messages.commission();
    if (key == QLatin1String("commission_reversal"))
        return messages.referralRewardReversed();
    if (key == QLatin1String("deposit"))
        return messages.deposit();
    if (key == QLatin1String("promo_cashback"))
        return messages.promoCashback();
    // An unknown reason is shown as it was sent, not in the lowered form used for matching.
    return reason;
}

// Returns what follows the first part starting with the prefix: "order:7,product:12" gives "12".
// Parts are not trimmed and case matters, so a space after the comma prevents a match.
std::optional<QString> productIdFromReference(const QString& reference)
{
    static const QString prefix = QStringLiteral("product:");
    for (const QString& part : reference.split(QLatin1Char(',')))
        if (part.startsWith(prefix))
            return part.mid(prefix.size());
    return std::nullopt;
}

QString transactionTitle(const AppLocalizations& messages, const Json& transaction, const std::vector<Json>& products,
    const std::function<QString(const QString&)>& productName)
{
    // The reason as sent: a purchase in capitals takes the plain label.
    const QString reason = textField(transaction, "reason").value_or(QString());
    if (reason == QLatin1String("purchase")) {
        const auto reference = textField(transaction, "reference");
        const auto productId = reference ? productIdFromReference(*reference) : std::nullopt;
        // Looked up in place: each purchase of a long list would copy the
        // catalogue otherwise.
        for (std::size_t i = 0; productId && i < products.size(); ++i) {
            const Json& product = products[i];
            // productId is set inside the loop, so a product without an id never matches.
            if (textField(product, "id") != productId)
                continue;
            const QString name = textField(product, "name").value_or(QString());
            // Calling an empty std::function would throw, so without a mapper the catalogue name
            // is used as it is.
            if (!name.isEmpty())
                return messages.purchase() + QStringLiteral(": ") + (productName ? productName(name) : name);
            // The first product with the id ends the search even when it has no name; the title
            // then falls back to the plain label.
            break;
        }
    }
    if (reason == QLatin1String("promo_cashback"))
        return messages.promoCashback();
    return reasonLabel(messages, reason);
}

bool matchesFilter(const QString& filter, const Json& transaction)
{
    if (filter == QLatin1String("credit"))
        return isCredit(transaction);
    if (filter == QLatin1String("debit"))
        return !isCredit(transaction);
    // Any other filter value, "all" included, lets every transaction through.
    return true;
}

QString timeAgoTextFor(std::chrono::microseconds elapsed)
{
    using std::chrono::microseconds;
    const std::int64_t d = elapsed.count();
    // A time ahead of the clock reads as now, never as a negative count.
    if (d < 0)
        return QStringLiteral("Just now");
    // Whole 24-hour spans, not calendar dates: "Yesterday" covers 24 up to 48 hours. Each division
    // truncates, so 150 minutes reads as 2 hours.
    const std::int64_t days = d / 86'400'000'000LL;
    if (days == 0) {
        const std::int64_t hours = d / 3'600'000'000LL;
        if (hours != 0)
            return QStringLiteral("%1 hours ago").arg(hours);
        const std::int64_t minutes = d / 60'000'000LL;
        return minutes == 0 ? QStringLiteral("Just now") : QStringLiteral("%1 min ago").arg(minutes);
    }
    if (days == 1)
        return QStringLiteral("Yesterday");
    if (days < 7)
        return QStringLiteral("%1 days ago").arg(days);
    const auto ago = [](std::int64_t n, const char* one, const char* many) {
        return QStringLiteral("%1 %2 ago").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    // Days 7 to 29 give 1 to 4 weeks. Months count as 30 days, so day 364 still reads as 12 months
    // before years take over at 365.
    if (days < 30)
        return ago(days / 7, "week", "weeks");
    if (days < 365)
        return ago(days / 30, "month", "months");
    return ago(days / 365, "year", "years");
}

QString timeAgoText(const std::optional<QString>& timestamp)
{
    if (!timestamp || timestamp->isEmpty())
        return QString();
    const std::string text = timestamp->toStdString();
    const std::optional<DateTime> moment = tryParseUtcDate(text);
    // A timestamp that can't be parsed is shown as sent rather than hidden.
    if (!moment)
        return *timestamp;
    return timeAgoTextFor(elapsedSince(*moment));
}

} // namespace quorval::wallet
