#pragma once

#include <QColor>
#include <QJSValue>
#include <QObject>
#include <QQmlComponent>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class QQuickItem;

namespace quorval {

class ModalRoute;

// The messenger and the dialog form as views call them, through the QML
// singleton "VmxMessenger": each takes the calling view (or null) first.
//
//   VmxMessenger.showSuccess(this, text)
//   VmxMessenger.showInfo(this, text, 3000, label, function() { ... })
//   VmxMessenger.showAppDialog(this, title, {codePoint: 0xF15C, regular: true},
//                              contentComponent, actionComponent).then(function(result) { ... })
class VmxMessengerQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(VmxMessenger)
    QML_SINGLETON

public:
    static VmxMessengerQml& instance();
    static VmxMessengerQml* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE void showSuccess(QQuickItem* context, const QString& message);
    Q_INVOKABLE void showError(QQuickItem* context, const QString& message);
    Q_INVOKABLE void showWarning(QQuickItem* context, const QString& message, int durationMs = 2500);
    Q_INVOKABLE void showInfo(QQuickItem* context, const QString& message, int durationMs = 1500,
        const QString& actionLabel = QString(), const QJSValue& onAction = QJSValue());

    // `icon`: a code point (solid face) or {codePoint, regular, brand}. The
    // action's button closes the dialog itself with ModalRoute.close(value).
    // Answers the dialog's route, or null when there is no window to show
    // it on.
    Q_INVOKABLE quorval::ModalRoute* showAppDialog(QQuickItem* context, const QString& title, const QVariant& icon,
        QQmlComponent* content, QQmlComponent* action, const QColor& accentColor = QColor());

private:
    VmxMessengerQml() = default;
};

} // namespace quorval
