#pragma once

// The card form's rules: brand detection, the Luhn check, the two input
// formatters and the expiry and CVC checks. Pure functions of their text.

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace quorval {

class CardBrand : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An enumeration")
public:
    // The order of matching is the table's: visa first, unionpay last.
    enum class Type { visa, mastercard, amex, discover, jcb, unionpay, unknown };
    Q_ENUM(Type)
};
using CardType = CardBrand::Type;

struct CardBrandRow {
    CardType type;
    QString name;
    QColor color;
    QStringList prefixes; // digits, or a range "lo-hi"
};

const std::vector<CardBrandRow>& cardBrandTable();
// The row of a brand; null for unknown.
const CardBrandRow* cardBrandRow(CardType type);

// Both ignore every character that is not a decimal digit.
CardType detectCardType(const QString& text);
bool luhnValid(const QString& text);

QString digitsOf(const QString& text);

// What a formatter gives back: the text to show, the caret at its end.
struct FormattedInput {
    QString text;
    int cursor = 0;
};
// The first 16 digits in groups of four.
FormattedInput formatCardNumber(const QString& text);
// At most four digits, "/" before the third.
FormattedInput formatExpiry(const QString& text);

// "MM/YY" against the current local year and month; the current month is
// still valid.
bool expiryValid(const QString& text, int currentYear, int currentMonth);
// Four digits for American Express, three for every other brand.
bool cvcValid(const QString& text, CardType type);
int cvcLength(CardType type);

} // namespace quorval
