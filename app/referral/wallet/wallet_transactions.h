#pragma once

// How the wallet presents its transactions: the credit or debit decision,
// the signed amount and its text, the reason's icon, colour, label and
// title, the filters and the relative time. All pure: texts come from the
// message set handed in, the current time from the records' clock.

#include "core/utc_date.h"

#include <QColor>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quorval {

class AppLocalizations;

namespace wallet {

using Json = nlohmann::ordered_json;

inline const QColor kCreditColor {0x4C, 0xAF, 0x50};
inline const QColor kDebitColor {0xF4, 0x43, 0x36};

// Glyphs of the icon font (solid face).
enum class ReasonIcon : int {
    shoppingCart = 0xF07A,
    circleMinus = 0xF056,
    circlePlus = 0xF055,
    gift = 0xF06B,
    giftCard = 0xF145,
    receipt = 0xF543,
};

// "amount" as whole cents (a fraction rounded), 0 when missing or not a
// number.
std::int64_t amountCents(const Json& transaction);
bool isCredit(const Json& transaction);
std::int64_t signedAmount(const Json& transaction);
// The AUD prefix and the magnitude with two decimals, no sign.
QString plainAmountText(std::int64_t cents);
// "+" or "-" before plainAmountText; zero reads as a plus.
QString signedAmountText(const Json& transaction);
QColor transactionColor(const Json& transaction);
ReasonIcon reasonIcon(const Json& transaction);
QString reasonLabel(const AppLocalizations& messages, const QString& reason);
std::optional<QString> productIdFromReference(const QString& reference);
// `productName` turns a product's name into its shown plan name.
QString transactionTitle(const AppLocalizations& messages, const Json& transaction, const std::vector<Json>& products,
    const std::function<QString(const QString&)>& productName);
bool matchesFilter(const QString& filter, const Json& transaction);

// The relative time of a timestamp text, in English in every language:
// empty for none, the text itself when it does not parse, "Just now" for
// anything under a minute, also a time ahead of now.
QString timeAgoText(const std::optional<QString>& timestamp);
// The same for a given elapsed time.
QString timeAgoTextFor(std::chrono::microseconds elapsed);

// A text member of the transaction ("reason", "id", ...), none when absent;
// a non-text value in its JSON form.
std::optional<QString> textField(const Json& transaction, const char* key);

} // namespace wallet
} // namespace quorval
