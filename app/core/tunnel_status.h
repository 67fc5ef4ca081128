#pragma once

// The tunnel's statuses as the app holds them: the text forms of
// engine/plugins/tunnel_channels.h as QString, and the enum in QML.

#include "plugins/tunnel_channels.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

namespace quorval {

using engine::tunnel::TunnelStatus;

// "STOPPED" and so on, as VmxProvider.status holds it.
QString tunnelStatusText(TunnelStatus status);
// The status of a text form; none for any other text, a lower-case one
// included.
std::optional<TunnelStatus> tunnelStatusOf(const QString& text);
bool isTunnelStatus(const QString& text, TunnelStatus status);

// TunnelStatus in QML: the enum's values (TunnelStatus.Started). A type of
// its own beside the singleton below: Qt 6.4 finds an extension
// namespace's enums on a type, not on a singleton.
class TunnelStatusValues : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TunnelStatus)
    QML_UNCREATABLE("Only its values are read")
    QML_EXTENDED_NAMESPACE(engine::tunnel)
};

// The QML singleton "TunnelStatusText": the text form of a value
// (TunnelStatusText.of(TunnelStatus.Started) is "STARTED").
class TunnelStatusText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static TunnelStatusText* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE static QString of(engine::tunnel::TunnelStatus status);

private:
    TunnelStatusText() = default;
};

} // namespace quorval
