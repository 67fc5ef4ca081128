// Runs the tst_*.qml files beside this file with the app's QML module.

#include "shell/app_main.h"

#include <QObject>
#include <QQmlEngine>
#include <QtQuickTest>

class Setup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        quorval::registerQmlTypes();
        engine->addImportPath(QStringLiteral("qrc:/"));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(quorval_qml, Setup)

#include "tst_quick.moc"
