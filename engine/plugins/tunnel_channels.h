#pragma once

// What both sides need to know of the host's two tunnel channels, as
// platform_plugins.h is for the platform plug-ins: the channel names, the
// core channel's methods with their argument keys and error codes, the
// status events and the tunnel's statuses. The host answers them in
// host/tunnel_channel_plugin.cpp; the app's one client is VmxChannel.
//
// A failed call answers an error envelope with one of the codes below and a
// message for the log; a method the host does not know answers "not
// implemented".

#include "plugins/platform_plugins.h"

// Qt's moc data makes the enum known to QML; the host's Windows layer is
// also compiled without Qt, and needs the names only.
#ifdef QT_CORE_LIB
#include <QtCore/qobjectdefs.h>
#endif

#include <optional>
#include <string_view>

namespace engine::tunnel {

#ifdef QT_CORE_LIB
Q_NAMESPACE
#endif

// The method channel and the event channel.
inline constexpr const char* kCoreChannel = "com.brenmoor.quorval/core";
inline constexpr const char* kStatusChannel = "com.brenmoor.quorval/status";

// The core channel's methods; none takes arguments unless said.
// Answers a boolean: whether the host runs with administrator rights.
inline constexpr const char* kCheckVmxPermission = "checkVmxPermission";
// Answers a boolean: whether User Account Control is on.
inline constexpr const char* kIsUACEnabled = "isUACEnabled";
// Asks for the rights (an elevated copy of the host where the platform has
// one); answers a boolean.
inline constexpr const char* kRequestVmxPermission = "requestVmxPermission";
// Map {kConfig: the configuration's JSON text}; answers true once the core
// has started, after the status events the start caused.
inline constexpr const char* kStartVmx = "startVmx";
inline constexpr const char* kConfig = "config";
// Answers true once the tunnel is stopped, at once when nothing runs.
inline constexpr const char* kStopVmx = "stopVmx";
// Answers the status text (tunnelStatusText).
inline constexpr const char* kGetVmxStatus = "getVmxStatus";
// Answers the path of the debug log file.
inline constexpr const char* kGetLogFilePath = "getLogFilePath";
// Answers the folder of the rule-set files, or null when there is none.
inline constexpr const char* kGetRuleSetDir = "getRuleSetDir";
// Map {kGroupTag: a selector group's tag, kOutboundTag: the outbound to pick
// in it}; answers a boolean.
inline constexpr const char* kSelectOutbound = "selectOutbound";
inline constexpr const char* kGroupTag = "groupTag";
inline constexpr const char* kOutboundTag = "outboundTag";

// The errors of kStartVmx and kStopVmx.
inline constexpr const char* kInvalidArgs = plugins::kInvalidArgs;
inline constexpr const char* kInvalidConfig = "INVALID_CONFIG";
inline constexpr const char* kNoService = "NO_SERVICE";
inline constexpr const char* kAlreadyRunning = "ALREADY_RUNNING";
inline constexpr const char* kStartFailed = "START_FAILED";
inline constexpr const char* kStopFailed = "STOP_FAILED";

// The status channel's events, one when a listener attaches and one at
// every change: map {kEventType: kStatusEvent, kEventData: status text}.
inline constexpr const char* kEventType = "type";
inline constexpr const char* kEventData = "data";
inline constexpr const char* kStatusEvent = "status";

// The tunnel's status. The host reports the first four; Invalid only the app
// sets, after a failed start or a failure of the channel. Both sides begin
// at Stopped.
enum class TunnelStatus { Stopped, Starting, Started, Stopping, Invalid };
#ifdef QT_CORE_LIB
Q_ENUM_NS(TunnelStatus)
#endif

// The text form, as the status travels and as the app keeps it.
constexpr std::string_view statusText(TunnelStatus status)
{
    switch (status) {
    case TunnelStatus::Stopped:
        return "STOPPED";
    case TunnelStatus::Starting:
        return "STARTING";
    case TunnelStatus::Started:
        return "STARTED";
    case TunnelStatus::Stopping:
        return "STOPPING";
    case TunnelStatus::Invalid:
        break;
    }
    return "INVALID";
}

// The status of a text form; none for any other text.
constexpr std::optional<TunnelStatus> statusFromText(std::string_view text)
{
    for (TunnelStatus status : {TunnelStatus::Stopped, TunnelStatus::Starting, TunnelStatus::Started,
             TunnelStatus::Stopping, TunnelStatus::Invalid}) {
        if (statusText(status) == text)
            return status;
    }
    return std::nullopt;
}

} // namespace engine::tunnel
