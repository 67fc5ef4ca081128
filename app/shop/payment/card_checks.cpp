/*
 * Recognises a card's brand, checks its number, expiry and CVC, and formats what is typed. Brand
 * detection reduces the text to its digits and walks one table of prefixes, where the first match
 * wins. The formatters also start from the bare digits, so they can be fed their own output again.
 * Nothing is kept between calls except that constant table.
 */
#include "shop/payment/card_checks.h"

namespace quorval {

const std::vector<CardBrandRow>& cardBrandTable()
{
    // Row order matters where prefixes overlap: discover's 622126-622925 lies inside unionpay's 62
    // and has to be tried first. Thus 622500 is discover, while 621000 falls through to unionpay.
    static const std::vector<CardBrandRow> table = {
        {CardType::visa, QStringLiteral("Visa"), QColor(0x1A1F71), {QStringLiteral("4")}},
        {CardType::mastercard, QStringLiteral("Mastercard"), QColor(0xEB001B),
            {QStringLiteral("51"), QStringLiteral("52"), QStringLiteral("53"), QStringLiteral("54"),
                QStringLiteral("55"), QStringLiteral("2221-2720")}},
        {CardType::amex, QStringLiteral("American Express"), QColor(0x006FCF),
            {QStringLiteral("34"), QStringLiteral("37")}},
        {CardType::discover, QStringLiteral("Discover"), QColor(0xFF6000),
            {QStringLiteral("6011"), QStringLiteral("622126-622925"), QStringLiteral("644-649"), QStringLiteral("65")}},
        {CardType::jcb, QStringLiteral("JCB"), QColor(0x0E4C96), {QStringLiteral("3528-3589")}},
        {CardType::unionpay, QStringLiteral("UnionPay"), QColor(0x003B6F), {QStringLiteral("62")}},
    };
    return table;
}

// The pointer leads into the static table, so it stays good for the rest of the run.
const CardBrandRow* cardBrandRow(CardType type)
{
    for (const CardBrandRow& row : cardBrandTable())
        if (row.type == type)
            return &row;
    return nullptr;
}

QString digitsOf(const QString& text)
{
    QString digits;
    digits.reserve(text.size());
    // Plain '0' to '9' only: QChar::isDigit() would also let other scripts' digits through, and
    // luhnValid() subtracts '0' from each character.
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    return digits;
}

namespace {

bool prefixMatches(const QString& digits, const QString& prefix)
{
    if (!prefix.contains(QLatin1Char('-')))
        return digits.startsWith(prefix);
    const QStringList ends = prefix.split(QLatin1Char('-'));
    if (ends.size() != 2)
        return false;
    bool lowOk = false;
    bool highOk = false;
    const qlonglong low = ends[0].toLongLong(&lowOk);
    const qlonglong high = ends[1].toLongLong(&highOk);
    if (!lowOk || !highOk)
        return false;
    // The low end's length sets how many leading digits are compared, so both ends of a range need
    // the same length. For "2221-2720", 2500 1234 is cut to 2500 and matches. Fewer digits than
    // that match nothing yet: 62250 is still unionpay and turns to discover with its sixth digit.
    const qsizetype n = ends[0].size();
    if (digits.size() < n)
        return false;
    const qlonglong value = digits.left(n).toLongLong();
    return low <= value && value <= high;
}

} // namespace

CardType detectCardType(const QString& text)
{
    const QString digits = digitsOf(text);
    if (digits.isEmpty())
        return CardType::unknown;
    for (const CardBrandRow& row : cardBrandTable())
        for (const QString& prefix : row.prefixes)
            if (prefixMatches(digits, prefix))
                return row.type;
    return CardType::unknown;
}

bool luhnValid(const QString& text)
{
    const QString digits = digitsOf(text);
    if (digits.size() < 13 || digits.size() > 19)
        return false;
    int sum = 0;
    bool doubled = false;
    // Runs from the right, leaving the check digit as it is and doubling every second one. A
    // doubled 7 gives 14, and 14 - 9 = 5 equals 1 + 4. A 4 followed by fifteen 1s sums to 8 + 14 +
    // 8 = 30, which passes.
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        int value = digits[i].unicode() - '0';
        if (doubled) {
            value *= 2;
            if (value > 9)
                value -= 9;
        }
        sum += value;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

FormattedInput formatCardNumber(const QString& text)
{
    const QString digits = digitsOf(text).left(16);
    QString shown;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // The space comes with the digit after it: "1234" has no trailing space, "12345" becomes
        // "1234 5".
        if (i > 0 && i % 4 == 0)
            shown.append(QLatin1Char(' '));
        shown.append(digits[i]);
    }
    return {shown, int(shown.size())};
}

FormattedInput formatExpiry(const QString& text)
{
    const QString digits = digitsOf(text).left(4);
    if (digits.isEmpty())
        return {};
    // The slash waits for the third digit, "12" then "12/3". Deleting the 3 leaves "12/", which
    // formats back to "12", so the slash never blocks the way back.
    const QString shown = digits.size() <= 2 ? digits : digits.left(2) + QLatin1Char('/') + digits.mid(2);
    return {shown, int(shown.size())};
}

bool expiryValid(const QString& text, int currentYear, int currentMonth)
{
    if (text.size() != 5 || !text.contains(QLatin1Char('/')))
        return false;
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return false;
    // A part that is not a number counts as 0.
    const int month = parts[0].toInt();
    const int year = parts[1].toInt();
    const int yy = currentYear % 100;
    // In April 2031 yy is 31: "03/31" fails, "04/31" passes, and "01/32" passes whatever the
    // month.
    return month >= 1 && month <= 12 && year >= yy && (year > yy || month >= currentMonth);
}

int cvcLength(CardType type)
{
    return type == CardType::amex ? 4 : 3;
}

bool cvcValid(const QString& text, CardType type)
{
    // Compares the length alone; that the text is made of digits is up to the caller.
    return text.size() == cvcLength(type);
}

} // namespace quorval
