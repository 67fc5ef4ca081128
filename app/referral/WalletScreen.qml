import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Referral

// The wallet: the balance card with its breakdown while money is clearing,
// the withdraw button, the filter chips and the transactions. Everything it
// shows and does comes from its state.
PageBackdrop {
    id: screen
    objectName: "wallet-screen"

    readonly property WalletScreenState screenState: walletState
    readonly property var messages: LocalizationScope.messages
    readonly property var metrics: Responsive.metrics
    function s(x) { return metrics.scale(x) }
    function text(name, fallback) { return messages ? messages[name] : fallback }
    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    WalletScreenState {
        id: walletState
    }
    onMessagesChanged: walletState.retranslate()
    Component.onCompleted: walletState.attach(screen)
    Component.onDestruction: walletState.dispose()

    // The app's router, set by the root navigator that shows this page;
    // this area may not name its type.
    property var router: null
    function goBack() {
        if (screen.router)
            screen.router.pop()
    }

    function showClearingInfo() {
        VmxMessenger.showAppDialog(screen, text("commissionBalance", "Commission balance"),
                                   {codePoint: 0xF05A, regular: false}, clearingContent, closeAction)
    }
    function showDetails(index) {
        const rows = walletState.details(index)
        if (rows.amount === undefined)
            return
        screen.detailRows = rows
        VmxMessenger.showAppDialog(screen, text("transactionDetails", "Transaction Details"),
                                   {codePoint: 0xF543, regular: false}, detailsContent, closeAction, rows.accent)
    }
    // The rows of the details dialog last opened.
    property var detailRows: ({})

    Component {
        id: closeAction
        AppDialogButton {
            objectName: "wallet-dialog-close"
            isPrimary: true
            label: screen.text("close", "Close")
            onClicked: ModalRoute.close()
        }
    }
    Component {
        id: clearingContent
        Text {
            objectName: "wallet-clearing-explanation"
            width: parent ? parent.width : implicitWidth
            // The dialog gives its content the full width: the text keeps
            // its own margins, as the details' sections do.
            leftPadding: Responsive.metrics.scale(20)
            rightPadding: Responsive.metrics.scale(20)
            topPadding: Responsive.metrics.scale(16)
            bottomPadding: Responsive.metrics.scale(16)
            text: screen.text("commissionClearingExplanation", "")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: screen.metrics.fontSize(14)
            lineHeight: 1.3
            color: Theme.colors.onSurface
        }
    }
    Component {
        id: detailsContent
        TransactionDetailsContent {
            rows: screen.detailRows
        }
    }

    PullToRefresh {
        anchors.fill: parent
        refresh: function() { return new Promise(resolve => walletState.pullRefresh(resolve)) }

        Item {
            id: page
            opacity: 0
            Component.onCompleted: opacity = 1
            Behavior on opacity { NumberAnimation { duration: 500; easing.type: Easing.InOutCubic } }

            ColumnLayout {
                id: body
                x: Math.max(screen.s(20), (page.width - width) / 2)
                y: screen.s(20)
                width: Math.min(page.width - 2 * screen.s(20), screen.s(760))
                height: page.height - screen.s(20)
                spacing: screen.s(16)

                RowLayout {
                    objectName: "wallet-header"
                    Layout.fillWidth: true
                    spacing: screen.s(12)

                    AppBackButton {
                        objectName: "wallet-back-button"
                        onPressed: screen.goBack()
                    }
                    Text {
                        objectName: "wallet-title"
                        Layout.fillWidth: true
                        text: screen.text("wallet", "Wallet")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: screen.metrics.fontSize(22)
                        font.weight: Font.Bold
                        color: Theme.colors.onSurface
                    }
                    Basic.ToolButton {
                        objectName: "wallet-refresh-button"
                        Basic.ToolTip.visible: hovered
                        Basic.ToolTip.text: screen.text("refresh", "Refresh")
                        onClicked: walletState.tapRefresh()
                        contentItem: AppIcon {
                            codePoint: 0xF021
                            size: screen.metrics.iconSize(20)
                            color: Theme.colors.onSurface
                        }
                        background: Item {}
                    }
                }

                WalletBalanceCard {
                    Layout.fillWidth: true
                    walletState: screen.screenState
                    onBreakdownTapped: screen.showClearingInfo()
                }

                Row {
                    objectName: "wallet-filter-chips"
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: [{key: "all", label: screen.text("all", "All")},
                                {key: "credit", label: screen.text("income", "Income")},
                                {key: "debit", label: screen.text("expense", "Expense")}]
                        TransactionFilterChip {
                            required property var modelData
                            objectName: "wallet-filter-" + modelData.key
                            label: modelData.label
                            selected: walletState.filter === modelData.key
                            selectedColor: "#075A4C"
                            selectedBackground: Qt.rgba(0x3B / 255, 0xBF / 255, 0xB2 / 255, 0.16)
                            onTapped: walletState.filter = modelData.key
                        }
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: screen.s(160)

                    LoadingSpinner {
                        objectName: "wallet-loading"
                        visible: walletState.showSpinner
                        anchors.centerIn: parent
                        size: 48
                        strokeWidth: 3.5
                    }

                    ListView {
                        id: list
                        objectName: "wallet-transaction-list"
                        anchors.fill: parent
                        visible: !walletState.showSpinner && count > 0
                        clip: true
                        spacing: screen.s(8)
                        boundsBehavior: Flickable.StopAtBounds
                        model: walletState.transactions
                        delegate: WalletTransactionTile {
                            required property var modelData
                            required property int index
                            objectName: "wallet-transaction-" + index
                            width: list.width
                            icon: modelData.icon
                            tint: modelData.color
                            title: modelData.title
                            subtitle: modelData.subtitle
                            amountText: modelData.amount
                            onTapped: screen.showDetails(index)
                        }
                    }

                    Column {
                        objectName: "wallet-empty-state"
                        visible: !walletState.showSpinner && list.count === 0
                        anchors.centerIn: parent
                        spacing: screen.s(12)
                        AppIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            codePoint: 0xF543
                            size: screen.metrics.iconSize(64)
                            color: screen.withAlpha(Theme.colors.onSurface, 0.3)
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: screen.text("noTransactionsFound", "No transactions found")
                            textFormat: Text.PlainText
                            font.pixelSize: screen.metrics.fontSize(15)
                            color: screen.withAlpha(Theme.colors.onSurface, 0.5)
                        }
                    }
                }
            }
        }
    }
}
