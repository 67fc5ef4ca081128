#pragma once

#include <QMetaType>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quorval {

// One glyph of the app's icon font: its code point and the face it is drawn
// in (solid unless regular or brand).
struct IconGlyph {
    Q_GADGET
    QML_VALUE_TYPE(iconGlyph)
    QML_UNCREATABLE("Passed as a code point or {codePoint, regular, brand}")
    Q_PROPERTY(int codePoint MEMBER codePoint)
    Q_PROPERTY(bool regular MEMBER regular)
    Q_PROPERTY(bool brand MEMBER brand)

public:
    int codePoint = 0;
    bool regular = false;
    bool brand = false;

    bool operator==(const IconGlyph&) const = default;

    // What QML hands over: a number is a solid glyph, a map names the face.
    static IconGlyph fromVariant(const QVariant& value);
};

// The messenger's glyphs, shared with the information panels and the copy
// buttons of other screens.
namespace MessengerIcons {
inline constexpr IconGlyph successIcon {0xF058, true};
inline constexpr IconGlyph errorIcon {0xF06A, false};
inline constexpr IconGlyph warningIcon {0xF071, false};
inline constexpr IconGlyph infoIcon {0xF05A, false};
inline constexpr IconGlyph copyIcon {0xF0C5, true};
} // namespace MessengerIcons

} // namespace quorval
