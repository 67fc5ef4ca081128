/*
 * Gives QML the visual-state rules as methods on one process-wide object. Each call that takes a
 * state name turns it back into the enum and passes it to the free functions, so views hold plain
 * strings. The one thing that can change is the picture root, a static shared by the whole
 * process.
 */
#include "connection/visuals/connection_visuals.h"

#include "connection/visuals/connection_visual_state.h"

#include <QQmlEngine>

#include <limits>

namespace quorval {

namespace {

QUrl& assetRootSlot()
{
    static QUrl root(QStringLiteral("qrc:/"));
    return root;
}

// An unknown or empty name is treated as disconnected, so a view gets a usable answer instead of
// an error.
QuorvalConnectionVisualState stateNamed(const QString& name)
{
    return visualStateFromName(name).value_or(QuorvalConnectionVisualState::disconnected);
}

double unboundedIfNegative(double size)
{
    return size < 0 ? std::numeric_limits<double>::infinity() : size;
}

} // namespace

ConnectionVisuals& ConnectionVisuals::instance()
{
    static ConnectionVisuals* visuals = new ConnectionVisuals();
    return *visuals;
}

ConnectionVisuals* ConnectionVisuals::create(QQmlEngine*, QJSEngine*)
{
    // The engine would otherwise take ownership and delete an object that C++ callers still reach
    // through instance().
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

QString ConnectionVisuals::stateFor(const QString& status, bool busy) const
{
    return visualStateName(visualStateFor(status, busy));
}

QString ConnectionVisuals::stateText(const QString& state) const
{
    return visualStateText(stateNamed(state));
}

QUrl ConnectionVisuals::poseSource(const QString& state) const
{
    // The root needs a trailing slash: URL resolution replaces whatever follows the last one. With
    // qrc:/ the connected picture is qrc:/assets/quorval/pose_connected.png.
    return assetRootSlot().resolved(QUrl(poseAsset(stateNamed(state))));
}

int ConnectionVisuals::decodeWidth(const QString& state, double width, double height, double devicePixelRatio) const
{
    return poseDecodeWidth(stateNamed(state), width, height, devicePixelRatio).value_or(0);
}

QColor ConnectionVisuals::accent(const QString& state) const
{
    return visualStateAccent(stateNamed(state));
}

bool ConnectionVisuals::pulses(const QString& state) const
{
    return visualStatePulses(stateNamed(state));
}

double ConnectionVisuals::buttonSide(double width, double height, double windowWidth) const
{
    return connectButtonSide(unboundedIfNegative(width), unboundedIfNegative(height), windowWidth);
}

void ConnectionVisuals::setAssetRoot(const QUrl& root)
{
    assetRootSlot() = root;
}

QUrl ConnectionVisuals::assetRoot()
{
    return assetRootSlot();
}

} // namespace quorval
