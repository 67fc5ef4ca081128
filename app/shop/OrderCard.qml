import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui

// One order of the orders list: the status tile, the product name with the
// order's age, its id, then the status chip and the amount. The map is one
// of the orders screen state's entries.
Rectangle {
    id: card

    property var order: ({})

    signal opened()

    readonly property color statusColor: order.statusColor ? order.statusColor : Theme.colors.onSurface

    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    objectName: "order-card-" + (card.order.id || "")
    height: cardColumn.implicitHeight + 32
    radius: 16
    color: Theme.colors.surface
    border.width: 1
    border.color: card.withAlpha(Theme.colors.outlineVariant, 0.1)

    ColumnLayout {
        id: cardColumn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 48
                Layout.preferredHeight: 48
                radius: 12
                color: card.order.styled ? card.withAlpha(card.statusColor, 0.05) : Theme.colors.surface
                AppIcon { anchors.centerIn: parent; codePoint: card.order.iconCode || 0; regular: !!card.order.iconRegular; size: 24; color: card.statusColor }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Text {
                        Layout.fillWidth: true
                        text: card.order.productName || ""
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                        maximumLineCount: 2
                        wrapMode: Text.WordWrap
                        elide: Text.ElideRight
                        font.pixelSize: 16
                        font.weight: 600
                        color: Theme.colors.onSurface
                    }
                    Text {
                        text: "• " + (card.order.timeText || "")
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: card.withAlpha(Theme.colors.onSurface, 0.5)
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    AppIcon { codePoint: 0xF02B; size: 14; color: card.withAlpha(Theme.colors.onSurface, 0.5) }
                    Text {
                        Layout.fillWidth: true
                        text: card.order.id || ""
                        textFormat: Text.PlainText
                        // The id is Latin: kept to the start edge in either
                        // direction, next to its tag.
                        horizontalAlignment: Text.AlignLeft
                        font.family: "monospace"
                        font.pixelSize: 12
                        maximumLineCount: 2
                        wrapMode: Text.WrapAnywhere
                        elide: Text.ElideRight
                        color: card.withAlpha(Theme.colors.onSurface, 0.5)
                    }
                }
            }
        }
        AppDivider { Layout.fillWidth: true }
        RowLayout {
            Layout.fillWidth: true
            Rectangle {
                implicitWidth: statusText.implicitWidth + 20
                implicitHeight: statusText.implicitHeight + 8
                radius: 20
                color: card.withAlpha(card.statusColor, 0.1)
                Text {
                    id: statusText
                    objectName: "order-status-label"
                    anchors.centerIn: parent
                    text: card.order.statusLabel || ""
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: 600
                    color: card.statusColor
                }
            }
            Item { Layout.fillWidth: true }
            Text {
                text: card.order.amountText || ""
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: 700
                color: Theme.colors.onSurface
            }
            // Its cancellation on its way: a spinner where the chevron was.
            LoadingSpinner {
                objectName: "order-cancelling"
                visible: !!card.order.cancelling
                form: "small"
            }
            AppIcon {
                visible: !card.order.cancelling
                codePoint: 0xF054
                size: 16
                color: card.withAlpha(Theme.colors.onSurface, 0.3)
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.opened()
    }
}
