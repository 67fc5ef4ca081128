import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui

// What a guest account sees before paying: link a user name or an e-mail
// address first. Create-account closes it with true, cancel with false.
ModalRoute {
    id: route
    objectName: "guest-purchase-dialog"

    readonly property var messages: LocalizationScope.messages
    property bool entered: false
    function t(name) { return messages ? messages[name] : "" }

    exitDuration: 150
    Component.onCompleted: entered = true

    Rectangle {
        anchors.fill: parent
        color: "#8A000000"
        opacity: route.entered && route.open ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
    MouseArea { anchors.fill: parent; onClicked: route.dismiss() }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(440, route.width - 48)
        height: column.implicitHeight + 48
        radius: 24
        color: Theme.colors.surface
        MouseArea { anchors.fill: parent }

        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 24
            spacing: 16
            Text {
                Layout.fillWidth: true
                text: route.t("guestPurchaseTitle")
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.pixelSize: 18
                font.weight: 700
                color: Theme.colors.onSurface
            }
            Text {
                Layout.fillWidth: true
                text: route.t("beforeYouPayLinkAccount") + "\n\n" + route.t("guestDataWarning")
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.pixelSize: 14
                color: Theme.colors.onSurfaceVariant
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Item { Layout.fillWidth: true }
                AppButton {
                    objectName: "guest-purchase-cancel"
                    variant: "text"
                    text: route.t("cancel")
                    onClicked: route.close(false)
                }
                AppButton {
                    objectName: "guest-purchase-create"
                    text: route.t("createAccount")
                    onClicked: route.close(true)
                }
            }
        }
    }
}
