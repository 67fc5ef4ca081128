import QtQuick
import Quorval.Core
import Quorval.Ui

// One of the registration's two sign-up mode tiles: filled in the primary
// colour while it is the current mode, outlined otherwise.
Rectangle {
    id: tile

    property bool current: false
    property int icon: 0
    property string label: ""

    // A tap or Space on the tile. Return does not choose: a radio tile
    // takes Space, and Return on a form means "send it".
    signal chosen()

    readonly property var metrics: Responsive.metrics

    height: metrics.scale(52)
    radius: metrics.radius(12)
    color: current ? Theme.colors.primary : Theme.colors.surface
    border.width: current ? 0 : 1
    border.color: Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.3)
    activeFocusOnTab: true
    Accessible.role: Accessible.RadioButton
    Accessible.name: label
    Accessible.checked: current
    Accessible.onPressAction: chosen()
    Keys.onSpacePressed: chosen()

    Row {
        anchors.centerIn: parent
        spacing: tile.metrics.scale(8)
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            codePoint: tile.icon
            size: tile.metrics.iconSize(16)
            color: tile.current ? "white" : Theme.colors.primary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: tile.label
            textFormat: Text.PlainText
            font.pixelSize: tile.metrics.fontSize(15)
            font.weight: Font.DemiBold
            color: tile.current ? "white" : Theme.colors.primary
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.chosen()
    }

    FocusRing { corner: tile.radius }
}
