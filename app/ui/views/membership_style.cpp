/*
 * Maps a status text to fixed colours, first as plain C++ values and then, through
 * MembershipStyle, as variants that QML can read. The two lookups differ for an unknown status:
 * the colour set is absent, while the badge falls back to a gradient. Neither keeps state, so a
 * view must ask again when its status changes.
 */
#include "membership_style.h"

#include <QQmlEngine>
#include <QVariantMap>

namespace quorval {

namespace {

QColor rgba(QRgb rgb, int alpha)
{
    // This constructor ignores the alpha bits of the number and makes the colour opaque, so the
    // alpha has to be set separately.
    QColor colour(rgb);
    colour.setAlpha(alpha);
    return colour;
}

} // namespace

std::optional<MembershipColorSet> membershipStatusColors(const QString& status)
{
    // Case is levelled but spaces are not trimmed, so " active" finds no set.
    const QString key = status.toLower();
    // The second argument of rgba is the alpha byte: 0x26 is 38 of 255, about 15 %, and 0x4D about
    // 30 %.
    if (key == QLatin1String("active"))
        return MembershipColorSet {rgba(0xFFD700, 0xFF), rgba(0xFFA500, 0xFF),
            {rgba(0xFFD700, 0xFF), rgba(0xFFA500, 0xFF)}, {rgba(0xFFD700, 0x26), rgba(0xFFA500, 0x1A)},
            rgba(0xFFD700, 0x4D), rgba(0xFFD700, 0x4D)};
    if (key == QLatin1String("trial"))
        return MembershipColorSet {rgba(0x2196F3, 0xFF), rgba(0x03A9F4, 0xFF),
            {rgba(0x2196F3, 0xFF), rgba(0x03A9F4, 0xFF)}, {rgba(0x2196F3, 0x1A), rgba(0x03A9F4, 0x0D)},
            rgba(0x2196F3, 0x4D), rgba(0x2196F3, 0x26)};
    if (key == QLatin1String("expired"))
        return MembershipColorSet {rgba(0x9E9E9E, 0xFF), rgba(0x757575, 0xFF),
            {rgba(0x9E9E9E, 0xFF), rgba(0x757575, 0xFF)}, {rgba(0x9E9E9E, 0x1A), rgba(0x757575, 0x0D)},
            rgba(0x9E9E9E, 0x33), rgba(0x000000, 0x1A)};
    return std::nullopt;
}

std::pair<QColor, QColor> membershipBadgeGradient(const QString& status)
{
    const QString key = status.toLower();
    // "member" counts here but has no colour set in membershipStatusColors.
    if (key == QLatin1String("member") || key == QLatin1String("active"))
        return {QColor(0x149B74), QColor(0x45DAE9)};
    if (key == QLatin1String("trial"))
        return {QColor(0x00AFC8), QColor(0x45DAE9)};
    return {QColor(0x78909C), QColor(0x546E7A)};
}

MembershipStyle* MembershipStyle::create(QQmlEngine*, QJSEngine*)
{
    auto* style = new MembershipStyle;
    // The QML engine owns the singleton and deletes it; C++ code must not.
    QQmlEngine::setObjectOwnership(style, QQmlEngine::JavaScriptOwnership);
    return style;
}

QVariant MembershipStyle::statusColors(const QString& status) const
{
    const auto set = membershipStatusColors(status);
    // A null pointer in the variant reaches QML as null, which a view can test before it reads a
    // key.
    if (!set)
        return QVariant::fromValue(nullptr);
    return QVariantMap {
        {QStringLiteral("primary"), set->primary},
        {QStringLiteral("secondary"), set->secondary},
        {QStringLiteral("gradient"), QVariantList {set->gradient.first, set->gradient.second}},
        {QStringLiteral("card_gradient"), QVariantList {set->cardGradient.first, set->cardGradient.second}},
        {QStringLiteral("border_color"), set->borderColor},
        {QStringLiteral("shadow_color"), set->shadowColor},
    };
}

QVariantList MembershipStyle::badgeGradient(const QString& status) const
{
    const auto [start, end] = membershipBadgeGradient(status);
    return {start, end};
}

} // namespace quorval
