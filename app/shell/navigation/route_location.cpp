/*
 * Converts location text into a path and a list of decoded query pairs, and back. parse splits
 * before it decodes, and toString encodes the query again but returns the path decoded.
 */
#include "route_location.h"

#include <QUrl>
#include <QUrlQuery>

namespace quorval {

RouteLocation RouteLocation::parse(const QString& text)
{
    QString rest = text.trimmed();
    // The fragment goes first, so a "?" inside it is not taken for the start of a query.
    if (const qsizetype hash = rest.indexOf(QLatin1Char('#')); hash >= 0)
        rest.truncate(hash);

    // Split by hand: QUrl would read "//x" as a host name.
    QString rawPath = rest;
    QString rawQuery;
    if (const qsizetype mark = rest.indexOf(QLatin1Char('?')); mark >= 0) {
        rawPath = rest.left(mark);
        rawQuery = rest.mid(mark + 1);
    }

    RouteLocation location;
    // Decoded only after the split: "%3F" becomes a "?" within the path and starts no query.
    QString path = QUrl::fromPercentEncoding(rawPath.toUtf8());
    // The size test keeps the root: "//" is cut to "/", not to nothing.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    location.path_ = path.isEmpty() ? QStringLiteral("/") : path;

    if (!rawQuery.isEmpty()) {
        // A "+" in a query stands for a blank, as in a form.
        rawQuery.replace(QLatin1Char('+'), QStringLiteral("%20"));
        location.query_ = QUrlQuery(rawQuery).queryItems(QUrl::FullyDecoded);
    }
    return location;
}

std::optional<QString> RouteLocation::queryValue(const QString& name) const
{
    // Pairs keep their order, so the first of several equal names wins.
    for (const auto& [key, value] : query_) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

bool RouteLocation::queryEquals(const QString& name, const QString& value) const
{
    const std::optional<QString> found = queryValue(name);
    return found && *found == value;
}

QString RouteLocation::toString() const
{
    if (query_.isEmpty())
        return path_;
    QUrlQuery query;
    query.setQueryItems(query_);
    return path_ + QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
}

} // namespace quorval
