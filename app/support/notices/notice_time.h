#pragma once

#include "core/utc_date.h"

#include <QLocale>
#include <QString>
#include <QTime>

#include <optional>

namespace quorval {

// The time texts of the notices, in the active language.
class NoticeTime {
public:
    // The QLocale of one of the app's language codes ("zh" is Traditional).
    static QLocale localeFor(const QString& code);

    // Whether the system's own time format has no day period; tests fix it.
    static bool systemUses24Hour();
    static void setSystemUses24HourForTesting(std::optional<bool> uses24Hour);

    // Hour and minute: the 24-hour form when `uses24Hour`, else the
    // language's own short form.
    static QString formatNoticeTime(const QTime& time, const QLocale& locale, bool uses24Hour);
    static QString formatNoticeTime(const QTime& time, const QLocale& locale)
    {
        return formatNoticeTime(time, locale, systemUses24Hour());
    }

    // The local date in the language's short form with a full year, " · ",
    // then the time of day.
    static QString timestampLine(const DateTime& createdAt, const QLocale& locale);

    // timestampLine for many notices in one language: the formats are
    // looked up once, not for each line.
    class Lines {
    public:
        explicit Lines(QLocale locale);
        QString of(const DateTime& createdAt) const;

    private:
        QLocale locale_;
        QString dateFormat_;
        QString timeFormat_;
    };
};

} // namespace quorval
