import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Support

// The new-notice popup: the newest unseen unread notice, how many more
// wait in the inbox, and the way to all of them. "View all" closes it with
// "viewAll"; the close buttons and a tap beside it close it without.
ModalRoute {
    id: route
    objectName: "notice-popup-route"

    property string noticeId
    property string noticeTitle
    property string noticeContent
    // The notice's creation, whose line follows the language shown.
    property real createdAtMs: 0
    property bool createdAtUtc: true
    property int moreCount: 0

    readonly property var messages: LocalizationScope.messages
    NoticeTimestamp {
        id: timestamp
        createdAtMs: route.createdAtMs
        utc: route.createdAtUtc
        localeCode: LocalizationScope.locale
    }
    readonly property var metrics: Responsive.metrics
    readonly property color onSurface: Theme.colors.onSurface
    property bool entered: false

    function s(x) { return metrics.scale(x) }
    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    exitDuration: 150
    Component.onCompleted: entered = true

    Rectangle {
        anchors.fill: parent
        color: "#8A000000"
        opacity: route.entered && route.open ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: route.dismiss()
    }

    Rectangle {
        id: card
        objectName: "notice-popup-dialog"
        anchors.centerIn: parent
        width: Math.min(route.s(480), route.width - route.s(48))
        height: Math.min(column.implicitHeight, route.height * 0.75)
        radius: route.s(24)
        color: Theme.dark ? "#1A1A1A" : "#FFFFFF"
        opacity: route.entered && route.open ? 1 : 0
        scale: route.entered && route.open ? 1 : 0.94
        Behavior on opacity { NumberAnimation { duration: 150 } }
        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }

        // Taps on the card stay on the card.
        MouseArea { anchors.fill: parent }

        ColumnLayout {
            id: column
            anchors.fill: parent
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: route.s(20)
                Layout.bottomMargin: route.s(12)
                spacing: route.s(12)

                AppIcon {
                    codePoint: 0xF0A1
                    size: route.metrics.iconSize(22)
                    color: Theme.colors.primary
                }
                Text {
                    Layout.fillWidth: true
                    text: route.messages ? route.messages.notice : "Notice"
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: route.metrics.fontSize(18)
                    font.weight: Font.ExtraBold
                    color: route.onSurface
                }
                Basic.AbstractButton {
                    id: closeIcon
                    objectName: "notice-popup-close-icon"
                    implicitWidth: route.s(36)
                    implicitHeight: route.s(36)
                    hoverEnabled: true
                    Accessible.role: Accessible.Button
                    Accessible.name: route.messages ? route.messages.close : "Close"
                    Basic.ToolTip.visible: hovered
                    Basic.ToolTip.text: Accessible.name
                    background: Rectangle {
                        radius: width / 2
                        color: route.onSurface
                        opacity: closeIcon.hovered ? 0.08 : 0
                    }
                    contentItem: Item {
                        AppIcon {
                            anchors.centerIn: parent
                            codePoint: 0xF00D
                            size: route.metrics.iconSize(18)
                            color: route.withAlpha(route.onSurface, 0.7)
                        }
                    }
                    onClicked: route.close()
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: route.withAlpha(Theme.colors.outline, 0.15)
            }

            Flickable {
                id: list
                objectName: "notice-popup-list"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: entry.implicitHeight
                clip: true
                contentWidth: width
                contentHeight: entry.implicitHeight
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: entry
                    objectName: "notice-popup-item-" + route.noticeId
                    x: route.s(20)
                    width: list.width - 2 * route.s(20)
                    topPadding: route.s(16)
                    bottomPadding: route.s(16)
                    spacing: route.s(8)

                    Text {
                        objectName: "notice-popup-item-title"
                        width: parent.width
                        text: route.noticeTitle
                        textFormat: Text.PlainText
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                        font.pixelSize: route.metrics.fontSize(16)
                        font.weight: Font.ExtraBold
                        color: route.onSurface
                    }
                    Text {
                        objectName: "notice-popup-item-content"
                        width: parent.width
                        text: route.noticeContent
                        textFormat: Text.PlainText
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                        lineHeight: 1.45
                        font.pixelSize: route.metrics.fontSize(14)
                        color: route.withAlpha(route.onSurface, 0.72)
                    }
                    Text {
                        objectName: "notice-popup-item-time"
                        width: parent.width
                        text: timestamp.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: route.metrics.fontSize(12)
                        color: route.withAlpha(route.onSurface, 0.45)
                    }
                }
            }

            Text {
                objectName: "notice-popup-more-unread"
                visible: route.moreCount > 0
                Layout.fillWidth: true
                Layout.leftMargin: route.s(20)
                Layout.rightMargin: route.s(20)
                Layout.bottomMargin: route.s(4)
                text: route.messages ? route.messages.moreUnreadInInbox(route.moreCount)
                                     : route.moreCount + " more unread in your inbox"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: route.metrics.fontSize(13)
                font.weight: Font.DemiBold
                color: Theme.colors.primary
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: route.s(16)
                spacing: route.s(8)

                Item { Layout.fillWidth: true }
                AppButton {
                    objectName: "notice-popup-view-all"
                    variant: "text"
                    text: route.messages ? route.messages.viewAll : "View all"
                    onClicked: route.close("viewAll")
                }
                AppButton {
                    objectName: "notice-popup-close-button"
                    text: route.messages ? route.messages.close : "Close"
                    onClicked: route.close()
                }
            }
        }
    }
}
