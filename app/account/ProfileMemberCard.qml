import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Account

// A signed-in account's card (guests included) on fixed dark navy, and
// its four shortcut tiles: side by side from 760 wide, the tiles under the
// card below that.
Item {
    id: block
    objectName: "profile-member-block"

    required property ProfileScreenState screenState
    readonly property var messages: LocalizationScope.messages
    readonly property bool sideBySide: width >= 760
    readonly property real cardWidth: sideBySide ? (width - 16) / 2 : width

    function t(name) { return messages ? messages[name] : "" }
    // A value after a label keeps its own direction (a date stays
    // 2026-04-21 after an Arabic label).
    function isolated(value) { return String.fromCharCode(0x2068) + value + String.fromCharCode(0x2069) }

    implicitHeight: sideBySide ? Math.max(card.height, tiles.height) : card.height + 14 + tiles.height

    Rectangle {
        id: card
        objectName: "profile-membership-card"
        width: block.cardWidth
        height: column.height + 2 * 18
        radius: 10
        color: "#0A2B43"
        border.width: 1
        border.color: Theme.colors.outlineVariant

        Column {
            id: column
            x: 18
            y: 18
            width: parent.width - 36
            spacing: 14

            Row {
                width: parent.width
                spacing: 12
                Text {
                    objectName: "profile-member-name"
                    width: parent.width - accountButton.width - parent.spacing
                    horizontalAlignment: Text.AlignLeft
                    anchors.verticalCenter: parent.verticalCenter
                    text: block.screenState.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: "#F0FBFF"
                    font.pixelSize: 22
                    font.weight: Font.Bold
                }
                Rectangle {
                    id: accountButton
                    objectName: "profile-my-account-button"
                    anchors.verticalCenter: parent.verticalCenter
                    width: accountRow.width + 20
                    height: 32
                    radius: 8
                    color: accountTouch.pressed || activeFocus ? "#26FFFFFF" : "transparent"
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Keys.onReturnPressed: block.screenState.openAccountPage()
                    Keys.onSpacePressed: block.screenState.openAccountPage()
                    Row {
                        id: accountRow
                        anchors.centerIn: parent
                        spacing: 6
                        AppIcon { codePoint: 0xF4FE; size: 15; color: "#9ABCCC"; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            text: block.t("userInfo")
                            textFormat: Text.PlainText
                            color: "#F0FBFF"
                            font.pixelSize: 12
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    MouseArea {
                        id: accountTouch
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: block.screenState.openAccountPage()
                    }
                }
            }

            Text {
                objectName: "profile-member-identifier"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                // A guest has no address or name to label: the line says what
                // the account is.
                text: block.screenState.visitor === "guest" ? block.screenState.identifier
                    : (block.screenState.usernameAccount ? block.t("username") : block.t("email")) + ": "
                        + block.isolated(block.screenState.identifier)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: "#F0FBFF"
                font.pixelSize: 12
            }

            // A guest's account lives on this device only; one who already
            // has an account gets to it from here.
            Rectangle {
                id: guestSignIn
                objectName: "profile-guest-sign-in"
                visible: block.screenState.visitor === "guest"
                anchors.left: parent.left
                width: Math.min(parent.width, guestSignInLabel.implicitWidth + 14 + 8 + 24)
                height: Math.max(32, guestSignInLabel.implicitHeight + 12)
                radius: 8
                color: guestSignInTouch.pressed ? "#33FFFFFF" : "#1AFFFFFF"
                border.width: activeFocus ? 2 : 1
                border.color: activeFocus ? "#75DCEB" : "#31536B"
                activeFocusOnTab: visible
                Accessible.role: Accessible.Button
                Accessible.name: guestSignInLabel.text
                Keys.onReturnPressed: block.screenState.openSignIn()
                Keys.onSpacePressed: block.screenState.openSignIn()
                Row {
                    id: guestSignInRow
                    anchors.centerIn: parent
                    spacing: 8
                    AppIcon { codePoint: 0xF2F6; size: 14; color: "#75DCEB"; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        id: guestSignInLabel
                        objectName: "profile-guest-sign-in-label"
                        width: Math.min(implicitWidth, guestSignIn.width - 24 - 14 - 8)
                        anchors.verticalCenter: parent.verticalCenter
                        text: block.t("signInToExistingAccount")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: "#F0FBFF"
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                }
                MouseArea {
                    id: guestSignInTouch
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: block.screenState.openSignIn()
                }
            }

            Item {
                objectName: "profile-user-id-line"
                width: parent.width
                height: idRow.height
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Keys.onReturnPressed: block.screenState.copyUserId()
                Keys.onSpacePressed: block.screenState.copyUserId()
                Row {
                    id: idRow
                    spacing: 8
                    width: parent.width
                    Text {
                        objectName: "profile-user-id"
                        width: Math.min(implicitWidth, idRow.width - 23)
                        horizontalAlignment: Text.AlignLeft
                        text: block.t("uid") + ": " + block.isolated(block.screenState.maskedUserId)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: parent.parent.activeFocus ? "#FFFFFF" : "#F0FBFF"
                        font.pixelSize: 11
                    }
                    AppIcon { codePoint: 0xF0C5; regular: true; size: 15; color: "#9ABCCC" }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: block.screenState.copyUserId()
                }
            }

            AppProgressBar {
                objectName: "profile-membership-progress"
                visible: block.screenState.refreshingMembership
                width: parent.width
            }

            Rectangle {
                objectName: "profile-membership-badge"
                // At the start of the line, the right in a right-to-left language.
                anchors.left: parent.left
                visible: !block.screenState.refreshingMembership && block.screenState.statusText !== ""
                width: badgeText.implicitWidth + 20
                height: badgeText.implicitHeight + 8
                radius: 24
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: block.screenState.badgeStart }
                    GradientStop { position: 1; color: block.screenState.badgeEnd }
                }
                Text {
                    id: badgeText
                    objectName: "profile-membership-badge-text"
                    anchors.centerIn: parent
                    text: block.screenState.statusText.toUpperCase()
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 10
                    font.weight: Font.Bold
                }
            }

            Text {
                objectName: "profile-registered"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: block.t("registered") + ": " + block.isolated(block.screenState.registrationDate)
                textFormat: Text.PlainText
                color: "#F0FBFF"
                font.pixelSize: 11
            }
        }
    }

    Grid {
        id: tiles
        objectName: "profile-member-tiles"
        x: block.sideBySide ? block.cardWidth + 16 : 0
        y: block.sideBySide ? 0 : card.height + 14
        width: block.cardWidth
        columns: 2
        spacing: 10
        readonly property real cell: (width - spacing) / 2

        Repeater {
            model: [
                {key: "profile-wallet-entry", icon: 0xF555, label: "walletShortcut", to: "/wallet"},
                {key: "profile-orders-entry", icon: 0xF543, label: "orders", to: "/order"},
                {key: "profile-devices-entry", icon: 0xF3FA, label: "devices", to: "/device"},
                {key: "profile-referral-entry", icon: 0xF234, label: "referral", to: "/referral"}
            ]
            ProfileShortcutTile {
                required property var modelData
                objectName: modelData.key
                width: tiles.cell
                accent: Theme.colors.primary
                icon: modelData.icon
                label: block.t(modelData.label)
                value: modelData.key === "profile-wallet-entry" ? "$*** AUD"
                    : modelData.key === "profile-orders-entry" ? block.t("viewDetails")
                    : modelData.key === "profile-devices-entry" ? block.screenState.devicesValue
                    : block.screenState.referralValue
                onTapped: block.screenState.openShortcut(modelData.to)
            }
        }
    }
}
