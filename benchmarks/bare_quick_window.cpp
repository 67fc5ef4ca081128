// One Qt Quick window holding one rectangle: prints
// "+<ms> ms  first frame" (milliseconds since main) at its first frame, as
// the app's start-up trace does, then stays open until it is ended.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>

#include <cstdio>

int main(int argc, char** argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent rectangle(view.engine());
    rectangle.setData("import QtQuick\nRectangle { color: \"#153E54\" }\n", QUrl());
    view.setContent(QUrl(), &rectangle, rectangle.create());
    view.resize(1280, 800);
    bool first = true;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        if (!first)
            return;
        first = false;
        std::printf("+%lld ms  first frame\n", static_cast<long long>(sinceMain.elapsed()));
        std::fflush(stdout);
    });
    view.show();
    return app.exec();
}
