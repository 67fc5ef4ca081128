import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Shop

// The processing, waiting (redirect or confirmation), success and error
// panels: centred items in a scrolling view.
Flickable {
    id: panel
    required property PaymentScreenState screen
    // "processing", "waiting", "success" or "error"
    property string kind: "processing"
    readonly property var metrics: Responsive.metrics
    readonly property var messages: LocalizationScope.messages
    readonly property color green: "#4CAF50"
    function s(x) { return metrics.scale(x) }
    function t(name) { return messages ? messages[name] : "" }
    function tinted(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    objectName: "payment-panel-" + kind
    contentWidth: width
    contentHeight: Math.max(height, column.implicitHeight + 2 * s(24))
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    ColumnLayout {
        id: column
        width: Math.min(panel.width - 2 * panel.s(24), panel.s(480))
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(panel.s(24), (panel.height - implicitHeight) / 2)
        spacing: panel.s(16)

        LoadingSpinner {
            objectName: "payment-status-spinner"
            Layout.alignment: Qt.AlignHCenter
            visible: panel.kind === "processing" || panel.kind === "waiting"
            size: panel.s(40)
        }
        Rectangle {
            objectName: "payment-status-badge"
            Layout.alignment: Qt.AlignHCenter
            visible: panel.kind === "success" || panel.kind === "error"
            width: panel.s(88)
            height: width
            radius: width / 2
            color: panel.tinted(panel.kind === "success" ? panel.green : Theme.colors.error, 0.1)
            AppIcon {
                anchors.centerIn: parent
                codePoint: panel.kind === "success" ? 0xF058 : 0xF071
                regular: panel.kind === "success"
                size: panel.s(44)
                color: panel.kind === "success" ? panel.green : Theme.colors.error
            }
        }
        Text {
            objectName: "payment-status-text"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: panel.kind === "processing" ? panel.t("thisMayTakeAMoment")
                : panel.kind === "waiting" ? (panel.screen.stateName === "_PaymentState.redirecting"
                                              ? panel.t("redirecting") : panel.t("confirmingYourPayment"))
                : panel.kind === "success" ? panel.t("paymentSuccessful")
                : panel.screen.errorText
            font.pixelSize: panel.metrics.fontSize(panel.kind === "success" ? 18 : 15)
            font.weight: panel.kind === "success" ? Font.Bold : Font.Normal
            color: panel.kind === "success" ? panel.green
                 : panel.kind === "error" ? Theme.colors.error : Theme.colors.onSurface
            opacity: panel.kind === "processing" || panel.kind === "waiting" ? 0.7 : 1
        }
        Text {
            objectName: "payment-browser-hint"
            Layout.fillWidth: true
            visible: panel.kind === "waiting"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: panel.t("completePaymentInBrowser")
            font.pixelSize: panel.metrics.fontSize(14)
            color: Theme.colors.onSurface
            opacity: 0.5
        }
        Text {
            objectName: "payment-countdown"
            Layout.fillWidth: true
            visible: panel.kind === "waiting"
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: panel.messages ? panel.messages.nextCheckIn(panel.screen.secondsToNextCheck) : ""
            font.pixelSize: panel.metrics.fontSize(14)
            color: Theme.colors.onSurface
            opacity: 0.5
        }
        Text {
            objectName: "payment-check-trouble"
            Layout.fillWidth: true
            visible: panel.kind === "waiting" && text.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: panel.screen.checkTroubleText
            font.pixelSize: panel.metrics.fontSize(13)
            color: Theme.colors.error
        }
    }
}
