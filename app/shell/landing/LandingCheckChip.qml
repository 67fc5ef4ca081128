import QtQuick
import Quorval

// One boot check: its icon in a circle, green once done. The label is not
// drawn; assistive technologies read it with "ready" or "waiting".
Rectangle {
    id: chip

    property var check
    property bool done: false
    property string label: ""
    property real side: 42
    readonly property color green: "#35D06F"

    width: side
    height: side
    radius: side / 2
    color: Qt.rgba(green.r, green.g, green.b, done ? 0.13 : 0)
    border.width: 1
    border.color: done ? Qt.rgba(green.r, green.g, green.b, 0.48) : Qt.rgba(1, 1, 1, 0.36)

    Accessible.role: Accessible.Indicator
    Accessible.name: label
    Accessible.description: done ? "ready" : "waiting"

    Behavior on color { ColorAnimation { duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
    Behavior on border.color { ColorAnimation { duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }

    AppIcon {
        objectName: "landing-check-" + (chip.check ? chip.check.id : "")
        anchors.centerIn: parent
        codePoint: chip.check ? chip.check.codePoint : 0
        regular: chip.check ? chip.check.regular : false
        ringed: chip.check ? chip.check.ringed : false
        size: chip.Responsive.metrics.iconSize(21)
        color: chip.done ? chip.green : Qt.rgba(1, 1, 1, 0.42)
        Behavior on color { ColorAnimation { duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
    }
}
