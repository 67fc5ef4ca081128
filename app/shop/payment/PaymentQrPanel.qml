import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Shop

// The payment address as a code to scan, the method's instruction, the
// cash-back a promo brings, and the waiting line.
Flickable {
    id: panel
    objectName: "payment-qr-panel"
    required property PaymentScreenState screen
    readonly property var metrics: Responsive.metrics
    readonly property var messages: LocalizationScope.messages
    // Green 700 on the dark surface is too dim to read: green 300 there.
    readonly property color green700: Theme.dark ? "#81C784" : "#388E3C"
    function s(x) { return metrics.scale(x) }
    // The line that says the checks are failing appears at the foot of
    // the panel: it is scrolled up into sight rather than left under the
    // sheet's footer.
    function showTrouble() {
        if (!trouble.visible)
            return
        const bottom = column.y + trouble.y + trouble.height + s(16)
        contentY = Math.max(0, Math.min(contentHeight - height, Math.max(contentY, bottom - height)))
    }

    contentWidth: width
    contentHeight: Math.max(height, column.implicitHeight + 2 * s(16))
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    onContentHeightChanged: troubleCheck.restart()
    onHeightChanged: troubleCheck.restart()

    // Once the layout has settled, as a call from the event loop.
    Timer {
        id: troubleCheck
        interval: 0
        onTriggered: panel.showTrouble()
    }

    ColumnLayout {
        id: column
        width: Math.min(panel.width - 2 * panel.s(24), panel.s(480))
        anchors.horizontalCenter: parent.horizontalCenter
        y: panel.s(12)
        spacing: panel.s(14)

        Rectangle {
            objectName: "payment-qr-box"
            Layout.alignment: Qt.AlignHCenter
            width: panel.s(180) + 2 * panel.s(12)
            height: width
            radius: panel.s(12)
            color: "#FFFFFF"
            QrCodeView {
                objectName: "payment-qr-code"
                anchors.centerIn: parent
                width: panel.s(180)
                height: width
                level: QrCodeView.Low
                quietZone: panel.s(10)
                foreground: "black"
                background: "white"
                text: panel.screen.paymentUrl
            }
        }
        Text {
            objectName: "payment-qr-instruction"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: panel.screen.qrInstruction
            font.pixelSize: panel.metrics.fontSize(14)
            color: Theme.colors.onSurface
            opacity: 0.7
        }
        Rectangle {
            objectName: "payment-qr-cashback"
            Layout.fillWidth: true
            visible: panel.screen.qrCashbackText.length > 0
            implicitHeight: cashback.implicitHeight + 2 * panel.s(12)
            radius: panel.s(10)
            color: Qt.rgba(0.298, 0.686, 0.314, 0.1)
            RowLayout {
                id: cashback
                anchors.fill: parent
                anchors.margins: panel.s(12)
                spacing: panel.s(10)
                AppIcon {
                    codePoint: 0xF06B
                    size: panel.s(18)
                    color: panel.green700
                }
                Text {
                    objectName: "payment-qr-cashback-text"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    text: panel.screen.qrCashbackText
                    font.pixelSize: panel.metrics.fontSize(13)
                    font.weight: Font.DemiBold
                    color: panel.green700
                }
            }
        }
        Row {
            objectName: "payment-qr-waiting"
            Layout.alignment: Qt.AlignHCenter
            spacing: panel.s(8)
            LoadingSpinner {
                anchors.verticalCenter: parent.verticalCenter
                size: 16
                strokeWidth: 2
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: panel.messages ? panel.messages.waitingForPayment : ""
                font.pixelSize: panel.metrics.fontSize(13)
                color: Theme.colors.onSurface
                opacity: 0.5
            }
        }
        Text {
            id: trouble
            objectName: "payment-qr-check-trouble"
            Layout.fillWidth: true
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: panel.screen.checkTroubleText
            font.pixelSize: panel.metrics.fontSize(13)
            color: Theme.colors.error
            onVisibleChanged: troubleCheck.restart()
            onYChanged: troubleCheck.restart()
            onHeightChanged: troubleCheck.restart()
        }
    }
}
