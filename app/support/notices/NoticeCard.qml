import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui

// One notice of the list; an unread one stands out. A tap asks for a
// haptic cue and then runs `tapped`.
Rectangle {
    id: card
    objectName: "notice-card-" + noticeId

    required property string noticeId
    required property string noticeTitle
    required property string noticeContent
    required property string timestamp
    required property bool isRead

    signal tapped()

    readonly property var metrics: Responsive.metrics
    readonly property var messages: LocalizationScope.messages
    readonly property bool unread: !isRead
    readonly property color primary: Theme.colors.primary
    readonly property color onSurface: Theme.colors.onSurface
    function s(x) { return metrics.scale(x) }
    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    implicitHeight: row.implicitHeight + 2 * s(16)
    radius: s(16)
    color: withAlpha(Theme.colors.surface, unread ? 0.92 : 0.7)
    border.width: 1
    border.color: unread ? withAlpha(primary, 0.28) : withAlpha(Theme.colors.outlineVariant, 0.12)

    Accessible.role: Accessible.Button
    Accessible.name: noticeTitle

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: card.s(16)
        spacing: card.s(14)

        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: card.s(38)
            implicitHeight: card.s(38)
            radius: card.s(12)
            color: card.withAlpha(card.primary, card.unread ? 0.12 : 0.07)

            AppIcon {
                anchors.centerIn: parent
                codePoint: 0xF0F3
                regular: !card.unread
                size: card.metrics.iconSize(18)
                color: card.withAlpha(card.primary, card.unread ? 0.95 : 0.6)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: card.s(6)

            RowLayout {
                Layout.fillWidth: true
                spacing: card.s(8)

                Text {
                    objectName: "notice-card-title"
                    Layout.fillWidth: true
                    text: card.noticeTitle
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    font.pixelSize: card.metrics.fontSize(16)
                    font.weight: card.unread ? Font.ExtraBold : Font.DemiBold
                    color: card.onSurface
                }

                Rectangle {
                    objectName: "notice-unread-" + card.noticeId
                    visible: card.unread
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: pill.implicitWidth + card.s(16)
                    implicitHeight: pill.implicitHeight + card.s(6)
                    radius: height / 2
                    color: card.withAlpha(card.primary, 0.1)

                    Text {
                        id: pill
                        anchors.centerIn: parent
                        text: card.messages ? card.messages.unread : "Unread"
                        textFormat: Text.PlainText
                        font.pixelSize: card.metrics.fontSize(11)
                        font.weight: Font.Bold
                        color: card.primary
                    }
                }
            }

            Text {
                objectName: "notice-card-content"
                Layout.fillWidth: true
                text: card.noticeContent
                textFormat: Text.PlainText
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                lineHeight: 1.45
                font.pixelSize: card.metrics.fontSize(14)
                color: card.withAlpha(card.onSurface, card.unread ? 0.78 : 0.62)
            }

            Text {
                objectName: "notice-card-time"
                Layout.fillWidth: true
                text: card.timestamp
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: card.metrics.fontSize(12)
                color: card.withAlpha(card.onSurface, 0.42)
            }
        }
    }
}
