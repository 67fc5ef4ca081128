import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Quorval.Core
import Quorval.Ui

// One message of a ticket's conversation: the user's at the right, the
// support's at the left, its age under it.
Item {
    id: bubble

    required property var message
    // The widest a bubble may be.
    property real maxBubbleWidth: width * 0.75

    readonly property var metrics: Responsive.metrics
    readonly property bool isUser: message.isUser
    readonly property color primary: Theme.colors.primary
    readonly property color ink: Theme.colors.onSurface
    function s(x) { return metrics.scale(x) }

    implicitHeight: box.height + s(4) + age.implicitHeight + s(12)

    Item {
        id: box
        objectName: bubble.isUser ? "support-bubble-user" : "support-bubble-support"
        width: Math.min(bubble.maxBubbleWidth,
                        Math.max(header.implicitWidth, measure.implicitWidth) + 2 * bubble.s(12))
        height: column.implicitHeight + 2 * bubble.s(12)
        x: bubble.isUser !== bubble.LayoutMirroring.enabled ? bubble.width - width : 0

        // Rounded on every corner but the sender's lower one, which is
        // square.
        Shape {
            id: shape
            anchors.fill: parent
            // Smooth arcs.
            layer.enabled: true
            layer.samples: 4
            readonly property real r: Math.min(bubble.metrics.radius(16), width / 2, height / 2)
            // The square corner stands at the lower right, or the lower left.
            readonly property bool squareRight: bubble.isUser !== bubble.LayoutMirroring.enabled
            readonly property real lowerRight: squareRight ? 0 : r
            readonly property real lowerLeft: squareRight ? r : 0

            ShapePath {
                strokeWidth: 1
                strokeColor: bubble.isUser ? Qt.rgba(bubble.primary.r, bubble.primary.g, bubble.primary.b, 0.3)
                                           : Qt.rgba(Theme.colors.outline.r, Theme.colors.outline.g,
                                                     Theme.colors.outline.b, 0.2)
                fillColor: bubble.isUser ? Qt.rgba(bubble.primary.r, bubble.primary.g, bubble.primary.b, 0.1)
                                         : Theme.colors.surface
                startX: shape.r + 0.5
                startY: 0.5
                PathLine { x: shape.width - shape.r - 0.5; y: 0.5 }
                PathArc {
                    x: shape.width - 0.5; y: shape.r + 0.5
                    radiusX: shape.r; radiusY: shape.r
                }
                PathLine { x: shape.width - 0.5; y: shape.height - shape.lowerRight - 0.5 }
                PathArc {
                    x: shape.width - shape.lowerRight - 0.5; y: shape.height - 0.5
                    radiusX: shape.lowerRight; radiusY: shape.lowerRight
                }
                PathLine { x: shape.lowerLeft + 0.5; y: shape.height - 0.5 }
                PathArc {
                    x: 0.5; y: shape.height - shape.lowerLeft - 0.5
                    radiusX: shape.lowerLeft; radiusY: shape.lowerLeft
                }
                PathLine { x: 0.5; y: shape.r + 0.5 }
                PathArc {
                    x: shape.r + 0.5; y: 0.5
                    radiusX: shape.r; radiusY: shape.r
                }
            }
        }

        Column {
            id: column
            x: bubble.s(12)
            y: bubble.s(12)
            width: parent.width - 2 * bubble.s(12)
            spacing: bubble.s(8)

            Row {
                id: header
                // The column leaves it at the left in either direction.
                x: bubble.LayoutMirroring.enabled ? column.width - width : 0
                spacing: bubble.s(6)
                readonly property color tone: bubble.isUser ? bubble.primary
                                                            : Qt.rgba(bubble.ink.r, bubble.ink.g, bubble.ink.b, 0.6)

                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    codePoint: bubble.isUser ? 0xF007 : 0xF590
                    size: bubble.metrics.iconSize(14)
                    color: header.tone
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: bubble.message.sender
                    textFormat: Text.PlainText
                    font.pixelSize: bubble.metrics.fontSize(12)
                    font.weight: Font.DemiBold
                    color: header.tone
                }
            }

            Text {
                id: text
                objectName: "support-bubble-text"
                width: parent.width
                text: bubble.message.txt
                textFormat: Text.PlainText
                // Mirrored with the layout, whatever the text's own direction.
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                font.pixelSize: bubble.metrics.fontSize(14)
                color: bubble.ink
            }
        }
    }

    // The text's width unwrapped: the wrapped one's own would follow the
    // width it is given.
    Text {
        id: measure
        visible: false
        text: bubble.message.txt
        textFormat: Text.PlainText
        font: text.font
    }

    Text {
        id: age
        objectName: "support-bubble-age"
        anchors.top: box.bottom
        anchors.topMargin: bubble.s(4)
        x: bubble.isUser !== bubble.LayoutMirroring.enabled ? bubble.width - width : 0
        text: bubble.message.age
        textFormat: Text.PlainText
        font.pixelSize: bubble.metrics.fontSize(11)
        color: Qt.rgba(bubble.ink.r, bubble.ink.g, bubble.ink.b, 0.45)
    }
}
