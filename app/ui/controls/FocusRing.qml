import QtQuick
import Quorval.Core

// The ring a control shows while the keyboard is on it, drawn just outside
// the control's edge so that it reads on any fill and in either theme. A
// Qt Quick control shows it for a focus that came by the keyboard
// (`visualFocus`); any other item for its active focus, which only the
// keyboard gives it.
Rectangle {
    id: ring
    objectName: "focus-ring"

    // The control whose focus it shows; its parent, which it rings, unless
    // told.
    property Item target: parent
    // The control's own corner radius; the ring follows it at its distance.
    property real corner: 0
    readonly property bool shown: target !== null
        && (target.visualFocus !== undefined ? target.visualFocus : target.activeFocus)
    readonly property real gap: 2

    anchors.fill: parent
    anchors.margins: -(gap + border.width)
    radius: corner > 0 ? corner + gap + border.width : 0
    visible: shown
    color: "transparent"
    border.width: 2
    border.color: Theme.colors.primary
    // Drawn above the control's own content.
    z: 1000
}
