/*
 * Turns the tunnel's status text and a busy flag into one of four visual states, and answers from
 * that state how the connect button looks. Name, decode cap and accent come from one constant
 * table; the picture path and the prefixed text are built from the name. The functions keep no
 * state between calls, so their order does not matter.
 */
#include "connection/visuals/connection_visual_state.h"

#include "core/tunnel_status.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quorval {

namespace {

constexpr double kLargestButton = 350;

struct StateInfo {
    QuorvalConnectionVisualState state;
    const char* name;
    int decodeCap;
    QRgb accent;
};

// infoOf indexes this table by the enum's value, so the rows must follow the enum's declared
// order. A row out of place would give a state another one's name, cap and accent.
constexpr std::array<StateInfo, 4> kStates {{
    {QuorvalConnectionVisualState::disconnected, "disconnected", 1254, 0xFF07527A},
    {QuorvalConnectionVisualState::connecting, "connecting", 1448, 0xFF008CA8},
    {QuorvalConnectionVisualState::connected, "connected", 1536, 0xFF008CA8},
    {QuorvalConnectionVisualState::disconnecting, "disconnecting", 1254, 0xFF07527A},
}};

const StateInfo& infoOf(QuorvalConnectionVisualState state)
{
    return kStates[static_cast<std::size_t>(state)];
}

} // namespace

QuorvalConnectionVisualState visualStateFor(const QString& status, bool busy)
{
    // Text without a known status is read as Stopped, so it shows disconnected, or connecting
    // while busy.
    switch (tunnelStatusOf(status.toUpper()).value_or(TunnelStatus::Stopped)) {
    case TunnelStatus::Starting:
        return QuorvalConnectionVisualState::connecting;
    case TunnelStatus::Stopping:
        return QuorvalConnectionVisualState::disconnecting;
    case TunnelStatus::Started:
        return busy ? QuorvalConnectionVisualState::disconnecting : QuorvalConnectionVisualState::connected;
    case TunnelStatus::Stopped:
    case TunnelStatus::Invalid:
        break;
    }
    return busy ? QuorvalConnectionVisualState::connecting : QuorvalConnectionVisualState::disconnected;
}

QString visualStateName(QuorvalConnectionVisualState state)
{
    return QString::fromLatin1(infoOf(state).name);
}

QString visualStateText(QuorvalConnectionVisualState state)
{
    return QStringLiteral("QuorvalConnectionVisualState.") + visualStateName(state);
}

std::optional<QuorvalConnectionVisualState> visualStateFromName(const QString& name)
{
    for (const StateInfo& info : kStates) {
        if (name == QLatin1String(info.name))
            return info.state;
    }
    return std::nullopt;
}

QString poseAsset(QuorvalConnectionVisualState state)
{
    return QStringLiteral("assets/quorval/pose_") + visualStateName(state) + QStringLiteral(".png");
}

int poseDecodeCap(QuorvalConnectionVisualState state)
{
    return infoOf(state).decodeCap;
}

std::optional<int> poseDecodeWidth(
    QuorvalConnectionVisualState state, double width, double height, double devicePixelRatio)
{
    // A 300 x 200 area at a ratio of 1.5 needs 450 device pixels and decodes at 512. At a ratio of
    // 5 it needs 1500, which steps up to 1536, and the disconnected cap then gives 1254.
    const double larger = std::max(width, height);
    if (!std::isfinite(larger) || !(larger > 0) || !std::isfinite(devicePixelRatio) || !(devicePixelRatio > 0))
        return std::nullopt;
    const double pixels = std::ceil(larger * devicePixelRatio);
    const double stepped = std::ceil(pixels / 128.0) * 128.0;
    // The cap is applied before the cast, so a huge area cannot overflow the int.
    return static_cast<int>(std::min(stepped, static_cast<double>(poseDecodeCap(state))));
}

QColor visualStateAccent(QuorvalConnectionVisualState state)
{
    return QColor::fromRgba(infoOf(state).accent);
}

bool visualStatePulses(QuorvalConnectionVisualState state)
{
    return state == QuorvalConnectionVisualState::connecting || state == QuorvalConnectionVisualState::disconnecting;
}

double connectButtonSide(double width, double height, double windowWidth)
{
    const double available = std::isfinite(width) ? width : windowWidth;
    const double limit = std::isfinite(height) ? height : kLargestButton;
    // A negative space gives a side of 0 rather than a negative one.
    return std::max(0.0, std::min({available, limit, kLargestButton}));
}

} // namespace quorval
