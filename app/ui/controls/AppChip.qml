import QtQuick
import Quorval.Core

// A pill-shaped chip in the theme's chip style.
Rectangle {
    id: chip
    property string text: ""
    property bool selected: false
    signal clicked()

    implicitWidth: label.implicitWidth + 24
    implicitHeight: 32
    radius: Math.min(Theme.chip.radius, height / 2)
    color: selected ? Theme.chip.selectedBackground : Theme.chip.background
    border.width: Theme.chip.borderWidth
    border.color: Theme.chip.borderColor

    Text {
        id: label
        anchors.centerIn: parent
        text: chip.text
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: Theme.chip.labelWeight
        color: Theme.chip.labelColor
    }

    MouseArea {
        anchors.fill: parent
        onClicked: chip.clicked()
    }
}
