// The Quorval host: sets up the process, opens the main window with the
// engine that runs the app module, and runs the event loop.

#include "host_window.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Quorval"));

    auto project = engine::EngineProject::inDataFolder(QStringLiteral("data"));
    const QStringList arguments = QGuiApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        project.entryPointArguments.push_back(arguments[i].toStdString());

    HostWindow window(project);
    if (!window.create(QStringLiteral("Quorval"), QPoint(10, 10), QSize(1165, 720)))
        return 1;
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, &application, &QGuiApplication::quit);
    return application.exec();
}
