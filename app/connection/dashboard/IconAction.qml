import QtQuick
import Quorval.Core
import Quorval.Ui

// A small icon button with a tooltip.
Item {
    id: action

    property int codePoint: 0
    property bool regular: false
    property real size: 20
    property string tooltip: ""
    property color color: Theme.colors.onSurface
    signal activated()

    implicitWidth: size + 16
    implicitHeight: size + 16
    opacity: enabled ? 1 : 0.4

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: action.color
        opacity: area.pressed ? 0.16 : area.containsMouse && action.enabled ? 0.08 : 0
    }
    AppIcon {
        anchors.centerIn: parent
        codePoint: action.codePoint
        regular: action.regular
        size: action.size
        color: action.color
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: action.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: action.activated()
    }
    HoverToolTip {
        shown: area.containsMouse && action.tooltip !== ""
        text: action.tooltip
        delay: 500
    }
}
