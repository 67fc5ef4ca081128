/*
 * Turns the platform's connectivity stream into Qt signals and answers single checks over a method
 * channel. An event passes from the listener through kindsOf, which refuses anything but a list of
 * texts, to onEvent, which drops repeats before it emits. With no messenger neither channel is
 * made, so no events arrive and a check answers none.
 */
#include "connectivity_service.h"

#include "channels/event_channel.h"
#include "channels/method_channel.h"
#include "plugins/platform_plugins.h"
#include "shell/app_messenger.h"
#include "shell/shell_logging.h"

#include <QPointer>

namespace quorval {

namespace {

namespace connectivity = engine::plugins::connectivity;

// Holding the pointer in a slot, not the object in a static, lets a test drop the instance and
// have the next instance() call make a new one.
std::unique_ptr<ConnectivityService>& instanceSlot()
{
    static std::unique_ptr<ConnectivityService> slot;
    return slot;
}

// A list of texts, or none when the value is anything else.
std::optional<QStringList> kindsOf(const engine::EncodableValue& value)
{
    const auto* list = value.getIf<engine::EncodableList>();
    if (!list)
        return std::nullopt;
    QStringList kinds;
    kinds.reserve(static_cast<qsizetype>(list->size()));
    for (const auto& entry : *list) {
        const auto* text = entry.getIf<std::string>();
        // One entry of another type rejects the whole list: a text followed by a number gives
        // none, not a list of one. An empty list is still a valid, empty answer.
        if (!text)
            return std::nullopt;
        kinds.append(QString::fromStdString(*text));
    }
    return kinds;
}

} // namespace

ConnectivityService::ConnectivityService(engine::BinaryMessenger* messenger)
{
    if (!messenger)
        return;
    methods_ = std::make_unique<engine::MethodChannel>(*messenger, connectivity::kMethodChannel);
    events_ = std::make_unique<engine::EventChannel>(*messenger, connectivity::kEventChannel);
    // The listener is handed to the channel, so it holds a guarded pointer and does nothing once
    // the service has gone.
    QPointer<ConnectivityService> self(this);
    engine::StreamListener listener;
    listener.onEvent = [self](const engine::EncodableValue& event) {
        if (!self)
            return;
        if (const auto kinds = kindsOf(event))
            self->onEvent(*kinds);
        else
            qCDebug(lcShellConnectivity) << "Connectivity event is not a list of kinds";
    };
    listener.onError = [self](const engine::StreamError& error) {
        if (self)
            self->onError(error);
    };
    events_->listen({}, std::move(listener));
}

ConnectivityService::~ConnectivityService() = default;

ConnectivityService& ConnectivityService::instance()
{
    auto& slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<ConnectivityService>(appMessenger());
    return *slot;
}

ConnectivityService* ConnectivityService::existingInstance()
{
    return instanceSlot().get();
}

void ConnectivityService::resetInstanceForTesting()
{
    instanceSlot().reset();
}

void ConnectivityService::detachFromMessenger()
{
    events_.reset();
    methods_.reset();
}

QCoro::Task<std::optional<QStringList>> ConnectivityService::checkConnectivity()
{
    if (!methods_)
        co_return std::nullopt;
    auto call = methods_->call(connectivity::kCheck);
    const engine::MethodResponse response = co_await std::move(call);
    if (!response.isSuccess())
        co_return std::nullopt;
    co_return kindsOf(response.value);
}

// An empty list counts as offline, as does one with nothing but kNone; kNone beside another kind
// counts as online.
bool ConnectivityService::isOnline(const QStringList& kinds)
{
    for (const QString& kind : kinds) {
        if (kind != QLatin1String(connectivity::kNone))
            return true;
    }
    return false;
}

void ConnectivityService::onEvent(const QStringList& kinds)
{
    // The first event always passes, even if it equals the initial current_. The comparison
    // includes order, so the same kinds in another order are reported again.
    if (seen_ && kinds == current_)
        return;
    seen_ = true;
    // Stored before the signal, so a slot that reads the service sees the new kinds.
    current_ = kinds;
    Q_EMIT connectivityChanged(kinds);
}

void ConnectivityService::onError(const engine::StreamError& error)
{
    qCDebug(lcShellConnectivity) << "Connectivity stream error" << error.code.c_str();
    Q_EMIT connectivityError(
        QString::fromStdString(error.code), error.message ? QString::fromStdString(*error.message) : QString());
}

} // namespace quorval
