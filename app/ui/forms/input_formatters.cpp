/*
 * Rewrites a field's text and selection after each edit, before the field shows them. A list of
 * filters runs as a chain: each takes the previous filter's result, while all of them see the same
 * value from before the edit. The filters keep no state between edits, but the code-box filter
 * calls out to its paste action while it runs. Order therefore changes the outcome, and a list
 * built from text keeps the order of its entries.
 */
#include "ui/forms/input_formatters.h"

#include <QStringList>

#include <algorithm>

namespace quorval {

namespace {

int clampTo(int value, qsizetype length)
{
    return std::clamp(value, 0, static_cast<int>(length));
}

} // namespace

TextEditValue applyFormatters(
    const InputFormatterList& formatters, const TextEditValue& oldValue, const TextEditValue& newValue)
{
    TextEditValue value = newValue;
    for (const auto& formatter : formatters) {
        // A null entry is passed over and the value goes on unchanged.
        if (formatter)
            value = formatter->format(oldValue, value);
    }
    return value;
}

AllowCharactersFormatter::AllowCharactersFormatter(const QString& characterClass)
    : allowed_(QRegularExpression::anchoredPattern(characterClass))
{
}

TextEditValue AllowCharactersFormatter::format(const TextEditValue&, const TextEditValue& newValue) const
{
    // The selection is rebuilt by counting the kept characters before each end. With "[0-9]",
    // "1a2b" and the cursor at 3 become "12" and 2, because "1" and "2" stood before it.
    TextEditValue result;
    const int start = clampTo(newValue.selectionStart, newValue.text.size());
    const int end = clampTo(newValue.selectionEnd, newValue.text.size());
    result.selectionStart = 0;
    result.selectionEnd = 0;
    for (int i = 0; i < newValue.text.size(); ++i) {
        const QString character = newValue.text.mid(i, 1);
        if (!allowed_.match(character).hasMatch())
            continue;
        result.text += character;
        if (i < start)
            ++result.selectionStart;
        if (i < end)
            ++result.selectionEnd;
    }
    return result;
}

// A negative limit counts as 0, which lets no text through.
LengthLimitFormatter::LengthLimitFormatter(int maxLength)
    : maxLength_(std::max(0, maxLength))
{
}

TextEditValue LengthLimitFormatter::format(const TextEditValue& oldValue, const TextEditValue& newValue) const
{
    if (newValue.text.size() <= maxLength_)
        return newValue;
    // With a limit of 5, typing X after "AB" in "ABCDE" gives "ABXCDE" with the cursor at 3. The
    // old text comes back and the cursor goes to 3 - (6 - 5) = 2.
    if (oldValue.text.size() == maxLength_) {
        // Where the cursor stood before the refused edit.
        const int cursor
            = clampTo(newValue.selectionEnd - static_cast<int>(newValue.text.size() - oldValue.text.size()),
                oldValue.text.size());
        return TextEditValue::collapsed(oldValue.text, cursor);
    }
    // The old text was not at the limit, so what fits of the edit is kept: with a limit of 5,
    // "ABCD" grown to "ABCDXY" becomes "ABCDX".
    const QString cut = newValue.text.left(maxLength_);
    return {cut, clampTo(newValue.selectionStart, cut.size()), clampTo(newValue.selectionEnd, cut.size())};
}

TextEditValue UpperCaseInputFormatter::format(const TextEditValue&, const TextEditValue& newValue) const
{
    TextEditValue result = newValue;
    result.text = newValue.text.toUpper();
    // Upper-casing can lengthen a character ("ß" becomes "SS").
    result.selectionStart = clampTo(result.selectionStart, result.text.size());
    result.selectionEnd = clampTo(result.selectionEnd, result.text.size());
    return result;
}

DigitBoxInputFormatter::DigitBoxInputFormatter(PasteAction onPaste)
    : onPaste_(std::move(onPaste))
{
}

TextEditValue DigitBoxInputFormatter::format(const TextEditValue&, const TextEditValue& newValue) const
{
    // A single character passes whatever it is, so a filter that admits only digits has to run
    // earlier in the list.
    if (newValue.text.size() <= 1)
        return newValue;
    QString digits;
    for (const QChar character : newValue.text) {
        if (character >= QLatin1Char('0') && character <= QLatin1Char('9'))
            digits += character;
    }
    if (digits.isEmpty())
        return newValue;
    // The paste action runs before this filter returns, so its owner's state has already changed
    // when the caller gets the result. For "482" it receives all three digits, while the value
    // returned is "4" with the cursor at 1.
    if (onPaste_)
        onPaste_(digits);
    return TextEditValue::collapsed(digits.left(1), 1);
}

InputFormatterList formattersFromSpec(const QStringList& spec)
{
    InputFormatterList list;
    // Put "allow" before "max" so that dropped characters do not use up the limit: "12-34-56"
    // through "allow:[0-9]" and "max:6" gives "123456", but cut first it would give only "1234".
    for (const QString& entry : spec) {
        if (entry.startsWith(QLatin1String("allow:"))) {
            list.push_back(std::make_shared<AllowCharactersFormatter>(entry.mid(6)));
        } else if (entry.startsWith(QLatin1String("max:"))) {
            bool ok = false;
            const int length = entry.mid(4).toInt(&ok);
            // An entry whose number cannot be read adds no limit.
            if (ok)
                list.push_back(std::make_shared<LengthLimitFormatter>(length));
        } else if (entry == QLatin1String("upper")) {
            list.push_back(std::make_shared<UpperCaseInputFormatter>());
        }
    }
    return list;
}

} // namespace quorval
