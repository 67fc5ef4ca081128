/*
 * Carries calls to the host's tunnel over a method channel and brings its status events back over
 * an event channel. Each public call goes through invoke, and its response is reduced to a bool or
 * an optional text, so a failed response reaches callers as a plain value. The status subscription
 * starts in the constructor and is renewed after host errors, up to a limit. Closing silences the
 * status signal but leaves calls working, while detaching drops both channels.
 */
#include "connection/vmx_channel.h"

#include "core/app_messenger.h"
#include "core/config_text.h"
#include "core/tunnel_status.h"

#include <QByteArray>
#include <QTimer>

#include <string_view>

namespace quorval {

using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodResponse;

namespace tunnel = engine::tunnel;

namespace {

std::unique_ptr<VmxChannel>& instanceSlot()
{
    static std::unique_ptr<VmxChannel> slot;
    return slot;
}

// A failed call, an answer of another type and a plain false all come out as false, so callers
// cannot tell a refusal from an error.
bool boolAnswer(const MethodResponse& response)
{
    if (!response.isSuccess())
        return false;
    const bool* value = response.value.getIf<bool>();
    return value && *value;
}

// None means a failed call or an answer that is not text; an empty string from the host is still a
// value.
std::optional<QString> textAnswer(const MethodResponse& response)
{
    if (!response.isSuccess())
        return std::nullopt;
    const std::string* text = response.value.getIf<std::string>();
    if (!text)
        return std::nullopt;
    return QString::fromStdString(*text);
}

// Errors the engine makes itself (lower-case codes; the host's are upper
// case) are not the host's error envelopes, and a missing stream handler
// will not come back by asking again.
bool isPlatformError(const engine::StreamError& error)
{
    return error.code != "malformed_event" && error.code != "not_implemented";
}

} // namespace

// Without a messenger both channels stay null, and the other methods test for that before using
// them.
VmxChannel::VmxChannel(engine::BinaryMessenger* messenger, std::chrono::milliseconds resubscribeDelay)
    : resubscribeDelay_(resubscribeDelay)
{
    if (messenger) {
        core_ = std::make_unique<engine::MethodChannel>(*messenger, kCoreChannel);
        status_ = std::make_unique<engine::EventChannel>(*messenger, kStatusChannel);
    }
    subscribe(0);
}

VmxChannel::~VmxChannel() = default;

VmxChannel& VmxChannel::instance()
{
    // The slot is held by reference, so after a reset the next call here makes a new client.
    // References taken before the reset are then dangling.
    auto& slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<VmxChannel>(appMessenger());
    return *slot;
}

VmxChannel* VmxChannel::existingInstance()
{
    return instanceSlot().get();
}

void VmxChannel::resetInstanceForTesting()
{
    instanceSlot().reset();
}

void VmxChannel::detachFromMessenger()
{
    // Null channels are the detached state: invoke then answers not implemented, and a
    // resubscription still waiting on its timer finds no status channel and returns.
    status_.reset();
    core_.reset();
}

QCoro::Task<MethodResponse> VmxChannel::invoke(std::string method, EncodableValue arguments)
{
    if (!core_)
        co_return MethodResponse::notImplemented();
    // No member is read after this call is made, so resuming does not depend on core_ still being
    // set.
    auto call = core_->call(std::move(method), std::move(arguments));
    MethodResponse response = co_await std::move(call);
    co_return response;
}

QCoro::Task<QString> VmxChannel::getVmxStatus()
{
    auto call = invoke(tunnel::kGetVmxStatus);
    const MethodResponse response = co_await std::move(call);
    // A failed call reads as a stopped tunnel, so callers cannot take this text as proof that the
    // host answered.
    co_return textAnswer(response).value_or(tunnelStatusText(TunnelStatus::Stopped));
}

QCoro::Task<bool> VmxChannel::checkVmxPermission()
{
    auto call = invoke(tunnel::kCheckVmxPermission);
    const MethodResponse response = co_await std::move(call);
    co_return boolAnswer(response);
}

QCoro::Task<bool> VmxChannel::requestVmxPermission()
{
    auto call = invoke(tunnel::kRequestVmxPermission);
    const MethodResponse response = co_await std::move(call);
    co_return boolAnswer(response);
}

QCoro::Task<bool> VmxChannel::isUACEnabled()
{
    auto call = invoke(tunnel::kIsUACEnabled);
    const MethodResponse response = co_await std::move(call);
    if (!response.isSuccess())
        co_return true;
    // Only an explicit false from the host yields false; an answer of another type counts as true,
    // unlike in boolAnswer.
    const bool* value = response.value.getIf<bool>();
    co_return value ? *value : true;
}

std::optional<std::string> VmxChannel::decodeConfig(const QString& encodedConfig)
{
    // The same reading as the configuration build's: a text the build could
    // not complete must not reach the core either.
    for (QChar c : encodedConfig) {
        // Beyond ASCII a character would fold into a byte that may pass.
        if (c.unicode() > 0x7f)
            return std::nullopt;
    }
    const QByteArray ascii = encodedConfig.toLatin1();
    // For example, e30= decodes to the two bytes {}. The bytes are checked as UTF-8 afterwards
    // because base64 can carry arbitrary ones.
    std::optional<std::string> bytes = decodeBase64Strict(std::string_view(ascii.constData(), ascii.size()));
    if (!bytes || !isWellFormedUtf8(*bytes))
        return std::nullopt;
    return bytes;
}

QCoro::Task<bool> VmxChannel::startVmx(QString encodedConfig)
{
    // The configuration carries the user's credentials for the tunnel: it
    // is never logged, not even on failure.
    const std::optional<std::string> config = decodeConfig(encodedConfig);
    if (!config)
        co_return false;
    auto call = invoke(tunnel::kStartVmx, EncodableMap {{tunnel::kConfig, EncodableValue(*config)}});
    const MethodResponse response = co_await std::move(call);
    co_return boolAnswer(response);
}

QCoro::Task<bool> VmxChannel::stopVmx()
{
    auto call = invoke(tunnel::kStopVmx);
    const MethodResponse response = co_await std::move(call);
    co_return boolAnswer(response);
}

QCoro::Task<bool> VmxChannel::selectOutbound(QString groupTag, QString outboundTag)
{
    auto call = invoke(tunnel::kSelectOutbound,
        EncodableMap {{tunnel::kGroupTag, EncodableValue(groupTag.toStdString())},
            {tunnel::kOutboundTag, EncodableValue(outboundTag.toStdString())}});
    const MethodResponse response = co_await std::move(call);
    co_return boolAnswer(response);
}

QCoro::Task<std::optional<QString>> VmxChannel::getRuleSetDir()
{
    auto call = invoke(tunnel::kGetRuleSetDir);
    const MethodResponse response = co_await std::move(call);
    co_return textAnswer(response);
}

QCoro::Task<std::optional<QString>> VmxChannel::getLogFilePath()
{
    auto call = invoke(tunnel::kGetLogFilePath);
    const MethodResponse response = co_await std::move(call);
    co_return textAnswer(response);
}

QCoro::Task<std::optional<QString>> VmxChannel::cachedRuleSetDir()
{
    // Held apart from this object: the answer may arrive after it is gone.
    std::shared_ptr<RuleSetDir> remembered = ruleSetDir_;
    if (remembered->answered) {
        // A copy: QCoro moves from an lvalue handed to co_return, which would
        // empty the cached answer for every later caller.
        std::optional<QString> cached = remembered->path;
        co_return cached;
    }
    // Calls made before the first answer arrives each ask the host, and the last answer to arrive
    // is the one kept.
    auto ask = getRuleSetDir();
    std::optional<QString> path = co_await std::move(ask);
    // Set whatever came back: a none from a failed call is remembered too, and the host is not
    // asked again through this object.
    remembered->answered = true;
    remembered->path = path;
    co_return path;
}

void VmxChannel::close()
{
    if (closed_)
        return;
    // Set before the signal, so a slot that calls close() again returns at once instead of
    // emitting a second time.
    closed_ = true;
    Q_EMIT statusStreamClosed();
}

void VmxChannel::subscribe(int attempt)
{
    // Recorded even without a channel. Events that arrive do not reset the count, so the limit
    // covers the whole life of the object, not one outage.
    attempt_ = attempt;
    if (!status_)
        return;
    status_->listen({},
        {[this](const EncodableValue& event) { onStatusEvent(event); },
            [this](const engine::StreamError& error) { onStatusError(error); },
            // The end of the stream is left as it is: nothing
            // subscribes again after it.
            {}});
}

void VmxChannel::onStatusEvent(const EncodableValue& event)
{
    // Closing does not cancel the subscription, so late events are dropped here.
    if (closed_)
        return;
    const auto* map = event.getIf<EncodableMap>();
    if (!map)
        return;
    const EncodableValue* type = map->find(tunnel::kEventType);
    const EncodableValue* data = map->find(tunnel::kEventData);
    const std::string* typeText = type ? type->getIf<std::string>() : nullptr;
    const std::string* dataText = data ? data->getIf<std::string>() : nullptr;
    // Events of another type, or whose data is not text, are ignored without a signal.
    if (!typeText || *typeText != tunnel::kStatusEvent || !dataText)
        return;
    Q_EMIT statusChanged(QString::fromStdString(*dataText));
}

void VmxChannel::onStatusError(const engine::StreamError& error)
{
    // The first subscription is attempt 0. An error there leads to attempt 1, and an error on
    // attempt 10 is left alone, which makes at most eleven subscriptions.
    if (!isPlatformError(error) || attempt_ >= kMaxResubscriptions || !status_)
        return;
    status_->cancel();
    const int next = attempt_ + 1;
    // With this object as the timer's context, destroying it drops the pending resubscription.
    QTimer::singleShot(resubscribeDelay_, this, [this, next] { subscribe(next); });
}

} // namespace quorval
