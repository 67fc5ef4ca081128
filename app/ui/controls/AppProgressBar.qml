import QtQuick
import QtQuick.Controls.Basic as Basic
import Quorval.Core

// A linear progress bar in the theme's progress colours.
Basic.ProgressBar {
    id: control

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 4
        radius: 2
        color: Theme.progress.trackColor
    }

    contentItem: Item {
        implicitHeight: 4

        Rectangle {
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: Theme.progress.color
        }
    }
}
