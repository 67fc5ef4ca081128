import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Shop

// The orders of the account on the list-screen frame: the summary and the
// filters above, one card per order of the filtered list, the details
// dialog and the cancellation of a pending order.
Item {
    id: screen
    objectName: "orders-screen"

    readonly property var messages: LocalizationScope.messages
    readonly property alias screenState: ordersState
    readonly property color primary: Theme.colors.primary
    readonly property color onSurface: Theme.colors.onSurface
    readonly property var metrics: Responsive.metrics
    property var shownOrder: ({})
    property var shownDetails: ({})

    function t(name) { return messages ? messages[name] : "" }
    function s(x) { return metrics.scale(x) }
    // The app's router, set by the root navigator that shows this page;
    // this area may not name its type.
    property var router: null
    function goBack() {
        if (screen.router)
            screen.router.pop()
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
    Component.onCompleted: Qt.callLater(() => {
        ordersState.onInit()
        frame.motion.startList()
    })
    Component.onDestruction: ordersState.dispose()

    Component {
        id: detailsContent
        Flickable {
            objectName: "order-details-scroll"
            width: parent ? parent.width : 360
            height: Math.min(contentHeight, 440)
            contentHeight: detailsColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ColumnLayout {
                id: detailsColumn
                objectName: "order-details-content"
                x: 16
                width: parent.width - 32
                spacing: 20
                InfoSection {
                    Layout.fillWidth: true
                    title: screen.t("orderInformation")
                    InfoRow { objectName: "order-details-id"; label: screen.t("orderId"); value: screen.shownDetails.id || "" }
                    InfoRow { objectName: "order-details-status"; label: screen.t("status"); value: screen.shownDetails.status || "" }
                    InfoRow { objectName: "order-details-amount"; label: screen.t("amount"); value: screen.shownDetails.amount || "1" }
                    InfoRow {
                        objectName: "order-details-created"
                        visible: screen.shownDetails.created !== undefined
                        label: screen.t("created")
                        value: screen.shownDetails.created || ""
                    }
                }
                InfoSection {
                    Layout.fillWidth: true
                    title: screen.t("productDetails")
                    InfoRow { objectName: "order-details-product"; label: screen.t("product"); value: screen.shownDetails.product || "" }
                    InfoRow { objectName: "order-details-product-id"; label: screen.t("productId"); value: screen.shownDetails.productId || "" }
                }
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

    // Without a provider: the service-unavailable message and the way back.
    ServiceUnavailableView {
        objectName: "orders-unavailable"
        anchors.fill: parent
        visible: !ordersState.hasProvider
        text: screen.t("serviceUnavailable")
        onBackRequested: screen.goBack()
    }

    ListScreenFrame {
        id: frame
        anchors.fill: parent
        visible: ordersState.hasProvider
        title: screen.t("orders")
        loading: ordersState.loading
        hasError: ordersState.body === "error"
        errorText: ordersState.errorText
        errorTitle: screen.t("somethingWentWrong")
        retryLabel: screen.t("retry")
        refreshLabel: screen.t("refresh")
        refresh: function() { return new Promise(resolve => ordersState.startRefresh(resolve)) }
        summary: summaryColumn
        onBackRequested: screen.goBack()
        onRefreshRequested: ordersState.startRefresh()
        onRetryRequested: ordersState.retry()
        onFeedbackRequested: ordersState.feedbackRequested()

        LoadingSpinner {
            objectName: "orders-spinner"
            anchors.centerIn: parent
            visible: ordersState.body === "spinner"
            form: "medium"
        }

        Column {
            objectName: "orders-empty"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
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
            Item { width: 1; height: 8 }
            Text {
                objectName: "orders-empty-title"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: screen.t("noOrdersFound")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 17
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
                font.pixelSize: 14
                color: screen.withAlpha(screen.onSurface, 0.5)
            }
        }

        ListView {
            id: list
            objectName: "orders-list"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            visible: ordersState.body === "list"
            spacing: 0
            clip: true
            activeFocusOnTab: false
            // The model itself at all times: another one would make every
            // card anew and lose the reader's place.
            model: ordersState.orders
            // A list view whose own direction changes drops its rows and
            // goes back to the top; its rows still mirror with the page.
            LayoutMirroring.enabled: false
            delegate: StaggeredEntry {
                id: cell
                required property var modelData
                required property int index
                width: list.width
                height: modelData.valid ? card.height + 12 : 0
                visible: modelData.valid
                motion: frame.motion
                entryIndex: index

                OrderCard {
                    id: card
                    width: cell.width
                    order: cell.modelData
                    onOpened: {
                        ordersState.feedbackRequested()
                        screen.showDetails(cell.modelData.order)
                    }
                }
            }
        }
    }

    // The summary card and the filter bar, above the body.
    Column {
        id: summaryColumn
        objectName: "orders-header"
        spacing: 12

        Rectangle {
            id: summaryCard
            objectName: "orders-summary"
            width: parent.width
            height: 86
            radius: 20
            border.width: 1
            border.color: screen.withAlpha(screen.primary, 0.15)
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: screen.withAlpha(screen.primary, 0.08) }
                GradientStop { position: 1; color: screen.withAlpha(screen.primary, 0.02) }
            }
            // Anchored rather than laid out, so that a mirrored page puts
            // the count at the start and the money at the end.
            Row {
                id: countRow
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    height: 36
                    radius: 8
                    color: screen.withAlpha(screen.primary, 0.15)
                    AppIcon { anchors.centerIn: parent; codePoint: 0xF290; size: 20; color: screen.primary }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text { objectName: "orders-count"; anchors.left: parent.left; text: ordersState.orderCount; font.pixelSize: 20; font.weight: 700; color: screen.primary }
                    Text { anchors.left: parent.left; text: screen.t("totalOrders"); textFormat: Text.PlainText; font.pixelSize: 12; color: screen.withAlpha(screen.onSurface, 0.6) }
                }
            }
            // In the middle, or just after the count when the money needs
            // the room.
            Rectangle {
                id: summaryDivider
                readonly property real offset: Math.max(countRow.width + 28,
                    Math.min(summaryCard.width / 2, summaryCard.width - 16 - 12 - moneyText.implicitWidth))
                anchors.left: parent.left
                anchors.leftMargin: offset
                anchors.verticalCenter: parent.verticalCenter
                width: 1
                height: 50
                color: screen.withAlpha(Theme.colors.outlineVariant, 0.2)
            }
            Column {
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    id: moneyText
                    objectName: "orders-total-spent"
                    anchors.right: parent.right
                    width: summaryCard.width - summaryDivider.offset - 1 - 12 - 16
                    text: ordersState.totalSpentText
                    textFormat: Text.PlainText
                    // A currency written out in words may take a second line.
                    horizontalAlignment: Text.AlignRight
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: summaryCard.width < 480 ? 17 : 20
                    font.weight: 700
                    color: "#388E3C"
                }
                Text { anchors.right: parent.right; text: screen.t("totalSpent"); textFormat: Text.PlainText; font.pixelSize: 12; color: screen.withAlpha(screen.onSurface, 0.6) }
            }
        }

        Rectangle {
            objectName: "orders-filter-bar"
            width: parent.width
            height: 52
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

    }
}
