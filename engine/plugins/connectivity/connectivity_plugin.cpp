/*
 * Answers connectivity checks and streams changes, with the channel handlers given the platform
 * runner and the monitor used on the GUI thread. A handler posts its monitor work to the GUI
 * runner; later changes flow from the monitor's callback through the shared Stream to the current
 * listener's sink. Handlers hold the monitor through a QPointer, so a task that runs after the
 * monitor is destroyed finds null and skips it.
 */
#include "plugins/connectivity/connectivity_plugin.h"

#include "plugins/common/plugin_support.h"
#include "plugins/platform_plugins.h"

#include <QMutex>
#include <QPointer>

namespace engine::plugins {

namespace {

EncodableValue kindList(const std::vector<std::string>& kinds)
{
    EncodableList list;
    list.reserve(kinds.size());
    for (const auto& kind : kinds)
        list.emplace_back(kind);
    return list;
}

} // namespace

// The listener's sink: set and cleared on the platform thread, used from
// the GUI thread.
struct ConnectivityPlugin::Stream {
    QMutex mutex;
    std::shared_ptr<EventSink> sink;

    void send(const std::vector<std::string>& kinds)
    {
        std::shared_ptr<EventSink> current;
        {
            // The copy keeps the sink alive while success runs without the lock. A listener that
            // cancels in between may therefore still get this one event.
            QMutexLocker lock(&mutex);
            current = sink;
        }
        if (current)
            current->success(kindList(kinds));
    }
};

ConnectivityPlugin::ConnectivityPlugin(
    BinaryMessenger& messenger, std::shared_ptr<TaskRunner> platformRunner, ConnectivityMonitor::Options options)
    : stream_(std::make_shared<Stream>())
    , monitor_(std::make_unique<ConnectivityMonitor>(
          std::move(options), [stream = stream_](const std::vector<std::string>& kinds) { stream->send(kinds); }))
    , methods_(messenger, connectivity::kMethodChannel)
    , events_(messenger, connectivity::kEventChannel)
{
    // Taken in the constructor because current() depends on the calling thread; inside a handler
    // it would not name the GUI thread.
    auto gui = TaskRunner::current();
    // Only dereferenced on the GUI thread, where the monitor is destroyed.
    QPointer<ConnectivityMonitor> monitor = monitor_.get();

    methods_.setMethodCallHandler(
        [gui, monitor](const MethodCall& call, MethodResult result) {
            if (call.method != connectivity::kCheck) {
                result.notImplemented();
                return;
            }
            answerOn(gui, std::move(result), [monitor] {
                return monitor ? MethodResponse::success(kindList(monitor->currentKinds()))
                               : MethodResponse::notImplemented();
            });
        },
        platformRunner);

    StreamHandler handler;
    handler.onListen = [gui, monitor, stream = stream_](
                           const EncodableValue&, std::shared_ptr<EventSink> sink) -> std::optional<StreamError> {
        {
            QMutexLocker lock(&stream->mutex);
            // Set before start is posted, so the first change after start already finds the sink.
            stream->sink = sink;
        }
        // The listener gets the list now, the base its changes count from.
        gui->post([monitor, sink] {
            if (monitor)
                sink->success(kindList(monitor->start()));
        });
        return std::nullopt;
    };
    handler.onCancel = [gui, monitor, stream = stream_](const EncodableValue&) -> std::optional<StreamError> {
        {
            QMutexLocker lock(&stream->mutex);
            // Cleared before stop is posted: changes noticed until stop runs find no sink and are
            // dropped.
            stream->sink.reset();
        }
        gui->post([monitor] {
            if (monitor)
                monitor->stop();
        });
        return std::nullopt;
    };
    events_.setStreamHandler(std::move(handler), std::move(platformRunner));
}

ConnectivityPlugin::~ConnectivityPlugin() = default;

void RegisterConnectivityPlugin(PluginRegistrar& registrar)
{
    // Default options read the machine's real interfaces and try system notifications before
    // polling.
    RegisterConnectivityPlugin(registrar, ConnectivityMonitor::Options {});
}

void RegisterConnectivityPlugin(PluginRegistrar& registrar, ConnectivityMonitor::Options options)
{
    registrar.addPlugin(
        std::make_unique<ConnectivityPlugin>(registrar.messenger(), registrar.platformRunner(), std::move(options)));
}

} // namespace engine::plugins
