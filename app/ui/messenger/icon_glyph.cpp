/*
 * Turns a value from QML into a glyph: a ready glyph is returned as it is, a script value is
 * unwrapped and read again, and a map or a plain number is converted.
 */
#include "ui/messenger/icon_glyph.h"

#include <QJSValue>
#include <QVariantMap>

namespace quorval {

IconGlyph IconGlyph::fromVariant(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<IconGlyph>())
        return value.value<IconGlyph>();
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return fromVariant(value.value<QJSValue>().toVariant());
    IconGlyph glyph;
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap map = value.toMap();
        // Keys absent from the map read as 0 or false.
        glyph.codePoint = map.value(QStringLiteral("codePoint")).toInt();
        glyph.regular = map.value(QStringLiteral("regular")).toBool();
        glyph.brand = map.value(QStringLiteral("brand")).toBool();
        return glyph;
    }
    glyph.codePoint = value.toInt();
    return glyph;
}

} // namespace quorval
