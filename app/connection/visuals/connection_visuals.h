#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace quorval {

// The connection visuals' rules for the views, as the QML singleton
// "ConnectionVisuals". Visual states travel to QML by name ("connected").
class ConnectionVisuals : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ConnectionVisuals& instance();
    static ConnectionVisuals* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE QString stateFor(const QString& status, bool busy) const;
    Q_INVOKABLE QString stateText(const QString& state) const;
    Q_INVOKABLE QUrl poseSource(const QString& state) const;
    // 0 when no decode width is set.
    Q_INVOKABLE int decodeWidth(const QString& state, double width, double height, double devicePixelRatio) const;
    Q_INVOKABLE QColor accent(const QString& state) const;
    Q_INVOKABLE bool pulses(const QString& state) const;
    // A negative or infinite size counts as unbounded.
    Q_INVOKABLE double buttonSide(double width, double height, double windowWidth) const;

    // Where the pictures are looked up: the app's resources unless a test
    // points elsewhere (a folder without them shows the fallback).
    static void setAssetRoot(const QUrl& root);
    static QUrl assetRoot();

private:
    ConnectionVisuals() = default;
};

} // namespace quorval
