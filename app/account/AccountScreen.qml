import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Account

// The account page: the avatar, the account's details with their copy
// buttons and the delete row; for an account that is not a guest the
// delete row brings in the deletion view (the password, then for an
// e-mail account the mailed code). What it shows and does comes from its
// state.
Item {
    id: screen
    objectName: "account-screen"

    readonly property var messages: LocalizationScope.messages
    readonly property alias screenState: account
    readonly property var metrics: Responsive.metrics
    readonly property var activeSet: MembershipStyle.statusColors(account.membershipActive ? "active" : "expired")

    function t(name) { return messages ? messages[name] : "" }
    function faded(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    AccountScreenState {
        id: account
        view: screen
        codeInput: codeBoxes.codeState
        onDeletionEntered: fromStart => {
            exitRun.stop()
            if (fromStart)
                switcher.progress = 0
            switchRun.restart()
        }
        onDeletionLeft: {
            switchRun.stop()
            exitRun.restart()
        }
        onCodeStepExitRequested: exitRun.restart()
        onPasswordCleared: FormRules.clearTextField(passwordField.field)
        onCodeFocusRequested: codeBoxes.codeState.focusFirstBox()
        onSignedInChanged: if (!signedIn && hasProvider) Qt.callLater(account.leaveSignedOut)
    }
    Component.onCompleted: {
        account.attachProvider()
        if (account.hasProvider && !account.signedIn)
            Qt.callLater(account.leaveSignedOut)
    }
    Component.onDestruction: account.dispose()

    ViewSwitchAnimation { id: switcher }
    NumberAnimation {
        id: switchRun
        target: switcher; property: "progress"; to: 1; duration: 600
    }
    // The way back: Cancel's, behind the details, so that the next entry
    // comes in from the side again; the code step's, which then hands over
    // to the password step (after Cancel there is no code step to leave).
    NumberAnimation {
        id: exitRun
        target: switcher; property: "progress"; to: 0; duration: 600
        onFinished: account.finishCodeStepExit()
    }

    PageBackdrop {
        anchors.fill: parent
        visible: !account.hasProvider
        Text {
            objectName: "account-unavailable"
            anchors.centerIn: parent
            text: screen.t("serviceUnavailable")
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.pixelSize: 16
        }
    }

    // --- Details -------------------------------------------------------------
    PageBackdrop {
        objectName: "account-details"
        anchors.fill: parent
        visible: account.hasProvider && account.signedIn && !account.deletionVisible

        RowLayout {
            id: header
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12
            AppBackButton {
                objectName: "account-back"
                activeFocusOnTab: true
                onPressed: account.back()
            }
            Text {
                Layout.fillWidth: true
                text: screen.t("userInfo")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.colors.onSurface
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
        }

        Flickable {
            anchors.top: header.bottom
            anchors.topMargin: 16
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            contentHeight: details.height + 24
            clip: true

            Column {
                id: details
                width: Math.min(parent.width - 32, 720)
                x: (parent.width - width) / 2
                spacing: 0

                Item {
                    objectName: "account-avatar"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 100
                    height: 100
                    BoxShadow {
                        anchors.centerIn: avatar
                        boxWidth: 100
                        boxHeight: 100
                        radius: 50
                        offsetY: 4
                        blurRadius: 16
                        color: screen.activeSet ? screen.activeSet.shadow_color : "transparent"
                    }
                    Rectangle {
                        id: avatar
                        anchors.fill: parent
                        radius: 50
                        color: Theme.colors.primaryContainer
                        border.width: 3
                        border.color: screen.activeSet ? screen.activeSet.border_color : "transparent"
                        AppIcon {
                            visible: account.guest
                            anchors.centerIn: parent
                            codePoint: 0xF007
                            size: 40
                            color: Theme.colors.onPrimaryContainer
                        }
                        Text {
                            objectName: "account-initial"
                            visible: !account.guest
                            anchors.centerIn: parent
                            text: account.initial
                            textFormat: Text.PlainText
                            color: Theme.colors.onPrimaryContainer
                            font.pixelSize: 40
                            font.weight: Font.Bold
                        }
                    }
                    Rectangle {
                        objectName: "account-star-badge"
                        visible: account.membershipActive && !account.guest
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        width: 28
                        height: 28
                        radius: 14
                        color: "#FFD700"
                        border.width: 3
                        border.color: Theme.colors.surface
                        AppIcon { anchors.centerIn: parent; codePoint: 0xF005; size: 12; color: "white" }
                    }
                }
                Item { width: 1; height: 16 }
                Text {
                    objectName: "account-display-name"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: account.displayName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.colors.onSurface
                    font.pixelSize: 20
                    font.weight: Font.Bold
                }
                Item { width: 1; height: 24 }
                SectionTitle { title: screen.t("accountInformation") }
                Item { width: 1; height: 12 }
                SectionCard {
                    width: parent.width
                    height: rows.height + 32
                    Column {
                        id: rows
                        width: parent.width
                        AccountInfoRow {
                            width: parent.width
                            objectName: "account-row-name"
                            icon: 0xF007
                            label: screen.t("name")
                            value: account.displayName
                        }
                        AppDivider { width: parent.width }
                        AccountInfoRow {
                            width: parent.width
                            objectName: "account-row-identifier"
                            icon: account.usernameAccount ? 0xF007 : 0xF0E0
                            label: account.usernameAccount ? screen.t("username") : screen.t("email")
                            value: account.identifier
                        }
                        AppDivider { width: parent.width }
                        AccountInfoRow {
                            width: parent.width
                            objectName: "account-row-user-id"
                            icon: 0xF084
                            label: screen.t("uid")
                            value: account.maskedUserId
                            copyKey: "account-copy-user-id"
                            onCopied: account.copyUserId()
                        }
                        AppDivider { width: parent.width }
                        AccountInfoRow {
                            width: parent.width
                            objectName: "account-row-registered"
                            icon: 0xF133
                            label: screen.t("registered")
                            value: account.registrationDate === "" ? "-" : account.registrationDate
                        }
                        AppDivider { width: parent.width; visible: account.referralCode !== "" }
                        AccountInfoRow {
                            width: parent.width
                            objectName: "account-row-referral"
                            visible: account.referralCode !== ""
                            height: visible ? implicitHeight : 0
                            icon: 0xF0C0
                            label: screen.t("yourReferralCode")
                            value: account.referralCode
                            valueColor: Theme.colors.primary
                            copyKey: "account-copy-referral"
                            onCopied: account.copyReferralCode()
                        }
                        AppDivider { width: parent.width }
                        AccountInfoRow {
                            width: parent.width
                            objectName: "account-row-membership"
                            icon: 0xF058
                            label: screen.t("membership")
                            value: account.membershipActive ? screen.t("membershipActiveText")
                                : screen.t("membershipInactiveText")
                            valueColor: account.membershipActive ? Theme.colors.primary
                                : screen.faded(Theme.colors.onSurface, 0.48)
                        }
                    }
                }
                Item { width: 1; height: 32 }
                Rectangle {
                    objectName: "account-delete-row"
                    width: parent.width
                    height: 52
                    radius: 12
                    color: deleteTouch.pressed ? screen.faded(Theme.colors.error, 0.18) : screen.faded(Theme.colors.error, 0.1)
                    border.width: activeFocus ? 2 : 1
                    border.color: screen.faded(Theme.colors.error, activeFocus ? 1 : 0.3)
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Keys.onReturnPressed: account.onDeletePressed()
                    Keys.onSpacePressed: account.onDeletePressed()
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        AppIcon { codePoint: 0xF1F8; size: 16; color: Theme.colors.error; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: screen.t("deleteAccount")
                            textFormat: Text.PlainText
                            color: Theme.colors.error
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                        }
                    }
                    MouseArea {
                        id: deleteTouch
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: account.onDeletePressed()
                    }
                }
            }
        }
    }

    // --- Deletion --------------------------------------------------------------
    Rectangle {
        id: deletion
        objectName: "account-deletion"
        anchors.fill: parent
        visible: account.hasProvider && account.signedIn && account.deletionVisible
        color: Theme.dark ? "black" : "white"

        AccountBackdrop {
            anchors.fill: parent
            start: Theme.dark ? "#1E0F0F" : "#FFF5F5"
            middle: Theme.dark ? "#2E1A1A" : "#FFEBEE"
            end: Theme.dark ? "#3E2E2E" : "#FFCDD2"
        }

        Flickable {
            id: deletionScroll
            anchors.fill: parent
            contentHeight: Math.max(height, step.height + 96)
            clip: true
            FocusInView { flickable: deletionScroll }

            Item {
                objectName: "deletion-motion"
                width: parent.width
                height: Math.max(deletion.height, step.height + 96)
                opacity: switcher.fade
                Column {
                    id: step
                    objectName: "deletion-step"
                    width: Math.min(parent.width - 48, 480)
                    x: (parent.width - width) / 2 + switcher.slide * parent.width
                    y: Math.max(72, (parent.height - height) / 2)
                    spacing: 0

                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 80
                        height: 80
                        radius: 40
                        color: screen.faded(Theme.colors.error, 0.1)
                        border.width: 2
                        border.color: screen.faded(Theme.colors.error, 0.3)
                        AppIcon {
                            anchors.centerIn: parent
                            codePoint: account.codeStepVisible ? 0xF0E0 : 0xF1F8
                            size: 32
                            color: Theme.colors.error
                        }
                    }
                    Item { width: 1; height: 24 }
                    Text {
                        objectName: "deletion-title"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: account.codeStepVisible ? screen.t("verifyEmail") : screen.t("deleteAccount")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.colors.onSurface
                        font.pixelSize: 24
                        font.weight: Font.Bold
                    }
                    Item { width: 1; height: 12 }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: account.codeStepVisible ? screen.t("sentSixDigitCodeTo") : screen.t("deleteAccountConfirmation")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: screen.faded(Theme.colors.onSurface, 0.7)
                        font.pixelSize: 14
                    }

                    // Password step.
                    Column {
                        objectName: "deletion-password-step"
                        visible: !account.codeStepVisible
                        width: parent.width
                        Item { width: 1; height: 32 }
                        Rectangle {
                            objectName: "delete-warning-card"
                            width: parent.width
                            height: warningColumn.height + 32
                            radius: 12
                            color: screen.faded(Theme.colors.error, 0.1)
                            border.width: 1
                            border.color: screen.faded(Theme.colors.error, 0.3)
                            Column {
                                id: warningColumn
                                x: 16
                                y: 16
                                width: parent.width - 32
                                spacing: 12
                                Row {
                                    spacing: 8
                                    AppIcon { codePoint: 0xF071; size: 18; color: Theme.colors.error; anchors.verticalCenter: parent.verticalCenter }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: screen.t("warning")
                                        textFormat: Text.PlainText
                                        color: Theme.colors.error
                                        font.pixelSize: 15
                                        font.weight: Font.Bold
                                    }
                                }
                                Text {
                                    width: parent.width
                                    horizontalAlignment: Text.AlignLeft
                                    text: screen.t("deleteAccountWarning")
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    lineHeight: 1.5
                                    color: Theme.colors.onSurface
                                    font.pixelSize: 14
                                }
                            }
                        }
                        Item { width: 1; height: account.usernameAccount ? 12 : 0 }
                        Rectangle {
                            objectName: "delete-username-notice"
                            visible: account.usernameAccount
                            width: parent.width
                            height: visible ? noticeRow.height + 24 : 0
                            radius: 12
                            color: screen.faded(Theme.colors.primary, 0.08)
                            border.width: 1
                            border.color: screen.faded(Theme.colors.primary, 0.3)
                            Row {
                                id: noticeRow
                                x: 12
                                y: 12
                                width: parent.width - 24
                                spacing: 8
                                AppIcon { codePoint: 0xF05A; size: 16; color: Theme.colors.primary }
                                Text {
                                    width: parent.width - 24
                                    horizontalAlignment: Text.AlignLeft
                                    text: screen.t("usernameAccountDeletionNotice")
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    lineHeight: 1.4
                                    color: Theme.colors.onSurface
                                    font.pixelSize: 13
                                }
                            }
                        }
                        Item { width: 1; height: 24 }
                        AccountField {
                            id: passwordField
                            width: parent.width
                            fieldName: "delete-password"
                            label: screen.t("password")
                            hint: screen.t("enterPasswordToConfirm")
                            icon: 0xF023
                            secret: true
                            hidden: account.passwordHidden
                            field.readOnly: account.codeSending
                            onToggleHidden: account.togglePasswordHidden()
                            onTextChanged: account.password = text
                            onSubmitted: account.tapContinue()
                        }
                        Item { width: 1; height: 32 }
                        DeletionButton {
                            objectName: "delete-continue-button"
                            width: parent.width
                            label: account.usernameAccount ? screen.t("deleteMyAccount") : screen.t("continueLabel")
                            busy: account.loading
                            active: account.password !== ""
                            onPressed: account.tapContinue()
                        }
                        Item { width: 1; height: 16 }
                        AppButton {
                            objectName: "delete-cancel-button"
                            anchors.horizontalCenter: parent.horizontalCenter
                            variant: "text"
                            text: screen.t("cancel")
                            onClicked: account.cancelDeletion()
                        }
                    }

                    // Code step.
                    Column {
                        objectName: "deletion-code-step"
                        visible: account.codeStepVisible
                        width: parent.width
                        Item { width: 1; height: 4 }
                        Text {
                            objectName: "deletion-sent-to"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: screen.messages ? screen.messages.verificationAddress(account.email) : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Theme.colors.error
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                        Item { width: 1; height: 12 }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: screen.t("emailMayTakeFewMinutes")
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.italic: true
                            color: screen.faded(Theme.colors.onSurface, 0.5)
                            font.pixelSize: 13
                        }
                        Item { width: 1; height: 32 }
                        VerificationCodeInput {
                            id: codeBoxes
                            objectName: "delete-code-input"
                            width: parent.width
                            activeColor: Theme.colors.error
                            hasError: account.codeError !== ""
                            enabled: !account.loading
                            onEdited: account.codeEdited()
                            onCompleted: account.completeCode()
                        }
                        Text {
                            objectName: "delete-code-error"
                            visible: account.codeError !== ""
                            topPadding: 16
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: account.codeError
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Theme.colors.error
                            font.pixelSize: 13
                        }
                        Item { width: 1; height: 48 }
                        DeletionButton {
                            objectName: "delete-verify-button"
                            width: parent.width
                            label: screen.t("deleteMyAccount")
                            busy: account.loading
                            active: true
                            onPressed: account.tapVerify()
                        }
                        Item { width: 1; height: 16 }
                        Text {
                            objectName: "delete-resend"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            readonly property bool ready: account.resendCountdown <= 0
                            text: ready ? screen.t("resendCode")
                                : (screen.messages ? screen.messages.resendCodeIn(String(account.resendCountdown)) : "")
                            textFormat: Text.PlainText
                            color: ready ? Theme.colors.error : screen.faded(Theme.colors.onSurface, 0.5)
                            font.pixelSize: 14
                            font.weight: Font.Bold
                            // Always reachable: a focused line that starts counting
                            // keeps its focus and ignores Enter until it is ready.
                            activeFocusOnTab: true
                            Keys.onReturnPressed: account.resendDeletionCode()
                            Keys.onSpacePressed: account.resendDeletionCode()
                            MouseArea {
                                anchors.fill: parent
                                enabled: parent.ready
                                cursorShape: Qt.PointingHandCursor
                                onClicked: account.resendDeletionCode()
                            }
                            FocusRing {
                                // Around the words, not the whole line.
                                anchors.fill: undefined
                                anchors.centerIn: parent
                                width: parent.contentWidth + 16
                                height: parent.contentHeight + 8
                                corner: 4
                            }
                        }
                        Item { width: 1; height: 40 }
                    }
                }
            }
        }

        AppBackButton {
            objectName: "deletion-back"
            x: 16
            y: 16
            activeFocusOnTab: true
            onPressed: account.onDeletionBack()
        }
    }
}
