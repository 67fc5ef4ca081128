import QtQuick
import QtQuick.Controls.Basic as Basic
import Quorval.Core
import Quorval.Ui

// A button of the session dialog: filled in the primary colours, or a text
// button without outline; an optional leading icon.
Basic.Button {
    id: control

    property string label
    property bool filled: false
    property int iconCodePoint: 0
    property real radius: 12
    property real labelSize: 14
    property int labelWeight: Font.Normal
    property color ink: Theme.colors.onSurface

    text: label
    font.pixelSize: labelSize
    font.weight: labelWeight
    padding: 0

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8

            AppIcon {
                visible: control.iconCodePoint > 0
                anchors.verticalCenter: parent.verticalCenter
                codePoint: control.iconCodePoint
                size: 20
                color: control.ink
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                font: control.font
                color: control.ink
                textFormat: Text.PlainText
                elide: Text.ElideRight
            }
        }
    }

    background: Rectangle {
        radius: control.radius
        color: control.filled ? Theme.colors.primary : "transparent"

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.filled ? Theme.colors.onPrimary : control.ink
            opacity: control.down ? 0.12 : control.hovered ? 0.08 : 0
        }
    }
}
