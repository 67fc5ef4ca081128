#include "support/tickets/ticket_texts.h"

#include "core/utc_date.h"
#include "l10n/app_localizations.h"
#include "l10n/count_texts.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <chrono>

namespace quorval {

namespace {

using std::chrono::duration_cast;

std::chrono::seconds ageOf(const DateTime& time)
{
    return duration_cast<std::chrono::seconds>(DateTime::nowUtc().time - time.time);
}

DateTime readUtc(const QString& text)
{
    const std::string bytes = text.toStdString();
    return parseUtcDate(std::string_view(bytes));
}

bool contains(const QString& lower, const char* part)
{
    return lower.contains(QLatin1String(part));
}

} // namespace

QString formatTicketDate(const AppLocalizations& messages, const std::optional<QString>& time)
{
    if (!time)
        return {};
    try {
        const DateTime created = readUtc(*time);
        const std::chrono::seconds age = ageOf(created);
        if (duration_cast<std::chrono::days>(age).count() < 8)
            return ageText(messages, age, messages.justNow());
        const qint64 ms = duration_cast<std::chrono::milliseconds>(created.time.time_since_epoch()).count();
        const QDate local = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().date();
        return QStringLiteral("%1/%2/%3").arg(local.day()).arg(local.month()).arg(local.year());
    } catch (...) {
        return *time;
    }
}

QString formatReplyAge(const AppLocalizations& messages, const std::optional<QString>& time)
{
    if (!time)
        return {};
    try {
        static const QRegularExpression longFraction(QStringLiteral("\\.(\\d{6})\\d+"));
        QString cut = *time;
        cut.replace(longFraction, QStringLiteral(".\\1"));
        return ageText(messages, ageOf(readUtc(cut)), messages.justNow());
    } catch (...) {
        return *time;
    }
}

bool isRateLimitError(const QString& error)
{
    const QString e = error.toLower();
    return contains(e, "toomanyrequests") || (contains(e, "wait") && contains(e, "minute"))
        || isDailyTicketLimitError(error);
}

bool isDailyTicketLimitError(const QString& error)
{
    const QString e = error.toLower();
    return contains(e, "one ticket per day") || contains(e, "try again tomorrow");
}

std::optional<qint64> waitMinutesFromError(const QString& error)
{
    static const QRegularExpression minutes(QStringLiteral("(\\d+)\\s*minute"));
    const QRegularExpressionMatch match = minutes.match(error.toLower());
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = match.captured(1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool isValidationError(const QString& error)
{
    const QString e = error.toLower();
    return contains(e, "badrequest") || contains(e, "must be between") || contains(e, "at least")
        || contains(e, "characters");
}

std::optional<QString> serverErrorDetail(const QString& error)
{
    const QLatin1String separator(": ");
    const qsizetype first = error.indexOf(separator);
    if (first < 0)
        return std::nullopt;
    QString rest = error.mid(first + separator.size());
    if (const qsizetype second = rest.indexOf(separator); second >= 0)
        rest = rest.mid(second + separator.size());
    return rest;
}

QString rateLimitMessage(const AppLocalizations& messages, const QString& error)
{
    if (isDailyTicketLimitError(error))
        return messages.oneTicketPerDay();
    if (const auto minutes = waitMinutesFromError(error))
        return messages.waitMinutesBeforeNextMessage(*minutes);
    return messages.tooManyRequestsTryLater();
}

QString newTicketErrorMessage(const AppLocalizations& messages, const QString& error)
{
    if (isRateLimitError(error))
        return rateLimitMessage(messages, error);
    if (isValidationError(error))
        return serverErrorDetail(error).value_or(messages.somethingWentWrong());
    return messages.somethingWentWrong();
}

QString replyErrorMessage(const AppLocalizations& messages, const std::optional<QString>& error)
{
    if (!error)
        return messages.somethingWentWrong();
    if (isRateLimitError(*error))
        return rateLimitMessage(messages, *error);
    if (error->toLower().contains(QLatin1String("closed")))
        return messages.ticketClosedOpenNew();
    return messages.somethingWentWrong();
}

QString ticketStatusLabel(const AppLocalizations& messages, const std::optional<QString>& status)
{
    const QString value = status.value_or(QStringLiteral("unknown"));
    const QString lower = value.toLower();
    if (lower == QLatin1String("open"))
        return messages.open();
    if (lower == QLatin1String("admin_responded"))
        return messages.responded();
    if (lower == QLatin1String("user_responded"))
        return messages.ticketPending();
    if (lower == QLatin1String("closed"))
        return messages.closed();
    return value.toUpper();
}

TicketStatusStyle ticketStatusStyle(const std::optional<QString>& status)
{
    const QString lower = status.value_or(QString()).toLower();
    if (lower == QLatin1String("open"))
        return {QColor(0x4C, 0xAF, 0x50), 0xF192};
    if (lower == QLatin1String("admin_responded"))
        return {QColor(0x21, 0x96, 0xF3), 0xF590};
    if (lower == QLatin1String("user_responded"))
        return {QColor(0xFF, 0x98, 0x00), 0xF252};
    if (lower == QLatin1String("closed"))
        return {QColor(0xE5, 0x39, 0x35), 0xF00D};
    return {QColor(0x9E, 0x9E, 0x9E), 0xF059};
}

int fieldLimit(CountedField field)
{
    switch (field) {
    case CountedField::subject:
        return 100;
    case CountedField::message:
        return 1000;
    case CountedField::reply:
        return 500;
    }
    return 0;
}

CounterTone counterTone(CountedField field, int length)
{
    const int free = fieldLimit(field) - length;
    switch (field) {
    case CountedField::subject:
        return free < 20 ? CounterTone::orange : CounterTone::faded;
    case CountedField::message:
        return free < 50 ? CounterTone::red : free < 100 ? CounterTone::orange : CounterTone::faded;
    case CountedField::reply:
        return free < 20 ? CounterTone::red : free < 50 ? CounterTone::orange : CounterTone::faded;
    }
    return CounterTone::faded;
}

int perceivedLength(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString leftPerceived(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

} // namespace quorval
