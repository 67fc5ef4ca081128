import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Shop

// The orders of the account: the summary, the filters, one card per order,
// the details dialog and the cancellation of a pending order.
PageBackdrop {
    id: screen
    objectName: "orders-screen"

    readonly property var messages: LocalizationScope.messages
    readonly property alias screenState: ordersState
    readonly property color primary: Theme.colors.primary
    readonly property color onSurface: Theme.colors.onSurface
    property var shownOrder: ({})
    property var shownDetails: ({})

    function t(name) { return messages ? messages[name] : "" }
    function routerOf(navigator) { return navigator ? navigator.router : null }
    function goBack() {
        // The root navigator carries the app's router; this area may not
        // name its type.
        const router = routerOf(Basic.StackView.view)
        if (router)
            router.pop()
    }
    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    function showDetails(order) {
        shownOrder = order
        shownDetails = ordersState.details(order)
        VmxMessenger.showAppDialog(screen, t("orderDetails"), {codePoint: 0xF15C, regular: true},
                                   detailsContent, shownDetails.cancellable ? cancelAction : closeAction)
    }

    OrdersScreenState {
        id: ordersState
        view: screen
        messages: screen.messages
    }
    Component.onCompleted: Qt.callLater(() => { ordersState.onInit(); listReveal.start() })
    Component.onDestruction: ordersState.dispose()

    // The entrance: a fade and a short rise.
    opacity: 0
    NumberAnimation on opacity { from: 0; to: 1; duration: 500; easing.type: Easing.OutQuad }
    property real listProgress: 0
    NumberAnimation { id: listReveal; target: screen; property: "listProgress"; from: 0; to: 1; duration: 1200 }

    Component {
        id: detailsContent
        ColumnLayout {
            objectName: "order-details-content"
            width: parent ? parent.width : 360
            spacing: 20
            InfoSection {
                Layout.fillWidth: true
                title: screen.t("orderInformation")
                InfoRow { objectName: "order-details-id"; label: screen.t("orderId"); value: screen.shownDetails.id || "" }
                InfoRow { objectName: "order-details-status"; label: screen.t("status"); value: screen.shownDetails.status || "" }
                InfoRow { label: screen.t("amount"); value: screen.shownDetails.amount || "1" }
                InfoRow {
                    visible: screen.shownDetails.created !== undefined
                    label: screen.t("created")
                    value: screen.shownDetails.created || ""
                }
            }
            InfoSection {
                Layout.fillWidth: true
                title: screen.t("productDetails")
                InfoRow { label: screen.t("product"); value: screen.shownDetails.product || "" }
                InfoRow { label: screen.t("productId"); value: screen.shownDetails.productId || "" }
            }
        }
    }
    Component {
        id: closeAction
        AppDialogButton {
            objectName: "order-details-close"
            label: screen.t("close")
            isPrimary: true
            onClicked: ModalRoute.close()
        }
    }
    Component {
        id: cancelAction
        AppDialogButton {
            objectName: "order-details-cancel"
            label: screen.t("cancelOrder")
            isDestructive: true
            onClicked: {
                const order = screen.shownOrder
                ModalRoute.close()
                ordersState.startCancel(order)
            }
        }
    }

    // Without a provider: only the service-unavailable message.
    Column {
        anchors.centerIn: parent
        visible: !ordersState.hasProvider
        spacing: 16
        AppIcon { anchors.horizontalCenter: parent.horizontalCenter; codePoint: 0xF06A; size: 48; color: screen.withAlpha(screen.onSurface, 0.3) }
        Text {
            objectName: "orders-service-unavailable"
            text: screen.t("serviceUnavailable")
            textFormat: Text.PlainText
            color: screen.withAlpha(screen.onSurface, 0.5)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        visible: ordersState.hasProvider
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AppBackButton { objectName: "orders-back"; onPressed: screen.goBack() }
            Text {
                Layout.fillWidth: true
                text: screen.t("orders")
                textFormat: Text.PlainText
                font.pixelSize: 20
                font.weight: 700
                color: screen.onSurface
            }
            LoadingSpinner { objectName: "orders-header-spinner"; visible: ordersState.loading; form: "small" }
            AppButton {
                objectName: "orders-refresh"
                visible: !ordersState.loading
                variant: "text"
                text: screen.t("refresh")
                onClicked: ordersState.startRefresh()
            }
        }

        Rectangle {
            objectName: "orders-summary"
            Layout.fillWidth: true
            Layout.preferredHeight: 86
            radius: 20
            border.width: 1
            border.color: screen.withAlpha(screen.primary, 0.15)
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: screen.withAlpha(screen.primary, 0.08) }
                GradientStop { position: 1; color: screen.withAlpha(screen.primary, 0.02) }
            }
            RowLayout {
                anchors.fill: parent
                anchors.margins: 16
                spacing: 12
                Rectangle {
                    Layout.preferredWidth: 36
                    Layout.preferredHeight: 36
                    radius: 8
                    color: screen.withAlpha(screen.primary, 0.15)
                    AppIcon { anchors.centerIn: parent; codePoint: 0xF290; size: 20; color: screen.primary }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text { objectName: "orders-count"; text: ordersState.orderCount; font.pixelSize: 20; font.weight: 700; color: screen.primary }
                    Text { text: screen.t("totalOrders"); textFormat: Text.PlainText; font.pixelSize: 12; color: screen.withAlpha(screen.onSurface, 0.6) }
                }
                Rectangle { Layout.preferredWidth: 1; Layout.preferredHeight: 50; color: screen.withAlpha(Theme.colors.outlineVariant, 0.2) }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        objectName: "orders-total-spent"
                        Layout.alignment: Qt.AlignRight
                        text: ordersState.totalSpentText
                        textFormat: Text.PlainText
                        font.pixelSize: 20
                        font.weight: 700
                        color: "#388E3C"
                    }
                    Text { Layout.alignment: Qt.AlignRight; text: screen.t("totalSpent"); textFormat: Text.PlainText; font.pixelSize: 12; color: screen.withAlpha(screen.onSurface, 0.6) }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            radius: 12
            color: Theme.colors.surface
            border.width: 1
            border.color: screen.withAlpha(Theme.colors.outlineVariant, 0.1)
            Flickable {
                anchors.fill: parent
                anchors.margins: 8
                contentWidth: chips.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: chips
                    spacing: 8
                    Repeater {
                        model: [
                            {key: "all", label: screen.t("all"), count: ordersState.orderCount},
                            {key: "completed", label: screen.t("completed"), count: ordersState.completedCount},
                            {key: "pending", label: screen.t("pending"), count: ordersState.pendingCount}
                        ]
                        Rectangle {
                            required property var modelData
                            readonly property bool selected: ordersState.filter === modelData.key
                            objectName: "orders-filter-" + modelData.key
                            height: 36
                            width: chipRow.implicitWidth + 24
                            radius: 18
                            color: selected ? screen.primary : "transparent"
                            Behavior on color { ColorAnimation { duration: 200 } }
                            Row {
                                id: chipRow
                                anchors.centerIn: parent
                                spacing: 6
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: parent.parent.modelData.label
                                    textFormat: Text.PlainText
                                    font.pixelSize: 13
                                    font.weight: parent.parent.selected ? 600 : 500
                                    color: parent.parent.selected ? Theme.colors.onPrimary : screen.withAlpha(screen.onSurface, 0.7)
                                }
                                Rectangle {
                                    visible: parent.parent.modelData.count > 0
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: Math.max(20, badgeText.implicitWidth + 10)
                                    height: 20
                                    radius: 10
                                    color: parent.parent.selected ? screen.withAlpha(Theme.colors.onPrimary, 0.2) : screen.withAlpha(screen.primary, 0.1)
                                    Text {
                                        id: badgeText
                                        anchors.centerIn: parent
                                        text: parent.parent.parent.modelData.count
                                        font.pixelSize: 11
                                        font.weight: 700
                                        color: parent.parent.parent.selected ? Theme.colors.onPrimary : screen.primary
                                    }
                                }
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: ordersState.setFilter(parent.modelData.key)
                            }
                        }
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            LoadingSpinner {
                objectName: "orders-spinner"
                anchors.centerIn: parent
                visible: ordersState.body === "spinner"
                form: "medium"
            }
            Column {
                objectName: "orders-error"
                anchors.centerIn: parent
                width: Math.min(parent.width, 420)
                visible: ordersState.body === "error"
                spacing: 12
                AppIcon { anchors.horizontalCenter: parent.horizontalCenter; codePoint: 0xF071; size: 40; color: Theme.colors.error }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: ordersState.errorText
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: screen.withAlpha(screen.onSurface, 0.7)
                }
                AppButton {
                    objectName: "orders-retry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: screen.t("retry")
                    onClicked: ordersState.retry()
                }
            }
            Column {
                objectName: "orders-empty"
                anchors.centerIn: parent
                width: Math.min(parent.width, 420)
                visible: ordersState.body === "empty"
                spacing: 8
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 120
                    height: 120
                    radius: 60
                    color: screen.withAlpha(screen.primary, 0.05)
                    AppIcon { anchors.centerIn: parent; codePoint: 0xF15C; regular: true; size: 48; color: screen.withAlpha(screen.primary, 0.3) }
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: screen.t("noOrdersFound")
                    textFormat: Text.PlainText
                    font.weight: 600
                    color: screen.onSurface
                }
                Text {
                    objectName: "orders-empty-text"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: ordersState.emptyText
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: screen.withAlpha(screen.onSurface, 0.5)
                }
            }
            PullToRefresh {
                anchors.fill: parent
                visible: ordersState.body === "list"
                refresh: function() { ordersState.startRefresh() }
                ListView {
                    id: list
                    objectName: "orders-list"
                    anchors.fill: parent
                    spacing: 0
                    clip: true
                    model: ordersState.body === "list" ? ordersState.orders : []
                    delegate: Item {
                        id: cell
                        required property var modelData
                        required property int index
                        width: list.width
                        height: modelData.valid ? card.height + 12 : 0
                        visible: modelData.valid
                        opacity: Math.min(1, Math.max(0, screen.listProgress * 3 - index * 0.15))

                        Rectangle {
                            id: card
                            objectName: "order-card-" + (cell.modelData.id || "")
                            width: parent.width
                            height: cardColumn.implicitHeight + 32
                            radius: 16
                            color: Theme.colors.surface
                            border.width: 1
                            border.color: screen.withAlpha(Theme.colors.outlineVariant, 0.1)
                            readonly property color statusColor: cell.modelData.statusColor ? cell.modelData.statusColor : screen.onSurface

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
                                        color: cell.modelData.styled ? screen.withAlpha(card.statusColor, 0.05) : Theme.colors.surface
                                        AppIcon { anchors.centerIn: parent; codePoint: cell.modelData.iconCode || 0; regular: !!cell.modelData.iconRegular; size: 24; color: card.statusColor }
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 4
                                        RowLayout {
                                            Layout.fillWidth: true
                                            spacing: 8
                                            Text {
                                                Layout.fillWidth: true
                                                text: cell.modelData.productName || ""
                                                textFormat: Text.PlainText
                                                maximumLineCount: 2
                                                wrapMode: Text.WordWrap
                                                elide: Text.ElideRight
                                                font.pixelSize: 16
                                                font.weight: 600
                                                color: screen.onSurface
                                            }
                                            Text {
                                                text: "• " + (cell.modelData.timeText || "")
                                                textFormat: Text.PlainText
                                                font.pixelSize: 12
                                                color: screen.withAlpha(screen.onSurface, 0.5)
                                            }
                                        }
                                        RowLayout {
                                            Layout.fillWidth: true
                                            spacing: 4
                                            AppIcon { codePoint: 0xF02B; size: 14; color: screen.withAlpha(screen.onSurface, 0.5) }
                                            Text {
                                                Layout.fillWidth: true
                                                text: cell.modelData.id || ""
                                                textFormat: Text.PlainText
                                                font.family: "monospace"
                                                font.pixelSize: 12
                                                maximumLineCount: 2
                                                wrapMode: Text.WrapAnywhere
                                                elide: Text.ElideRight
                                                color: screen.withAlpha(screen.onSurface, 0.5)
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
                                        color: screen.withAlpha(card.statusColor, 0.1)
                                        Text {
                                            id: statusText
                                            objectName: "order-status-label"
                                            anchors.centerIn: parent
                                            text: cell.modelData.statusLabel || ""
                                            textFormat: Text.PlainText
                                            font.pixelSize: 12
                                            font.weight: 600
                                            color: card.statusColor
                                        }
                                    }
                                    Item { Layout.fillWidth: true }
                                    Text {
                                        text: cell.modelData.amountText || ""
                                        textFormat: Text.PlainText
                                        font.pixelSize: 15
                                        font.weight: 700
                                        color: screen.onSurface
                                    }
                                    AppIcon { codePoint: 0xF054; size: 16; color: screen.withAlpha(screen.onSurface, 0.3) }
                                }
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: screen.showDetails(cell.modelData.order)
                            }
                        }
                    }
                }
            }
        }
    }
}
