/*
 * Keeps the digits of a code entry row and tells the view where the focus goes. An edit of one box
 * passes through the filters; a single digit or an emptied box is stored and announced, while a
 * longer run of digits is handed to the paste, which fills the row from the first box. The box
 * list is also the source of the row's length, and two flags keep a paste apart from ordinary
 * edits.
 */
#include "ui/forms/verification_code_state.h"

#include <algorithm>

namespace quorval {

VerificationCodeState::VerificationCodeState(QObject* parent)
    : QObject(parent)
{
    setLength(defaultLength);
}

void VerificationCodeState::setLength(int length)
{
    length = std::max(1, length);
    if (length == this->length())
        return;
    // A new length drops the digits entered so far. The list is replaced before the signals,
    // because length() is read from it.
    boxes_ = QStringList(length, QString());
    Q_EMIT lengthChanged();
    Q_EMIT boxesChanged();
}

void VerificationCodeState::clear()
{
    boxes_ = QStringList(length(), QString());
    Q_EMIT boxesChanged();
    Q_EMIT focusRequested(0);
}

void VerificationCodeState::focusFirstBox()
{
    Q_EMIT focusRequested(0);
}

QString VerificationCodeState::boxInput(int index, const QString& text, int cursor)
{
    if (index < 0 || index >= length())
        return text;
    const TextEditValue oldValue = TextEditValue::atEnd(boxes_.at(index));
    const InputFormatterList filters {
        std::make_shared<AllowCharactersFormatter>(QStringLiteral("[0-9]")),
        std::make_shared<DigitBoxInputFormatter>([this](const QString& digits) { paste(digits); }),
    };
    // Cleared first, as a paste called directly also leaves it set.
    pastedInEdit_ = false;
    const TextEditValue shown = applyFormatters(filters, oldValue, TextEditValue::collapsed(text, cursor));
    if (pastedInEdit_) {
        // The paste has set every box it reached; the receiving box keeps
        // what the paste gave it (or its text when the paste stopped short
        // of it), so the boxes read the pasted code in order.
        pastedInEdit_ = false;
        return boxes_.at(index);
    }
    // A refused character ends here without signals: a letter in an empty box is filtered to the
    // empty text the box already has, and the view gets that text back.
    if (shown.text == boxes_.at(index))
        return shown.text;
    boxes_[index] = shown.text;
    Q_EMIT boxesChanged();
    boxChanged(index);
    return shown.text;
}

void VerificationCodeState::boxChanged(int index)
{
    // An edit that a listener makes during a paste is stored, but must not move the focus or
    // report the code a second time.
    if (isPasting_)
        return;
    Q_EMIT feedbackRequested();
    const bool filled = !boxes_.at(index).isEmpty();
    if (filled && index < length() - 1)
        Q_EMIT focusRequested(index + 1);
    else if (!filled && index > 0)
        Q_EMIT focusRequested(index - 1);
    const QString joined = code();
    Q_EMIT edited(joined);
    // The size check catches a gap: with six boxes, a digit in the last one while another is empty
    // joins to five characters at most.
    if (index == length() - 1 && filled && joined.size() == length())
        Q_EMIT completed(joined);
}

void VerificationCodeState::submitInBox(int index)
{
    if (index >= 0 && index < length() - 1)
        Q_EMIT focusRequested(index + 1);
}

void VerificationCodeState::paste(const QString& text)
{
    QString digits;
    for (const QChar character : text) {
        if (character >= QLatin1Char('0') && character <= QLatin1Char('9'))
            digits += character;
    }
    if (digits.isEmpty())
        return;
    // Tells boxInput to ignore the filter's own answer. When "482" is pasted into the second box
    // the filter answers "4", but that box must show "8".
    pastedInEdit_ = true;
    isPasting_ = true;
    Q_EMIT feedbackRequested();
    const int count = static_cast<int>(digits.size());
    // Digits beyond the last box are dropped, and boxes beyond the last digit keep their text.
    for (int j = 0; j < length() && j < count; ++j)
        boxes_[j] = digits.mid(j, 1);
    Q_EMIT boxesChanged();
    // Three digits in six boxes send the focus to index 3, the first box not reached; six or more
    // leave it on index 5.
    Q_EMIT focusRequested(count >= length() ? length() - 1 : count);
    const QString joined = code();
    Q_EMIT edited(joined);
    if (count >= length() && joined.size() == length())
        Q_EMIT completed(joined);
    isPasting_ = false;
    // isPasting shares this signal, so views read its new value only if it is sent again.
    Q_EMIT boxesChanged();
}

} // namespace quorval
