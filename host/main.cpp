// The Quorval host: prepares the process, opens the golden-ratio main
// window with the engine that runs the app module, runs the event loop and
// ends the process without running static destructors.

#include "branding_channel.h"
#include "host_window.h"
#include "platform/platform.h"
#include "plugins/attach_platform_plugins.h"

#include <QGuiApplication>
#include <QtGlobal>

int main(int argc, char** argv)
{
    // Console output goes to the parent's console; a new one only under a
    // debugger. Without either it is lost, and the log file still has it.
    if (!platform::AttachParentConsole() && platform::IsDebuggerAttached())
        platform::OpenDebugConsole();
    platform::InitializeComApartment();
#ifdef Q_OS_WIN
    // Elevated, Qt must not load plug-ins or QML modules from folders that
    // the user's environment names: a process of the user would have its
    // code run with administrator rights.
    if (platform::IsAdministrator()) {
        for (const char* name : {"QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH", "QML_IMPORT_PATH", "QML2_IMPORT_PATH",
                 "QT_QUICK_CONTROLS_STYLE_PATH"})
            qunsetenv(name);
    }
#endif

    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Quorval"));

    auto project = engine::EngineProject::inDataFolder(QStringLiteral("data"));
    project.entryPointArguments = platform::AppArgumentsFromCommandLine();

    HostWindowHooks hooks;
    hooks.makeChannelPlugin = MakeTunnelChannelPlugin;
    hooks.attachPlatformPlugins = [](engine::Engine& engine) { engine::plugins::AttachPlatformPlugins(engine); };
    hooks.terminateProcess = [] { platform::TerminateCurrentProcess(0); };
    HostWindow window(project, hooks);
    const QString title = InitialTitle(platform::UserDefaultUILanguage());
    if (!window.CreateGoldenWindow(title, QPoint(10, 10), QSize(1165, 720)))
        return 1;
    window.SetQuitWhenClosed(true);

    const int code = application.exec();

    platform::UninitializeComApartment();
    // The app ends the loop with 1 when it cannot show even its failure window.
    platform::TerminateCurrentProcess(code);
}
