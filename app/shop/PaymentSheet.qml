import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Shop

// The payment sheet the purchase entry opens (SheetPaymentLauncher): a
// bottom sheet 80 % of the window tall that no tap beside it, no drag and
// no Escape closes; its state decides when it goes, with the payment's
// result map or with none. Header, the body of the state, the action bar.
ModalRoute {
    id: route
    objectName: "payment-sheet-route"

    // The plan with "quantity", the total and the usable balance, in cents.
    property var product: ({})
    property real amount: 0
    property real availableBalance: 0
    property int quantity: 1

    readonly property var messages: LocalizationScope.messages
    readonly property var metrics: Responsive.metrics
    readonly property color onSurface: Theme.colors.onSurface
    property bool entered: false
    // The method-unavailable dialog shows in the sheet's place; the route
    // closes when the dialog does.
    property bool hidden: false
    readonly property bool shown: entered && open && !hidden

    function s(x) { return metrics.scale(x) }
    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    function text(name) { return messages ? messages[name] : "" }

    dismissible: false
    exitDuration: 200
    Component.onCompleted: {
        entered = true
        payment.start()
    }
    Component.onDestruction: payment.dispose()

    PaymentScreenState {
        id: payment
        objectName: "payment-state"
        view: sheet
        product: route.product
        amount: route.amount
        availableBalance: route.availableBalance
        quantity: route.quantity
        onCloseRequested: result => route.close(result)
        onMethodUnavailable: {
            route.hidden = true
            const dialog = VmxMessenger.showAppDialog(sheet, route.text("paymentMethodUnavailable"), 0xF071,
                                                      unavailableContent, unavailableAction, Theme.colors.error)
            if (dialog)
                dialog.then(() => route.close())
            else
                route.close()
        }
        onFocusRequested: field => {
            if (field === "expiry")
                cardForm.focusExpiry()
            else if (field === "cvc")
                cardForm.focusCvc()
        }
    }

    Component {
        id: unavailableContent
        Text {
            objectName: "payment-method-unavailable-text"
            text: route.text("paymentMethodNotAvailableYet")
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.colors.onSurface
            font.pixelSize: Responsive.metrics.fontSize(14)
        }
    }
    Component {
        id: unavailableAction
        AppDialogButton {
            objectName: "payment-method-unavailable-ok"
            label: LocalizationScope.messages ? LocalizationScope.messages.okButton : "OK"
            isPrimary: true
            onClicked: ModalRoute.close()
        }
    }

    // The barrier: it takes the taps and closes nothing.
    Rectangle {
        anchors.fill: parent
        color: "#8A000000"
        opacity: route.shown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        MouseArea { anchors.fill: parent }
    }

    Rectangle {
        id: sheet
        objectName: "payment-sheet"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, route.s(720))
        height: parent.height * 0.8
        y: route.shown ? parent.height - height : parent.height
        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
        radius: route.s(20)
        color: Theme.colors.surface
        // Only the top corners are rounded.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
        MouseArea { anchors.fill: parent }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            PaymentHeader {
                Layout.fillWidth: true
                screen: payment
            }

            Loader {
                id: body
                readonly property string key: payment.stateName.substring(14)
                objectName: "payment-body-" + key
                Layout.fillWidth: true
                Layout.fillHeight: true
                sourceComponent: key === "selectMethod" ? methodPanel
                               : key === "cardInput" ? cardPanel
                               : key === "qrCode" ? qrPanel
                               : key === "redirecting" || key === "polling" ? waitingPanel
                               : key === "success" ? successPanel
                               : key === "error" ? errorPanel
                               : processingPanel
            }

            PaymentActionBar {
                Layout.fillWidth: true
                screen: payment
            }
        }
    }

    Component { id: methodPanel; PaymentMethodPanel { screen: payment } }
    Component {
        id: cardPanel
        PaymentCardForm {
            id: form
            screen: payment
            Component.onCompleted: cardForm.target = form
        }
    }
    Component { id: qrPanel; PaymentQrPanel { screen: payment } }
    Component { id: waitingPanel; PaymentStatusPanel { screen: payment; kind: "waiting" } }
    Component { id: successPanel; PaymentStatusPanel { screen: payment; kind: "success" } }
    Component { id: errorPanel; PaymentStatusPanel { screen: payment; kind: "error" } }
    Component { id: processingPanel; PaymentStatusPanel { screen: payment; kind: "processing" } }

    // The card form while shown, for the focus moves.
    QtObject {
        id: cardForm
        property var target: null
        function focusExpiry() { if (target) target.focusExpiry() }
        function focusCvc() { if (target) target.focusCvc() }
    }
}
