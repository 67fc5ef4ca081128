import QtQuick
import Quorval.Core
import Quorval.Ui

// A ticket status: its icon and label in the status colour on a tint of it.
Rectangle {
    id: chip

    property string label: ""
    property color tone: "#9E9E9E"
    property int icon: 0

    readonly property var metrics: Responsive.metrics

    implicitWidth: row.implicitWidth + 2 * metrics.scale(8)
    implicitHeight: row.implicitHeight + 2 * metrics.scale(4)
    radius: metrics.radius(8)
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.1)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: chip.metrics.scale(4)

        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            codePoint: chip.icon
            size: chip.metrics.iconSize(12)
            color: chip.tone
        }

        Text {
            objectName: "ticket-status-label"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            textFormat: Text.PlainText
            font.pixelSize: chip.metrics.fontSize(11)
            font.weight: Font.DemiBold
            color: chip.tone
        }
    }
}
