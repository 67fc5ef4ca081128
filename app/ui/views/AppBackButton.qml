import QtQuick
import Quorval.Core
import Quorval.Ui

// The back button at the top of the secondary pages: a translucent
// rounded tile with a soft shadow and a left arrow. A tap asks for a light
// haptic cue first, then runs `pressed`.
Item {
    id: button
    objectName: "app-back-button"

    signal pressed()
    // The haptic request before `pressed`; a desktop has nothing to shake.
    signal feedbackRequested()

    readonly property var metrics: Responsive.metrics
    readonly property real inset: metrics.padding(12).left
    readonly property real corner: metrics.radius(12)

    implicitWidth: tile.width
    implicitHeight: tile.height

    Accessible.role: Accessible.Button
    Accessible.onPressAction: tap()
    Keys.onReturnPressed: tap()
    Keys.onEnterPressed: tap()
    Keys.onSpacePressed: tap()

    function tap() {
        feedbackRequested()
        pressed()
    }

    BoxShadow {
        anchors.centerIn: tile
        boxWidth: tile.width
        boxHeight: tile.height
        radius: button.corner
        color: Qt.rgba(0, 0, 0, 0.1)
        offsetY: button.metrics.scale(2)
        blurRadius: button.metrics.scale(8)
    }

    Rectangle {
        id: tile
        width: arrow.width + 2 * button.inset
        height: arrow.height + 2 * button.inset
        radius: button.corner
        color: Qt.rgba(Theme.colors.surface.r, Theme.colors.surface.g, Theme.colors.surface.b, 0.8)

        // The ink of a press, clipped to the corners.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.colors.onSurface
            opacity: touch.pressed ? 0.1 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }

        AppIcon {
            id: arrow
            anchors.centerIn: parent
            // Back points to the start: right in a right-to-left language.
            codePoint: LayoutMirroring.enabled ? 0xF061 : 0xF060
            size: button.metrics.iconSize(15)
            color: Theme.colors.onSurface
        }

        MouseArea {
            id: touch
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: button.tap()
        }

        FocusRing {
            target: button
            corner: button.corner
        }
    }
}
