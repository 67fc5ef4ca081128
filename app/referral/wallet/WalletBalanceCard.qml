import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Referral

// The balance card on its teal gradient: the wallet id, the balance, the
// breakdown while money is clearing, and the withdraw button.
Rectangle {
    id: card
    objectName: "wallet-balance-card"

    required property WalletScreenState walletState
    signal breakdownTapped()

    readonly property var messages: LocalizationScope.messages
    readonly property var metrics: Responsive.metrics
    function s(x) { return metrics.scale(x) }
    function text(name, fallback) { return messages ? messages[name] : fallback }
    function white(a) { return Qt.rgba(1, 1, 1, a) }

    implicitHeight: column.implicitHeight + 2 * s(20)
    radius: s(20)
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0.0; color: "#0B7A6B" }
        GradientStop { position: 1.0; color: "#3BBFB2" }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: card.s(20)
        spacing: card.s(10)

        RowLayout {
            Layout.fillWidth: true
            spacing: card.s(10)
            Rectangle {
                Layout.preferredWidth: card.s(40)
                Layout.preferredHeight: card.s(40)
                radius: width / 2
                color: card.white(0.2)
                AppIcon {
                    anchors.centerIn: parent
                    codePoint: 0xF555
                    size: card.metrics.iconSize(20)
                    color: "white"
                }
            }
            Text {
                objectName: "wallet-id"
                Layout.fillWidth: true
                visible: card.walletState.walletId.length > 0
                text: card.walletState.walletId
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                font.family: "monospace"
                font.pixelSize: card.metrics.fontSize(12)
                color: card.white(0.85)
            }
            Item {
                Layout.fillWidth: true
                visible: card.walletState.walletId.length === 0
            }
            Text {
                objectName: "wallet-currency-label"
                // The currency's name in the active language.
                text: card.messages && card.messages.aud.length > 0 ? card.messages.aud : "AUD"
                textFormat: Text.PlainText
                font.pixelSize: card.metrics.fontSize(13)
                font.weight: Font.DemiBold
                color: card.white(0.9)
            }
        }

        Text {
            text: card.text("walletBalance", "Wallet Balance")
            textFormat: Text.PlainText
            font.pixelSize: card.metrics.fontSize(14)
            color: card.white(0.85)
        }
        // Until this session's wallet answer the balance is loading, or a
        // dash without one; the row keeps its height either way.
        Item {
            Layout.fillWidth: true
            implicitHeight: balance.implicitHeight
            Text {
                id: balance
                objectName: "wallet-balance"
                width: parent.width
                visible: !card.walletState.balanceLoading
                text: card.walletState.balanceText
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 12
                font.pixelSize: card.metrics.fontSize(40)
                font.weight: Font.Bold
                color: "white"
            }
            LoadingSpinner {
                objectName: "wallet-balance-loading"
                visible: card.walletState.balanceLoading
                anchors.verticalCenter: parent.verticalCenter
                size: card.metrics.iconSize(28)
                strokeWidth: 3
                color: "white"
            }
        }

        Rectangle {
            objectName: "wallet-breakdown"
            visible: card.walletState.showBreakdown
            Layout.fillWidth: true
            implicitHeight: breakdown.implicitHeight + 2 * card.s(12)
            radius: card.s(12)
            color: card.white(0.12)

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: card.breakdownTapped()
            }

            ColumnLayout {
                id: breakdown
                anchors.fill: parent
                anchors.margins: card.s(12)
                spacing: card.s(6)

                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        Layout.fillWidth: true
                        text: card.text("commissionBalance", "Commission balance")
                        textFormat: Text.PlainText
                        font.pixelSize: card.metrics.fontSize(13)
                        font.weight: Font.DemiBold
                        color: card.white(0.95)
                    }
                    AppIcon {
                        codePoint: 0xF05A
                        size: card.metrics.iconSize(16)
                        color: card.white(0.9)
                    }
                }
                // A fixed model: the rows stay while their amounts change, so
                // a reload never rebuilds them under the layout.
                Repeater {
                    model: ["total", "clearing", "available"]
                    RowLayout {
                        id: breakdownRow
                        required property string modelData
                        readonly property bool strong: modelData === "available"
                        objectName: "wallet-breakdown-" + modelData
                        Layout.fillWidth: true
                        // Label and amount share the row: the amount sits at the
                        // end however its text grows after a reload.
                        Text {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            elide: Text.ElideRight
                            text: breakdownRow.modelData === "total" ? card.text("total", "Total")
                                : breakdownRow.modelData === "clearing" ? card.text("clearing", "Clearing")
                                : card.text("availableBalance", "Available")
                            textFormat: Text.PlainText
                            font.pixelSize: card.metrics.fontSize(13)
                            font.weight: breakdownRow.strong ? Font.DemiBold : Font.Normal
                            color: card.white(breakdownRow.strong ? 0.95 : 0.75)
                        }
                        Text {
                            text: breakdownRow.modelData === "total" ? card.walletState.totalText
                                : breakdownRow.modelData === "clearing" ? card.walletState.clearingText
                                : card.walletState.availableText
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            horizontalAlignment: Text.AlignRight
                            textFormat: Text.PlainText
                            font.pixelSize: card.metrics.fontSize(13)
                            font.weight: breakdownRow.strong ? Font.Bold : Font.Medium
                            color: card.white(breakdownRow.strong ? 0.95 : 0.75)
                        }
                    }
                }
            }
        }

        Rectangle {
            id: withdraw
            objectName: "wallet-withdraw-button"
            Layout.fillWidth: true
            Layout.topMargin: card.s(4)
            implicitHeight: card.s(48)
            radius: card.s(12)
            color: withdrawArea.containsMouse ? card.white(0.12) : "transparent"
            border.width: 1.5
            border.color: card.white(0.9)

            Accessible.role: Accessible.Button
            Accessible.name: card.text("withdrawAction", "Withdraw")

            Row {
                anchors.centerIn: parent
                spacing: card.s(8)
                AppIcon {
                    visible: !card.walletState.withdrawalPending
                    anchors.verticalCenter: parent.verticalCenter
                    codePoint: 0xF062
                    size: card.metrics.iconSize(16)
                    color: "white"
                }
                LoadingSpinner {
                    objectName: "wallet-withdraw-busy"
                    visible: card.walletState.withdrawalPending
                    anchors.verticalCenter: parent.verticalCenter
                    size: card.metrics.iconSize(16)
                    strokeWidth: 2
                    color: "white"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.text("withdrawAction", "Withdraw")
                    textFormat: Text.PlainText
                    font.pixelSize: card.metrics.fontSize(15)
                    font.weight: Font.DemiBold
                    color: "white"
                }
            }
            MouseArea {
                id: withdrawArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: card.walletState.tapWithdraw()
            }
        }
    }
}
