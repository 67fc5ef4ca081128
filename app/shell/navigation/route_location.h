#pragma once

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

#include <optional>

namespace quorval {

// A location of the router: its path and its query, as the app writes
// them ("/profile?showLoginGuide=true"). Comparisons of query values are
// exact and case-sensitive.
class RouteLocation {
public:
    RouteLocation() = default;

    // Any text gives a location: an empty path is "/", a trailing "/" is
    // dropped, a fragment is ignored.
    static RouteLocation parse(const QString& text);

    const QString& path() const { return path_; }
    const QList<QPair<QString, QString>>& query() const { return query_; }

    // The first value of a query parameter, or none when it is absent.
    std::optional<QString> queryValue(const QString& name) const;
    // True exactly when the parameter is present with this value.
    bool queryEquals(const QString& name, const QString& value) const;

    // The location as text again, with the query in its given order.
    QString toString() const;

    bool operator==(const RouteLocation&) const = default;

private:
    QString path_ = QStringLiteral("/");
    QList<QPair<QString, QString>> query_;
};

} // namespace quorval

Q_DECLARE_METATYPE(quorval::RouteLocation)
