#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace quorval {

// The app's icon font: one family with a solid and a regular face, and a
// second family for brand logos. Glyphs are addressed by code point. The
// faces come from the app's resources and are registered the first time
// anything asks for them, so views and painters never see a fallback face.
class IconFont : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT)
    Q_PROPERTY(QString brandsFamily READ brandsFamily CONSTANT)
    Q_PROPERTY(bool loaded READ loaded CONSTANT)

public:
    enum class Style { Solid, Regular, Brands };
    Q_ENUM(Style)

    static IconFont& instance();
    static IconFont* create(QQmlEngine*, QJSEngine*);

    // Registers the faces once per process; true when all of them loaded.
    static bool ensureRegistered();

    static QString family();
    static QString brandsFamily();
    static bool loaded();

    // The face of a style at a pixel size, for C++ painters.
    static QFont font(Style style, qreal pixelSize);
    // The text that draws one glyph.
    static QString glyph(char32_t codePoint);

    static inline const QString solidResource = QStringLiteral(":/assets/fonts/fa-solid-900.ttf");
    static inline const QString regularResource = QStringLiteral(":/assets/fonts/fa-regular-400.ttf");
    static inline const QString brandsResource = QStringLiteral(":/assets/fonts/fa-brands-400.ttf");

private:
    IconFont() = default;
};

} // namespace quorval
