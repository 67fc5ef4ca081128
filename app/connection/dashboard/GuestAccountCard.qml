import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui
import Quorval.Connection

// Invites a guest to create an account: the registration goes on top of
// the dashboard.
Rectangle {
    id: card

    property var messages
    signal createRequested()

    implicitHeight: row.implicitHeight + 28
    radius: 16
    color: "transparent"

    DiagonalWash {
        anchors.fill: parent
        radius: card.radius
        startColor: "#0F9BA8"
        endColor: "#0B2A4A"
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 14
        spacing: 12
        AppIcon {
            codePoint: 0xF007
            size: 20
            color: "#FFFFFF"
        }
        Text {
            Layout.fillWidth: true
            text: card.messages ? card.messages.usingTemporaryGuestAccount : ""
            color: "#FFFFFF"
            font.pixelSize: 14
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
        Rectangle {
            objectName: "dashboard-create-account"
            Layout.preferredHeight: label.implicitHeight + 16
            Layout.preferredWidth: label.implicitWidth + 28
            radius: height / 2
            color: area.pressed ? "#E0F2F1" : "#FFFFFF"
            Text {
                id: label
                anchors.centerIn: parent
                text: card.messages ? card.messages.createAccountNow : ""
                color: "#0B2A4A"
                font.pixelSize: 13
                font.weight: Font.Bold
                textFormat: Text.PlainText
            }
            MouseArea {
                id: area
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: DashboardNavigator.push("/register")
            }
        }
    }
}
