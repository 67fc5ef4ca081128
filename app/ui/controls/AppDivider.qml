import QtQuick
import Quorval.Core

// A horizontal divider in the theme's divider style.
Item {
    implicitHeight: Theme.divider.space
    implicitWidth: 100

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: Theme.divider.thickness
        color: Theme.divider.color
    }
}
