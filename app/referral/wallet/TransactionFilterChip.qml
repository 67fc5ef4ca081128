import QtQuick
import Quorval.Core

// One filter chip of the wallet: rounded ends, the selected one outlined
// and tinted in its own colours.
Rectangle {
    id: chip

    property string label
    property bool selected: false
    property color selectedColor: "#075A4C"
    property color selectedBackground: "#293BBFB2"
    signal tapped()

    readonly property var metrics: Responsive.metrics
    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    implicitWidth: caption.implicitWidth + 2 * metrics.scale(16)
    implicitHeight: caption.implicitHeight + 2 * metrics.scale(8)
    radius: 20
    color: selected ? selectedBackground : Theme.colors.surface
    border.width: selected ? 1.5 : 1
    border.color: selected ? selectedColor : withAlpha(Theme.colors.outline, 0.2)
    Behavior on color { ColorAnimation { duration: 200 } }
    Behavior on border.color { ColorAnimation { duration: 200 } }

    Accessible.role: Accessible.Button
    Accessible.name: label

    Text {
        id: caption
        anchors.centerIn: parent
        text: chip.label
        textFormat: Text.PlainText
        font.pixelSize: chip.metrics.fontSize(14)
        font.weight: chip.selected ? Font.DemiBold : Font.Normal
        color: chip.selected ? (Theme.dark ? "#3BBFB2" : chip.selectedColor) : Theme.colors.onSurface
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.tapped()
    }
}
