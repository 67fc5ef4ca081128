#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>

class QJSEngine;
class QQmlEngine;

namespace quorval {

// The colours a membership state is drawn in.
struct MembershipColorSet {
    QColor primary;
    QColor secondary;
    std::pair<QColor, QColor> gradient;
    std::pair<QColor, QColor> cardGradient;
    QColor borderColor;
    QColor shadowColor;
};

// The colour set of "active", "trial" or "expired" (any case); none for
// any other status.
std::optional<MembershipColorSet> membershipStatusColors(const QString& status);

// The membership badge's left-to-right gradient for a status text (any
// case): green to cyan for "member" or "active", cyan for "trial", blue
// grey for anything else.
std::pair<QColor, QColor> membershipBadgeGradient(const QString& status);

// The same for views: statusColors answers a map with the keys primary,
// secondary, gradient, card_gradient (two colours each), border_color and
// shadow_color, or null; badgeGradient a list of the two colours.
class MembershipStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static MembershipStyle* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE QVariant statusColors(const QString& status) const;
    Q_INVOKABLE QVariantList badgeGradient(const QString& status) const;

private:
    MembershipStyle() = default;
};

} // namespace quorval
