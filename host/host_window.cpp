/*
 * Ties the engine's lifetime to the window's. AfterCreate builds the controller first, because the
 * plug-ins and the branding channel all need its engine, and shows the window only after a frame.
 * BeforeDestroy releases the channel, then the plug-in, then the controller, under a watchdog.
 */
#include "host_window.h"

#include "branding_channel.h"
#include "exit_watchdog.h"
#include "tunnel_channel_plugin.h"

#include <QPointer>

namespace {

class TunnelPluginHolder final : public HostChannelPlugin {
public:
    explicit TunnelPluginHolder(engine::Engine& engine)
    {
        plugin_.RegisterChannels(engine.messenger(), engine.platformRunner());
    }
    void Shutdown() override { plugin_.Shutdown(); }

private:
    TunnelChannelPlugin plugin_;
};

} // namespace

std::unique_ptr<HostChannelPlugin> MakeTunnelChannelPlugin(engine::Engine& engine)
{
    return std::make_unique<TunnelPluginHolder>(engine);
}

HostWindow::HostWindow(engine::EngineProject project, HostWindowHooks hooks)
    : project_(std::move(project))
    , hooks_(std::move(hooks))
{
}

HostWindow::~HostWindow()
{
    // The window goes while this class's BeforeDestroy can still run.
    TearDown();
    // No effect on members BeforeDestroy has already emptied; anything left still goes before the
    // engine it was built on.
    plugin_.reset();
    brandingChannel_.reset();
    controller_.reset();
}

bool HostWindow::HandleMessage(QEvent* event)
{
    // The controller is null before AfterCreate and after BeforeDestroy, and font changes can
    // arrive then. The base class sees the event either way.
    if (event->type() == QEvent::FontChange && controller_ && controller_->engine())
        controller_->engine()->reloadSystemFonts();
    return Win32Window::HandleMessage(event);
}

bool HostWindow::AfterCreate()
{
    if (!Win32Window::AfterCreate())
        return false;

    const QRect client = ClientRect();
    controller_ = std::make_unique<engine::ViewController>(client.width(), client.height(), project_);
    engine::Engine* engine = controller_->engine();
    if (!engine || !controller_->view())
        return false;

    if (hooks_.attachPlatformPlugins)
        hooks_.attachPlatformPlugins(*engine);

    // The handler runs on the platform thread; the title itself changes on
    // the GUI thread, on whatever window is there at that moment.
    brandingChannel_ = std::make_unique<engine::MethodChannel>(engine->messenger(), kBrandingChannel);
    // Turns null when the window is destroyed, so a title task still queued then skips setTitle
    // but still replies.
    QPointer<QQuickWindow> window = WindowHandle();
    auto gui = engine::TaskRunner::current();
    brandingChannel_->setMethodCallHandler(
        [window, gui](const engine::MethodCall& call, engine::MethodResult result) {
            HandleBrandingCall(call, std::move(result), [window, gui](QString title, engine::MethodResult reply) {
                gui->post([window, title = std::move(title), reply = std::move(reply)]() mutable {
                    if (window)
                        window->setTitle(title);
                    reply.success();
                });
            });
        },
        engine->platformRunner());

    controller_->view()->attachTo(WindowHandle());
    AttachChildView(controller_->view()->contentItem());

    plugin_.reset();
    if (hooks_.makeChannelPlugin)
        plugin_ = hooks_.makeChannelPlugin(*engine);

    // Shown with the engine's first frame, never empty.
    engine->callAfterNextFrame([this] { ShowNormal(); });
    // Requested after the callback is registered, so the forced frame cannot slip by and leave the
    // window hidden.
    controller_->forceRedraw();
    return true;
}

void HostWindow::BeforeDestroy()
{
    if (brandingChannel_) {
        // Detaches the handler before the channel object goes.
        brandingChannel_->setMethodCallHandler(nullptr);
        brandingChannel_.reset();
    }
    // Started before Shutdown, which may block. A repeated call finds both pointers empty and
    // starts no second watchdog.
    if (controller_ || plugin_) {
        // A copy, because the detached thread can outlive this window and its hooks.
        auto terminate = hooks_.terminateProcess ? hooks_.terminateProcess : [] { std::_Exit(0); };
        StartExitWatchdog(kExitWatchdogDelay, terminate);
    }
    if (plugin_) {
        // Stops the tunnel while the engine whose messenger the plug-in registered on still
        // exists.
        plugin_->Shutdown();
        plugin_.reset();
    }
    controller_.reset();
    Win32Window::BeforeDestroy();
}
