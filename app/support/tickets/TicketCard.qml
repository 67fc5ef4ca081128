import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui

// One ticket of the list: the unread dot, subject and number, the status,
// the start of the first message and the age.
Rectangle {
    id: card

    required property var ticket
    signal tapped()

    readonly property var metrics: Responsive.metrics
    readonly property color ink: Theme.colors.onSurface
    function s(x) { return metrics.scale(x) }

    objectName: "support-ticket-card-" + ticket.id
    implicitHeight: body.implicitHeight + 2 * s(16)
    radius: metrics.radius(12)
    color: Theme.colors.surface
    border.width: 1
    border.color: Qt.rgba(Theme.colors.outlineVariant.r, Theme.colors.outlineVariant.g,
                          Theme.colors.outlineVariant.b, 0.35)

    ShadowBox {
        anchors.fill: parent
        z: -1
        radius: card.radius
    }

    TapHandler {
        onTapped: card.tapped()
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    ColumnLayout {
        id: body
        x: card.s(16)
        y: card.s(16)
        width: parent.width - 2 * card.s(16)
        spacing: card.s(12)

        RowLayout {
            Layout.fillWidth: true
            spacing: card.s(8)

            Rectangle {
                objectName: "support-unread-dot"
                visible: card.ticket.unread
                // Centred on the subject's line.
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: (subjectText.height - height) / 2
                implicitWidth: card.s(8)
                implicitHeight: card.s(8)
                radius: width / 2
                color: Theme.colors.error
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: card.s(2)

                Text {
                    id: subjectText
                    objectName: "support-ticket-subject"
                    Layout.fillWidth: true
                    text: card.ticket.subject
                    textFormat: Text.PlainText
                    // Mirrored with the layout, whatever the text's own direction.
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: card.metrics.fontSize(15)
                    font.weight: card.ticket.unread ? Font.Bold : Font.DemiBold
                    color: card.ink
                }

                Text {
                    text: "#" + card.ticket.id
                    textFormat: Text.PlainText
                    font.pixelSize: card.metrics.fontSize(12)
                    color: Qt.rgba(card.ink.r, card.ink.g, card.ink.b, 0.55)
                }
            }

            TicketStatusChip {
                Layout.alignment: Qt.AlignTop
                label: card.ticket.statusLabel
                tone: card.ticket.statusColor
                icon: card.ticket.statusIcon
            }
        }

        Text {
            objectName: "support-ticket-preview"
            Layout.fillWidth: true
            text: card.ticket.preview
            textFormat: Text.PlainText
            // Mirrored with the layout, whatever the text's own direction.
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: card.metrics.fontSize(14)
            color: Qt.rgba(card.ink.r, card.ink.g, card.ink.b, 0.7)
        }

        RowLayout {
            spacing: card.s(4)

            AppIcon {
                codePoint: 0xF017
                regular: true
                size: card.metrics.iconSize(12)
                color: Qt.rgba(card.ink.r, card.ink.g, card.ink.b, 0.45)
            }

            Text {
                objectName: "support-ticket-age"
                text: card.ticket.created
                textFormat: Text.PlainText
                font.pixelSize: card.metrics.fontSize(12)
                color: Qt.rgba(card.ink.r, card.ink.g, card.ink.b, 0.45)
            }
        }
    }
}
