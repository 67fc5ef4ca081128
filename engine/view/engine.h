#pragma once

#include "channels/binary_messenger.h"
#include "channels/platform_thread.h"
#include "view/app_context.h"
#include "view/engine_project.h"
#include "view/engine_view.h"
#include "view/plugin_registrar.h"

#include <QString>

#include <map>
#include <memory>
#include <string>

class QQmlEngine;

namespace engine {

// Runs the app module: its QML engine, the two ends of the channels, the
// platform thread for the host's handlers, and the view the app draws in.
class Engine {
public:
    Engine(EngineProject project, int width, int height);
    // Shuts down: the app's shutdown callbacks, the plug-ins, the app's
    // view, the QML engine, then the platform thread.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Loads the app module and resolves its entry point. On failure the
    // reason is in error().
    bool load();
    // Calls the entry point from the event loop, once; the host's channels
    // set up in the meantime are in place before the app's first message.
    void run();

    const QString& error() const { return error_; }
    const EngineProject& project() const { return project_; }

    // The host's end of the channels.
    BinaryMessenger& messenger() { return link_.platformSide(); }
    BinaryMessenger& appMessenger() { return link_.appSide(); }
    const std::shared_ptr<TaskRunner>& platformRunner() const { return platformThread_.runner(); }
    PluginRegistrar& registrarForPlugin(const std::string& registrationName);

    QQmlEngine& qmlEngine() { return *qmlEngine_; }
    EngineView& view() { return *view_; }

    void callAfterNextFrame(std::function<void()> callback) { view_->callAfterNextFrame(std::move(callback)); }
    void reloadSystemFonts();

private:
    class Context;

    EngineProject project_;
    QString error_;
    MessengerLink link_;
    PlatformThread platformThread_;
    std::unique_ptr<QQmlEngine> qmlEngine_;
    std::unique_ptr<EngineView> view_;
    std::unique_ptr<Context> context_;
    std::map<std::string, std::unique_ptr<PluginRegistrar>> registrars_;
    AppEntryPoint entry_ = nullptr;
    bool started_ = false;
};

} // namespace engine
