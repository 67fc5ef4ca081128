#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace quorval {

// A dashed identifier (a UUID) as the pages show it: the first group,
// "-****-" and the fifth group when it has five or more groups; anything
// else unchanged. The copy actions copy the unmasked text.
QString maskIdentifier(const QString& identifier);

// A device serial as the details show it: up to 8 characters whole,
// longer ones as the first 8, four bullets and the last 4.
QString maskDeviceSerial(const QString& serial);

// The same for views.
class TextMasks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static TextMasks* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE QString identifier(const QString& text) const { return maskIdentifier(text); }
    Q_INVOKABLE QString deviceSerial(const QString& text) const { return maskDeviceSerial(text); }

private:
    TextMasks() = default;
};

} // namespace quorval
