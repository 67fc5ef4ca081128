import QtQuick
import QtQuick.Controls.Basic as Basic
import Quorval.Core

// A switch in the theme's switch colours.
Basic.Switch {
    id: control

    indicator: Rectangle {
        implicitWidth: 52
        implicitHeight: 32
        x: control.leftPadding
        y: parent.height / 2 - height / 2
        radius: height / 2
        color: control.checked ? Theme.switches.trackOn : Theme.switches.trackOff

        Rectangle {
            width: control.checked ? 24 : 16
            height: width
            radius: width / 2
            anchors.verticalCenter: parent.verticalCenter
            x: control.checked ? parent.width - width - 4 : 8
            color: control.checked ? Theme.switches.thumbOn : Theme.switches.thumbOff
            border.width: control.checked ? 0 : 1
            border.color: Theme.colors.outline

            Behavior on x {
                NumberAnimation { duration: 120 }
            }
        }
    }

    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        textFormat: Text.PlainText
        font.pixelSize: 15
        color: Theme.colors.onSurface
        verticalAlignment: Text.AlignVCenter
    }
}
