import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Api
import Quorval.Account

// The sign-in screen: the sign-in form, or in the same place the password
// reset (the request, then the mailed code). Layout and binding only; the
// state decides.
Item {
    id: screen
    objectName: "login-screen"

    readonly property var messages: LocalizationScope.messages
    readonly property var metrics: Responsive.metrics
    readonly property alias loginState: login
    readonly property ApiProvider api: login.api
    readonly property bool busy: api !== null && api.isLoading
    readonly property real sideInset: Math.max(metrics.symmetricPadding(24).left, (width - 480) / 2)

    function text(name) { return screen.messages ? screen.messages[name] : "" }

    LoginScreenState {
        id: login
        view: screen
        codeInput: codeBoxes.codeState
        onResetEntered: {
            resetExit.stop()
            resetEnter.restart()
        }
        onResetExitRequested: {
            resetEnter.stop()
            resetExit.restart()
        }
        onResetFieldsCleared: {
            FormRules.clearTextField(resetEmailField.field)
            FormRules.clearTextField(newPasswordField.field)
            FormRules.clearTextField(confirmPasswordField.field)
        }
    }
    Component.onDestruction: login.dispose()
    // Set by the route after an expired session: the account's name, typed
    // in, so that only the password is left to type.
    property string prefillIdentifier: ""
    Component.onCompleted: {
        if (prefillIdentifier.length > 0 && identifierField.text.length === 0)
            identifierField.text = prefillIdentifier
    }

    AccountBackdrop { anchors.fill: parent }

    // The reset view's way in and out: a fade while it slides from the right.
    property real resetProgress: 0
    NumberAnimation {
        id: resetEnter
        target: screen; property: "resetProgress"; from: 0; to: 1; duration: 600; easing.type: Easing.OutCubic
    }
    NumberAnimation {
        id: resetExit
        target: screen; property: "resetProgress"; to: 0; duration: 600; easing.type: Easing.OutCubic
        onFinished: login.finishResetExit()
    }

    // First in the Tab order, as it is first in reading order; drawn above
    // the views that scroll under it.
    AppBackButton {
        objectName: "login-back"
        x: screen.metrics.scale(16)
        y: screen.metrics.scale(16)
        z: 1
        activeFocusOnTab: true
        onPressed: login.goBack()
    }

    Flickable {
        id: signInScroll
        objectName: "login-sign-in-view"
        anchors.fill: parent
        visible: !login.resetMode
        contentHeight: signInColumn.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        FocusInView { flickable: signInScroll }

        // The sign-in screen fades in without rising.
        EntranceView {
            width: signInScroll.width
            height: signInColumn.implicitHeight
            duration: 800
            slides: false

            Column {
                id: signInColumn
                x: screen.sideInset
                width: signInScroll.width - 2 * screen.sideInset
                spacing: 0

                Item { width: 1; height: screen.metrics.scale(60) }
                RoundedImage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: screen.metrics.scale(120)
                    height: width
                    radius: screen.metrics.scale(12)
                    source: "assets/logo.png"
                }
                Item { width: 1; height: screen.metrics.scale(24) }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: screen.text("welcomeBack")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: screen.metrics.fontSize(28)
                    font.weight: Font.Bold
                    color: Theme.colors.onSurface
                }
                Item { width: 1; height: screen.metrics.scale(8) }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: screen.text("signInSubtitle")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: screen.metrics.fontSize(16)
                    color: Theme.colors.onSurface
                    opacity: 0.6
                }
                Item { width: 1; height: screen.metrics.scale(44) }
                AccountField {
                    id: identifierField
                    width: parent.width
                    fieldName: "login-identifier"
                    label: screen.text("emailOrUsername")
                    icon: 0xF007
                    errorText: login.identifierError
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    onTextChanged: login.identifier = text
                    onSubmitted: login.tapSignIn()
                }
                Item { width: 1; height: screen.metrics.scale(16) }
                AccountField {
                    id: passwordField
                    width: parent.width
                    fieldName: "login-password"
                    label: screen.text("password")
                    icon: 0xF023
                    secret: true
                    hidden: login.passwordHidden
                    errorText: login.passwordError
                    onTextChanged: login.password = text
                    onSubmitted: login.tapSignIn()
                    onToggleHidden: login.togglePasswordHidden()
                }
                Item { width: 1; height: screen.metrics.scale(32) }
                PrimaryButton {
                    objectName: "login_button"
                    width: parent.width
                    visible: screen.api !== null
                    label: screen.text("signIn")
                    icon: 0xF2F6
                    isLoading: screen.busy
                    onPressed: login.tapSignIn()
                }
                Item { width: 1; height: screen.metrics.scale(16) }
                AppButton {
                    objectName: "login-forgot-password"
                    anchors.horizontalCenter: parent.horizontalCenter
                    variant: "text"
                    text: screen.text("forgotPassword")
                    font.weight: Font.Medium
                    onClicked: login.openReset()
                }
                Item { width: 1; height: screen.metrics.scale(24) }
                Row {
                    width: parent.width
                    spacing: screen.metrics.scale(12)
                    Rectangle {
                        width: (parent.width - orText.width) / 2 - parent.spacing
                        height: 1
                        anchors.verticalCenter: parent.verticalCenter
                        color: Theme.colors.outlineVariant
                    }
                    Text {
                        id: orText
                        text: "OR"
                        textFormat: Text.PlainText
                        color: Theme.colors.onSurface
                        opacity: 0.5
                        font.pixelSize: screen.metrics.fontSize(12)
                    }
                    Rectangle {
                        width: (parent.width - orText.width) / 2 - parent.spacing
                        height: 1
                        anchors.verticalCenter: parent.verticalCenter
                        color: Theme.colors.outlineVariant
                    }
                }
                Item { width: 1; height: screen.metrics.scale(24) }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: screen.text("dontHaveAccount")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.colors.onSurface
                    opacity: 0.6
                    font.pixelSize: screen.metrics.fontSize(14)
                }
                Item { width: 1; height: screen.metrics.scale(12) }
                AppButton {
                    objectName: "login-create-account"
                    width: parent.width
                    height: screen.metrics.scale(48)
                    variant: "outlined"
                    text: screen.text("createAccount")
                    font.weight: Font.Bold
                    onClicked: login.createAccount()
                }
                Item { width: 1; height: screen.metrics.scale(40) }
            }
        }
    }

    Flickable {
        id: resetScroll
        objectName: "login-reset-view"
        anchors.fill: parent
        visible: login.resetMode
        opacity: screen.resetProgress
        contentHeight: resetColumn.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        transform: Translate { x: (1 - screen.resetProgress) * resetScroll.width }
        FocusInView { flickable: resetScroll }

        Column {
            id: resetColumn
            x: screen.sideInset
            width: resetScroll.width - 2 * screen.sideInset
            spacing: 0

            Item { width: 1; height: screen.metrics.scale(60) }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: screen.metrics.scale(80)
                height: width
                radius: width / 2
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.colors.primary }
                    GradientStop { position: 1; color: Theme.colors.secondary }
                }
                AppIcon {
                    anchors.centerIn: parent
                    codePoint: login.resetStep === 0 ? 0xF023 : 0xF0E0
                    size: screen.metrics.iconSize(40)
                    color: "white"
                }
            }
            Item { width: 1; height: screen.metrics.scale(24) }
            Text {
                objectName: "login-reset-title"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: login.resetStep === 0 ? screen.text("resetPassword") : screen.text("enterVerificationCode")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: screen.metrics.fontSize(24)
                font.weight: Font.Bold
                color: Theme.colors.onSurface
            }
            Item { width: 1; height: screen.metrics.scale(12) }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: login.resetStep === 0 ? screen.text("resetPasswordExplanation") : screen.text("enterSixDigitCode")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: screen.metrics.fontSize(15)
                color: Theme.colors.onSurface
                opacity: 0.7
            }
            Item { width: 1; height: screen.metrics.scale(12); visible: login.resetStep === 1 }
            Text {
                visible: login.resetStep === 1
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: screen.text("emailMayTakeFewMinutes")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: screen.metrics.fontSize(13)
                font.italic: true
                color: Theme.colors.onSurface
                opacity: 0.5
            }
            Item { width: 1; height: screen.metrics.scale(16) }
            Row {
                objectName: "login-reset-steps"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: screen.metrics.scale(8)
                Rectangle {
                    width: screen.metrics.scale(login.resetStep === 0 ? 24 : 8)
                    height: screen.metrics.scale(8)
                    radius: height / 2
                    color: Theme.colors.primary
                }
                Rectangle {
                    width: screen.metrics.scale(login.resetStep === 1 ? 24 : 8)
                    height: screen.metrics.scale(8)
                    radius: height / 2
                    color: login.resetStep === 1 ? Theme.colors.primary
                                                 : Qt.rgba(Theme.colors.outline.r, Theme.colors.outline.g,
                                                           Theme.colors.outline.b, 0.3)
                }
            }
            Item { width: 1; height: screen.metrics.scale(48) }
            Column {
                width: parent.width
                visible: login.resetStep === 0
                spacing: screen.metrics.scale(16)
                AccountField {
                    id: resetEmailField
                    width: parent.width
                    fieldName: "login-reset-email"
                    label: screen.text("email")
                    icon: 0xF0E0
                    text: login.resetEmail
                    field.readOnly: login.resetCodeSending
                    errorText: login.resetEmailError
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    onTextChanged: login.resetEmail = text
                    onSubmitted: login.tapResetAction()
                }
                AccountField {
                    id: newPasswordField
                    width: parent.width
                    fieldName: "login-new-password"
                    label: screen.text("newPassword")
                    icon: 0xF023
                    secret: true
                    hidden: login.newPasswordHidden
                    field.readOnly: login.resetCodeSending
                    onTextChanged: login.newPassword = text
                    onSubmitted: login.tapResetAction()
                    onToggleHidden: login.toggleNewPasswordHidden()
                }
                AccountField {
                    id: confirmPasswordField
                    width: parent.width
                    fieldName: "login-confirm-password"
                    label: screen.text("confirmPassword")
                    icon: 0xF023
                    secret: true
                    hidden: login.confirmPasswordHidden
                    field.readOnly: login.resetCodeSending
                    onTextChanged: login.confirmPassword = text
                    onSubmitted: login.tapResetAction()
                    onToggleHidden: login.toggleConfirmPasswordHidden()
                }
            }
            VerificationCodeInput {
                id: codeBoxes
                objectName: "login-code-input"
                width: parent.width
                visible: login.resetStep === 1
                // No second completion while the code is on its way.
                enabled: !screen.busy
                onCompleted: login.completeCode()
            }
            Item { width: 1; height: screen.metrics.scale(32) }
            PrimaryButton {
                objectName: "reset_password_button"
                width: parent.width
                visible: screen.api !== null
                label: login.resetStep === 0 ? screen.text("sendVerificationCode") : screen.text("resetPassword")
                isLoading: screen.busy
                onPressed: login.tapResetAction()
            }
            Item { width: 1; height: screen.metrics.scale(40) }
        }
    }

}
