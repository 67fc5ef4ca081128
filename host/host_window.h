#pragma once

#include "channels/method_channel.h"
#include "view/engine_project.h"
#include "view/view_controller.h"
#include "win32_window.h"

#include <functional>
#include <memory>

// What the main window needs of the plug-in that serves the core and status
// channels: it registers on the engine's messenger when made, and stops the
// tunnel on Shutdown.
class HostChannelPlugin {
public:
    virtual ~HostChannelPlugin() = default;
    virtual void Shutdown() = 0;
};

// The tunnel's channel plug-in as the main window holds it.
std::unique_ptr<HostChannelPlugin> MakeTunnelChannelPlugin(engine::Engine& engine);

struct HostWindowHooks {
    // Makes the core/status channel plug-in on the engine.
    std::function<std::unique_ptr<HostChannelPlugin>(engine::Engine& engine)> makeChannelPlugin;
    // Registers the platform plug-ins.
    std::function<void(engine::Engine& engine)> attachPlatformPlugins;
    // Ends the process; the exit watchdog calls it.
    std::function<void()> terminateProcess;
};

// The main window: the engine's view as its only child, the platform
// plug-ins, the branding channel and the tunnel's channel plug-in.
class HostWindow : public Win32Window {
    Q_OBJECT
public:
    HostWindow(engine::EngineProject project, HostWindowHooks hooks);
    ~HostWindow() override;

    engine::ViewController* viewController() const { return controller_.get(); }

protected:
    bool HandleMessage(QEvent* event) override;
    bool AfterCreate() override;
    void BeforeDestroy() override;

private:
    // Field order is release order in reverse: the plug-in goes first.
    engine::EngineProject project_;
    std::unique_ptr<engine::ViewController> controller_;
    std::unique_ptr<engine::MethodChannel> brandingChannel_;
    std::unique_ptr<HostChannelPlugin> plugin_;
    HostWindowHooks hooks_;
};
