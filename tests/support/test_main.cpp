// The test executables' main: a GUI application on the offscreen platform,
// so engine, QML and channel tests all have an event loop.

#include <QGuiApplication>
#include <QQuickWindow>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // One variable reaches tests through CTest; the others are set here.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    // No compiled QML kept between runs: the disk cache is per executable
    // name in the user's cache folder, so another build of the same tests
    // (another checkout) would hand this one its views.
    qputenv("QML_DISABLE_DISK_CACHE", "1");
    QGuiApplication app(argc, argv);
    // Qt settles the scene-graph backend and render loop on first use
    // without a lock: an image decoded on a loader thread while the first
    // window opens can then see no backend and start the OpenGL render
    // loop, which aborts offscreen. A first window here, before any other
    // thread runs, settles both.
    {
        QQuickWindow settle;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
