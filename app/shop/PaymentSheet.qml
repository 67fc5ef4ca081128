import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui

// The payment sheet the purchase entry opens (SheetPaymentLauncher): a
// bottom sheet that neither a tap beside it nor a drag closes. It takes
// the order and closes with the payment's result map, or with none. Until
// the payment flow stands here, it says so and closes with none.
ModalRoute {
    id: route
    objectName: "payment-sheet"

    property var product: ({})
    property real amount: 0
    property real availableBalance: 0
    property int quantity: 1

    readonly property var messages: LocalizationScope.messages
    property bool entered: false

    dismissible: false
    exitDuration: 200
    Component.onCompleted: entered = true

    Rectangle {
        anchors.fill: parent
        color: "#8A000000"
        opacity: route.entered && route.open ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }

    MouseArea { anchors.fill: parent }

    Rectangle {
        id: panel
        objectName: "payment-sheet-panel"
        width: Math.min(route.width, 640)
        height: column.implicitHeight + 48
        anchors.horizontalCenter: parent.horizontalCenter
        y: route.entered && route.open ? route.height - height : route.height
        Behavior on y { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
        radius: 24
        color: Theme.colors.surface

        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 24
            spacing: 16

            Text {
                Layout.fillWidth: true
                text: route.messages ? route.messages.selectPaymentMethod : ""
                textFormat: Text.PlainText
                font.pixelSize: 18
                font.weight: 700
                color: Theme.colors.onSurface
            }
            Text {
                objectName: "payment-sheet-amount"
                Layout.fillWidth: true
                text: Money.formatAud(route.amount)
                textFormat: Text.PlainText
                font.pixelSize: 16
                font.weight: 600
                color: Theme.colors.primary
            }
            Text {
                Layout.fillWidth: true
                text: route.messages ? route.messages.paymentMethodNotAvailableYet : ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.pixelSize: 14
                color: Theme.colors.onSurfaceVariant
            }
            AppButton {
                objectName: "payment-sheet-close"
                Layout.fillWidth: true
                text: route.messages ? route.messages.close : ""
                onClicked: route.close()
            }
        }
    }
}
