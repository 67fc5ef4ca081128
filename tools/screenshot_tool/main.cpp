// Renders the app in a window of a given size and saves it as a PNG. Any
// arguments after the options reach the app as the host's would; a
// development build of the app reads --route, --theme and --locale there:
//   quorval-screenshot --out shop.png -- --route /shop --theme dark --locale ar
// The app keeps its settings in a folder of this run, so a screenshot
// never changes the user's own.

#include "view/engine_project.h"
#include "view/view_controller.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Render Quorval to a PNG."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("PNG file to write."),
        QStringLiteral("file"), QStringLiteral("screenshot.png"));
    const QCommandLineOption widthOption(
        QStringLiteral("width"), QStringLiteral("Window width."), QStringLiteral("px"), QStringLiteral("1165"));
    const QCommandLineOption heightOption(
        QStringLiteral("height"), QStringLiteral("Window height."), QStringLiteral("px"), QStringLiteral("720"));
    const QCommandLineOption settleOption(QStringLiteral("settle"),
        QStringLiteral("Milliseconds to let animations finish."), QStringLiteral("ms"), QStringLiteral("1500"));
    parser.addOptions({outOption, widthOption, heightOption, settleOption});
    parser.addPositionalArgument(QStringLiteral("app-arguments"), QStringLiteral("Handed to the app."));
    parser.process(application);

    const int width = parser.value(widthOption).toInt();
    const int height = parser.value(heightOption).toInt();
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "quorval-screenshot: invalid size\n");
        return 2;
    }

    QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid()) {
        std::fprintf(stderr, "quorval-screenshot: no folder for the settings\n");
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsFolder.path()));
    qputenv("APPDATA", QFile::encodeName(settingsFolder.path()));

    auto project = engine::EngineProject::inDataFolder(QStringLiteral("data"));
    for (const QString& argument : parser.positionalArguments())
        project.entryPointArguments.push_back(argument.toStdString());

    QQuickWindow window;
    window.setTitle(QStringLiteral("Quorval"));
    window.resize(width, height);
    engine::ViewController controller(width, height, project);
    if (!controller.engine()) {
        std::fprintf(stderr, "quorval-screenshot: %s\n", qPrintable(controller.error()));
        return 1;
    }
    controller.view()->attachTo(&window);

    const QString out = parser.value(outOption);
    const int settle = parser.value(settleOption).toInt();
    int status = 1;
    controller.engine()->callAfterNextFrame([&] {
        window.show();
        QTimer::singleShot(settle, &window, [&] {
            const QImage image = window.grabWindow();
            if (image.isNull() || !image.save(out, "PNG")) {
                std::fprintf(stderr, "quorval-screenshot: cannot write %s\n", qPrintable(out));
            } else {
                std::printf("%s\n", qPrintable(out));
                status = 0;
            }
            QGuiApplication::quit();
        });
    });
    controller.forceRedraw();
    QTimer::singleShot(30000, &application, [] {
        std::fprintf(stderr, "quorval-screenshot: the app drew nothing within 30 s\n");
        QGuiApplication::exit(1);
    });
    const int loop = application.exec();
    return loop != 0 ? loop : status;
}
