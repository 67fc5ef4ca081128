#pragma once

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace quorval {

class AppLocalizations;

// One of the landing's boot checks: its id, its icon-font glyph (alone or
// in a ring) and the label shown when no message set is available.
struct LandingCheck {
    Q_GADGET
    QML_VALUE_TYPE(landingCheck)
    QML_UNCREATABLE("The four checks are fixed")
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(int codePoint MEMBER codePoint CONSTANT)
    Q_PROPERTY(bool regular MEMBER regular CONSTANT)
    Q_PROPERTY(bool ringed MEMBER ringed CONSTANT)
    Q_PROPERTY(QString defaultLabel MEMBER defaultLabel CONSTANT)

public:
    QString id;
    int codePoint = 0;
    bool regular = false;
    QString defaultLabel;
    // The glyph drawn inside a ring (AppIcon.ringed).
    bool ringed = false;

    bool operator==(const LandingCheck&) const = default;

    // The four checks in display order.
    static const std::array<LandingCheck, 4>& all();
    // The check's text in `messages`, or its default label without one.
    static QString labelFor(const QString& id, const AppLocalizations* messages);
};

namespace LandingCheckIds {
inline const QString app = QStringLiteral("app");
inline const QString account = QStringLiteral("account");
inline const QString privacy = QStringLiteral("privacy");
inline const QString simulation = QStringLiteral("simulation");
} // namespace LandingCheckIds

} // namespace quorval
