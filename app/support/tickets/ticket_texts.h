#pragma once

// The support screen's texts that depend on data: the ages of tickets and
// replies, the reading of the backend's error texts into the message the
// user sees, the ticket statuses and the character counters' colours.

#include <QColor>
#include <QString>

#include <optional>

namespace quorval {

class AppLocalizations;

// The age of a ticket's creation time: "3d ago", "5h ago", "12m ago" or
// "Just now" up to 7 days, then the local date as day/month/year without
// leading zeros. A zone-less time is UTC. None gives empty text; a time
// that does not read is shown as it came.
QString formatTicketDate(const AppLocalizations& messages, const std::optional<QString>& time);

// The age of a message in the conversation, in days, hours or minutes
// however old ("40d ago"); fractions of seconds beyond six digits are cut.
QString formatReplyAge(const AppLocalizations& messages, const std::optional<QString>& time);

// The backend's error texts, tested in lower case.
bool isRateLimitError(const QString& error);
bool isDailyTicketLimitError(const QString& error);
// The number before "minute"; none without one, or with more digits than
// an integer holds.
std::optional<qint64> waitMinutesFromError(const QString& error);
bool isValidationError(const QString& error);
// The reason in "Kind: field: reason" (or "Kind: reason"); none without ": ".
std::optional<QString> serverErrorDetail(const QString& error);

// The rate-limit message that fits the error: the daily ticket limit, the
// wait in minutes, or the general one.
QString rateLimitMessage(const AppLocalizations& messages, const QString& error);
// What a refused new ticket shows.
QString newTicketErrorMessage(const AppLocalizations& messages, const QString& error);
// What a refused reply shows; none is a refusal without error text.
QString replyErrorMessage(const AppLocalizations& messages, const std::optional<QString>& error);

// A ticket status's look, compared in lower case; an unknown status is grey
// with its own text in upper case ("UNKNOWN" when missing).
struct TicketStatusStyle {
    QColor color;
    int icon = 0; // code point of the icon font
};
QString ticketStatusLabel(const AppLocalizations& messages, const std::optional<QString>& status);
TicketStatusStyle ticketStatusStyle(const std::optional<QString>& status);

// The three counted fields and the colour a counter takes.
enum class CountedField { subject, message, reply };
enum class CounterTone { faded, orange, red };
int fieldLimit(CountedField field);
CounterTone counterTone(CountedField field, int length);
// Characters as the user sees them: an emoji, a flag or a letter with its
// marks counts once, however many code units it takes.
int perceivedLength(const QString& text);
// The text cut after that many such characters, never inside one.
QString leftPerceived(const QString& text, int count);

} // namespace quorval
