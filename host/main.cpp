// The Quorval host: prepares the process, opens the golden-ratio main
// window with the engine that runs the app module, runs the event loop and
// ends the process without running static destructors.

#include "branding_channel.h"
#include "host_window.h"
#include "platform/platform.h"
#include "plugins/attach_platform_plugins.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    // Console output goes to the parent's console; a new one only under a
    // debugger. Without either it is lost, and the log file still has it.
    if (!platform::AttachParentConsole() && platform::IsDebuggerAttached())
        platform::OpenDebugConsole();
    platform::InitializeComApartment();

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
