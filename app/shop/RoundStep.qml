import QtQuick
import Quorval.Core
import Quorval.Ui

// A round minus or plus button of 44; dimmed and inert when disabled.
Rectangle {
    id: step

    property int codePoint: 0
    property color tint: Theme.colors.primary
    signal activated()

    implicitWidth: 44
    implicitHeight: 44
    radius: 22
    color: Qt.rgba(tint.r, tint.g, tint.b, enabled ? 0.12 : 0.05)
    opacity: enabled ? 1 : 0.4

    AppIcon { anchors.centerIn: parent; codePoint: step.codePoint; size: 16; color: step.tint }
    MouseArea {
        anchors.fill: parent
        enabled: step.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: step.activated()
    }
}
