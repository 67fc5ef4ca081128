#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace quorval {

// What the connect button and its pose show, derived from the tunnel
// status; the declared order is the index the pictures are chosen by.
enum class QuorvalConnectionVisualState { disconnected, connecting, connected, disconnecting };

// The status is upper-cased first; busy turns a resting state into the
// change it is making.
QuorvalConnectionVisualState visualStateFor(const QString& status, bool busy);

// "connected" and so on.
QString visualStateName(QuorvalConnectionVisualState state);
// "QuorvalConnectionVisualState.connected" and so on.
QString visualStateText(QuorvalConnectionVisualState state);
std::optional<QuorvalConnectionVisualState> visualStateFromName(const QString& name);

// "assets/quorval/pose_connected.png" and so on.
QString poseAsset(QuorvalConnectionVisualState state);
// The widest decode each picture needs.
int poseDecodeCap(QuorvalConnectionVisualState state);
// The width to decode a pose at for a pose area of width x height logical
// pixels: the larger side in device pixels, rounded up to a multiple of 128
// and capped. None when the area has no usable size.
std::optional<int> poseDecodeWidth(
    QuorvalConnectionVisualState state, double width, double height, double devicePixelRatio);

// The accent of the label pill's border and of the fallback icon.
QColor visualStateAccent(QuorvalConnectionVisualState state);
// The face pulses only while the tunnel changes state.
bool visualStatePulses(QuorvalConnectionVisualState state);

// The connect button's side in a space of width x height; an unbounded
// width (infinite) falls back to the window width, an unbounded height to
// the largest side.
double connectButtonSide(double width, double height, double windowWidth);

} // namespace quorval
