/*
 * Finds which way a text would be laid out and, where that differs from the wanted direction, puts
 * an invisible mark in front. inParagraphDirection leaves the decision to firstStrongDirection;
 * the marks are strong characters themselves, so one in first place settles the direction.
 */
#include "l10n/text_direction.h"

#include <QChar>

namespace quorval {

namespace {

constexpr char16_t kLeftToRightMark = 0x200E;
constexpr char16_t kRightToLeftMark = 0x200F;

} // namespace

std::optional<Qt::LayoutDirection> firstStrongDirection(QStringView text)
{
    int isolates = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A valid pair is joined so that letters beyond U+FFFF get their own direction; a lone
        // surrogate is looked up as it is.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        switch (QChar::direction(c)) {
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
            ++isolates;
            break;
        case QChar::DirPDI:
            // A closing mark without an opener is ignored; a depth below zero would hide the
            // top-level letters after it.
            if (isolates > 0)
                --isolates;
            break;
        case QChar::DirL:
            if (isolates == 0)
                return Qt::LeftToRight;
            break;
        case QChar::DirR:
        case QChar::DirAL:
            if (isolates == 0)
                return Qt::RightToLeft;
            break;
        default:
            break;
        }
    }
    return std::nullopt;
}

QString inParagraphDirection(QString text, Qt::LayoutDirection direction)
{
    if (text.isEmpty())
        return text;
    const std::optional<Qt::LayoutDirection> first = firstStrongDirection(text);
    if (direction == Qt::RightToLeft && first != Qt::RightToLeft)
        text.prepend(QChar(kRightToLeftMark));
    else if (direction == Qt::LeftToRight && first == Qt::RightToLeft)
        text.prepend(QChar(kLeftToRightMark));
    return text;
}

} // namespace quorval
