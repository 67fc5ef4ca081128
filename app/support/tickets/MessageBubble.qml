import QtQuick
import QtQuick.Layouts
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
                        Math.max(header.implicitWidth, text.implicitWidth) + 2 * bubble.s(12))
        height: column.implicitHeight + 2 * bubble.s(12)
        x: bubble.isUser !== bubble.LayoutMirroring.enabled ? bubble.width - width : 0

        // Rounded on every corner but the sender's lower one.
        Rectangle {
            anchors.fill: parent
            radius: bubble.metrics.radius(16)
            color: bubble.isUser ? Qt.rgba(bubble.primary.r, bubble.primary.g, bubble.primary.b, 0.1)
                                 : Theme.colors.surface
            border.width: 1
            border.color: bubble.isUser ? Qt.rgba(bubble.primary.r, bubble.primary.g, bubble.primary.b, 0.3)
                                        : Qt.rgba(Theme.colors.outline.r, Theme.colors.outline.g,
                                                  Theme.colors.outline.b, 0.2)
        }

        Rectangle {
            width: bubble.metrics.radius(16)
            height: bubble.metrics.radius(16)
            anchors.bottom: parent.bottom
            x: bubble.isUser !== bubble.LayoutMirroring.enabled ? parent.width - width : 0
            color: bubble.isUser ? Qt.rgba(bubble.primary.r, bubble.primary.g, bubble.primary.b, 0.1)
                                 : Theme.colors.surface
            border.width: 0

            // The square corner's two outer edges carry the border on.
            Rectangle {
                width: 1
                height: parent.height
                x: bubble.isUser !== bubble.LayoutMirroring.enabled ? parent.width - 1 : 0
                color: bubble.isUser ? Qt.rgba(bubble.primary.r, bubble.primary.g, bubble.primary.b, 0.3)
                                     : Qt.rgba(Theme.colors.outline.r, Theme.colors.outline.g,
                                               Theme.colors.outline.b, 0.2)
            }
            Rectangle {
                width: parent.width
                height: 1
                anchors.bottom: parent.bottom
                color: bubble.isUser ? Qt.rgba(bubble.primary.r, bubble.primary.g, bubble.primary.b, 0.3)
                                     : Qt.rgba(Theme.colors.outline.r, Theme.colors.outline.g,
                                               Theme.colors.outline.b, 0.2)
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
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                font.pixelSize: bubble.metrics.fontSize(14)
                color: bubble.ink
            }
        }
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
