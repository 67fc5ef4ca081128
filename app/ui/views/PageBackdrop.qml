import QtQuick
import QtQuick.Shapes
import Quorval.Core
import Quorval.Ui

// The frame of a full page: the page colour under a diagonal wash of the
// primary and secondary colours, a set of rings with a shield hanging over
// the top-right corner and a single circle at the left edge. The ornaments
// stay where they are while the content scrolls and take no pointer
// events.
Rectangle {
    id: backdrop

    default property alias content: body.data
    // The page colour; none gives the theme's page background.
    property var backgroundColor: undefined

    readonly property color background: backgroundColor !== undefined && backgroundColor !== null
                                        ? backgroundColor : Theme.scaffoldBackground
    readonly property bool dark: Theme.dark
    readonly property var metrics: Responsive.metrics

    function tinted(c, alpha) {
        return Qt.tint(background, Qt.rgba(c.r, c.g, c.b, alpha))
    }

    function faded(c, alpha) {
        return Qt.rgba(c.r, c.g, c.b, alpha)
    }

    color: background
    clip: true

    Shape {
        objectName: "page-backdrop-wash"
        anchors.fill: parent

        ShapePath {
            strokeColor: "transparent"
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: backdrop.width
                y2: backdrop.height
                GradientStop { position: 0.0; color: backdrop.tinted(Theme.colors.primary, backdrop.dark ? 0.11 : 0.065) }
                GradientStop { position: 0.52; color: backdrop.background }
                GradientStop { position: 1.0; color: backdrop.tinted(Theme.colors.secondary, backdrop.dark ? 0.06 : 0.045) }
            }
            startX: 0
            startY: 0
            PathLine { x: backdrop.width; y: 0 }
            PathLine { x: backdrop.width; y: backdrop.height }
            PathLine { x: 0; y: backdrop.height }
            PathLine { x: 0; y: 0 }
        }
    }

    // Physical positions: the ornaments do not follow the writing
    // direction.
    Item {
        id: rings
        objectName: "page-backdrop-rings"
        readonly property real box: backdrop.metrics.scale(260)
        x: backdrop.width - width + backdrop.metrics.scale(68)
        y: backdrop.metrics.scale(-78)
        width: box
        height: box
        opacity: backdrop.dark ? 0.16 : 0.13
        enabled: false

        Repeater {
            model: [248, 176, 104]

            Rectangle {
                required property real modelData
                anchors.centerIn: parent
                width: backdrop.metrics.scale(modelData)
                height: width
                radius: width / 2
                color: "transparent"
                border.width: backdrop.metrics.scale(1.2)
                border.color: Theme.colors.primary
            }
        }

        ShieldOutline {
            anchors.centerIn: parent
            size: backdrop.metrics.iconSize(42)
            color: Theme.colors.primary
        }
    }

    Rectangle {
        objectName: "page-backdrop-circle"
        x: backdrop.metrics.scale(-105)
        y: backdrop.metrics.scale(112)
        width: backdrop.metrics.scale(180)
        height: width
        radius: width / 2
        color: "transparent"
        border.width: backdrop.metrics.scale(2)
        border.color: backdrop.faded(Theme.colors.secondary, backdrop.dark ? 0.07 : 0.09)
        enabled: false
    }

    Item {
        id: body
        objectName: "page-backdrop-body"
        anchors.fill: parent
    }
}
