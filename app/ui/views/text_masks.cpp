/*
 * Shortens identifiers and serials for display in two free functions, which a QML singleton
 * forwards to, so C++ and QML show the same text.
 */
#include "text_masks.h"

#include <QQmlEngine>

namespace quorval {

QString maskIdentifier(const QString& identifier)
{
    if (!identifier.contains(QLatin1Char('-')))
        return identifier;
    const QStringList parts = identifier.split(QLatin1Char('-'));
    // Makes at(4) below valid: "a-b-c-d" has four groups and comes back whole.
    if (parts.size() < 5)
        return identifier;
    // The fifth group even when more follow.
    return parts.at(0) + QStringLiteral("-****-") + parts.at(4);
}

QString maskDeviceSerial(const QString& serial)
{
    constexpr qsizetype kept = 8;
    if (serial.size() <= kept)
        return serial;
    return serial.left(kept) + QStringLiteral("\u2022\u2022\u2022\u2022") + serial.right(4);
}

TextMasks* TextMasks::create(QQmlEngine*, QJSEngine*)
{
    auto* masks = new TextMasks;
    QQmlEngine::setObjectOwnership(masks, QQmlEngine::JavaScriptOwnership);
    return masks;
}

} // namespace quorval
