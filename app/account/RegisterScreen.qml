import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Account

// The registration screen: the user-name or e-mail form, and the e-mail
// way's code step. Layout and binding only; the state decides.
Item {
    id: screen
    objectName: "register-screen"

    // Set by the route when the query's "from" is "purchase".
    property bool fromPurchase: false

    readonly property var messages: LocalizationScope.messages
    readonly property var metrics: Responsive.metrics
    readonly property alias registerState: reg
    readonly property real sideInset: Math.max(metrics.symmetricPadding(24).left, (width - 520) / 2)
    readonly property real gap: FormRules.responsiveGap(metrics, undefined)

    function text(name) { return screen.messages ? screen.messages[name] : "" }
    function openLegal(seam) {
        if (typeof seam === "function")
            seam(screen)
    }

    RegisterScreenState {
        id: reg
        view: screen
        fromPurchase: screen.fromPurchase
        codeInput: codeBoxes.codeState
        onCodeStepEntered: {
            codeExit.stop()
            codeEnter.restart()
        }
        onLeaveCodeStepRequested: {
            codeEnter.stop()
            codeExit.restart()
        }
    }
    Component.onDestruction: reg.dispose()

    AccountBackdrop { anchors.fill: parent }

    property real codeProgress: 0
    NumberAnimation {
        id: codeEnter
        target: screen; property: "codeProgress"; from: 0; to: 1; duration: 600; easing.type: Easing.OutCubic
    }
    NumberAnimation {
        id: codeExit
        target: screen; property: "codeProgress"; to: 0; duration: 600; easing.type: Easing.OutCubic
        onFinished: reg.finishLeaveCodeStep()
    }

    // First in the Tab order, as it is first in reading order; drawn above
    // the views that scroll under it.
    AppBackButton {
        objectName: "register-back"
        x: screen.metrics.scale(16)
        y: screen.metrics.scale(16)
        z: 1
        activeFocusOnTab: true
        onPressed: reg.goBack()
    }

    Flickable {
        id: formScroll
        objectName: "register-form-view"
        anchors.fill: parent
        visible: !reg.codeSent
        contentHeight: form.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        FocusInView { flickable: formScroll }

        EntranceView {
            width: formScroll.width
            height: form.implicitHeight

            Column {
                id: form
                x: screen.sideInset
                width: formScroll.width - 2 * screen.sideInset
                spacing: screen.gap * 0.6

                Item { width: 1; height: screen.metrics.scale(40) }
                RoundedImage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: screen.metrics.scale(88)
                    height: width
                    radius: screen.metrics.scale(12)
                    source: "assets/logo.png"
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: screen.text("createAccount")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: screen.metrics.fontSize(26)
                    font.weight: Font.Bold
                    color: Theme.colors.onSurface
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: screen.messages ? screen.messages.startJourneyWith(screen.messages.appName) : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: screen.metrics.fontSize(15)
                    color: Theme.colors.onSurface
                    opacity: 0.6
                }
                Text {
                    width: parent.width
                    text: screen.text("howDoYouWantToSignUp")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: screen.metrics.fontSize(14)
                    font.weight: Font.DemiBold
                    color: Theme.colors.onSurface
                }
                Row {
                    width: parent.width
                    spacing: screen.metrics.scale(12)
                    SignupModeTile {
                        objectName: "register-mode-username"
                        width: (parent.width - parent.spacing) / 2
                        current: !reg.emailMode
                        icon: 0xF007
                        label: screen.text("username")
                        onChosen: reg.emailMode = false
                    }
                    SignupModeTile {
                        objectName: "register-mode-email"
                        width: (parent.width - parent.spacing) / 2
                        current: reg.emailMode
                        icon: 0xF0E0
                        label: screen.text("email")
                        onChosen: reg.emailMode = true
                    }
                }
                Rectangle {
                    id: notice
                    objectName: reg.emailMode ? "register-notice-email" : "register-notice-username"
                    readonly property color tint: reg.emailMode ? Theme.colors.primary : Theme.colors.error
                    width: parent.width
                    height: noticeRow.implicitHeight + screen.metrics.scale(24)
                    radius: screen.metrics.radius(12)
                    color: Qt.rgba(tint.r, tint.g, tint.b, 0.08)
                    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.3)
                    Row {
                        id: noticeRow
                        x: screen.metrics.scale(12)
                        y: screen.metrics.scale(12)
                        width: parent.width - 2 * x
                        spacing: screen.metrics.scale(10)
                        AppIcon {
                            id: noticeIcon
                            codePoint: reg.emailMode ? 0xF05A : 0xF071
                            size: screen.metrics.iconSize(18)
                            color: notice.tint
                        }
                        Text {
                            width: parent.width - noticeIcon.width - parent.spacing
                            text: reg.emailMode ? screen.text("resetWithCodeToThisEmail") : screen.text("usernameAccountWarning")
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: screen.metrics.fontSize(13)
                            color: Theme.colors.onSurface
                        }
                    }
                }
                AccountField {
                    id: usernameField
                    width: parent.width
                    visible: !reg.emailMode
                    fieldName: "register-username"
                    label: screen.text("username")
                    hint: screen.text("usernameLengthHint")
                    icon: 0xF007
                    errorText: reg.usernameError
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    onTextChanged: reg.username = text
                    onSubmitted: reg.tapSubmit()
                    FieldFormat { target: usernameField.field; formatters: ["allow:[A-Za-z0-9]", "max:20"] }
                }
                AccountField {
                    id: emailField
                    width: parent.width
                    visible: reg.emailMode
                    fieldName: "register-email"
                    label: screen.text("email")
                    icon: 0xF0E0
                    errorText: reg.emailError
                    field.readOnly: reg.codeSending
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    onTextChanged: reg.email = text
                    onSubmitted: reg.tapSubmit()
                }
                AccountField {
                    width: parent.width
                    fieldName: "register-password"
                    label: screen.text("password")
                    icon: 0xF023
                    secret: true
                    hidden: reg.passwordHidden
                    errorText: reg.passwordError
                    field.readOnly: reg.codeSending
                    onTextChanged: reg.password = text
                    onSubmitted: reg.tapSubmit()
                    onToggleHidden: reg.togglePasswordHidden()
                }
                AccountField {
                    width: parent.width
                    fieldName: "register-confirm-password"
                    label: screen.text("confirmPassword")
                    icon: 0xF023
                    secret: true
                    hidden: reg.confirmPasswordHidden
                    errorText: reg.confirmPasswordError
                    field.readOnly: reg.codeSending
                    onTextChanged: reg.confirmPassword = text
                    onSubmitted: reg.tapSubmit()
                    onToggleHidden: reg.toggleConfirmPasswordHidden()
                }
                AccountField {
                    id: referralField
                    width: parent.width
                    fieldName: "register-referral-code"
                    label: screen.text("referralCodeOptional")
                    hint: reg.referrerBonusDays >= 0 && screen.messages
                          ? screen.messages.getExtraDaysFree(reg.referrerBonusDays) : ""
                    icon: 0xF06B
                    inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                    onTextChanged: reg.referralCode = text
                    onSubmitted: reg.tapSubmit()
                    FieldFormat { target: referralField.field; formatters: ["max:32", "allow:[A-Za-z0-9-]", "upper"] }
                }
                // Both consent rows are a bare box and a label of the same
                // size beside it, so that the boxes and the labels line up.
                Row {
                    width: parent.width
                    spacing: 0
                    AppCheckBox {
                        id: ageBox
                        objectName: "register-age"
                        checked: reg.ageConfirmed
                        onToggled: reg.ageConfirmed = checked
                        Accessible.name: ageLabel.text
                    }
                    Text {
                        id: ageLabel
                        objectName: "register-age-label"
                        width: parent.width - ageBox.width
                        anchors.verticalCenter: ageBox.verticalCenter
                        horizontalAlignment: Text.AlignLeft
                        text: screen.text("confirmAtLeast13YearsOld")
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font.pixelSize: screen.metrics.fontSize(13)
                        color: Theme.colors.onSurface
                        // The label ticks its box, as a box's own label does.
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: {
                                ageBox.toggle()
                                ageBox.toggled()
                            }
                        }
                    }
                }
                Row {
                    width: parent.width
                    spacing: 0
                    AppCheckBox {
                        id: termsBox
                        objectName: "register-terms"
                        checked: reg.termsAccepted
                        onToggled: reg.termsAccepted = checked
                        Accessible.name: screen.text("iAcceptThe") + " " + screen.text("termsOfUse") + " "
                                         + screen.text("andWord") + " " + screen.text("privacyPolicy")
                    }
                    Flow {
                        objectName: "register-terms-label"
                        width: parent.width - termsBox.width
                        anchors.verticalCenter: termsBox.verticalCenter
                        spacing: screen.metrics.scale(4)
                        Text {
                            text: screen.text("iAcceptThe")
                            textFormat: Text.PlainText
                            font.pixelSize: screen.metrics.fontSize(13)
                            color: Theme.colors.onSurface
                        }
                        LinkText {
                            objectName: "register-terms-entry"
                            text: screen.text("termsOfUse")
                            font.pixelSize: screen.metrics.fontSize(13)
                            onActivated: screen.openLegal(AreaSeams.showTermsOfUse)
                        }
                        Text {
                            text: screen.text("andWord")
                            textFormat: Text.PlainText
                            font.pixelSize: screen.metrics.fontSize(13)
                            color: Theme.colors.onSurface
                        }
                        LinkText {
                            objectName: "register-privacy-entry"
                            text: screen.text("privacyPolicy")
                            font.pixelSize: screen.metrics.fontSize(13)
                            onActivated: screen.openLegal(AreaSeams.showPrivacyPolicy)
                        }
                    }
                }
                PrimaryButton {
                    objectName: "register-submit"
                    width: parent.width
                    label: reg.emailMode ? screen.text("sendVerificationCode") : screen.text("createAccount")
                    isLoading: reg.submitBusy
                    onPressed: reg.tapSubmit()
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: screen.metrics.scale(4)
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: screen.text("alreadyHaveAccount")
                        textFormat: Text.PlainText
                        font.pixelSize: screen.metrics.fontSize(14)
                        color: Theme.colors.onSurface
                        opacity: 0.7
                    }
                    AppButton {
                        objectName: "register-sign-in"
                        variant: "text"
                        text: screen.text("signIn")
                        font.weight: Font.Bold
                        onClicked: reg.signInInstead()
                    }
                }
                Item { width: 1; height: screen.metrics.scale(32) }
            }
        }
    }

    Flickable {
        id: codeScroll
        objectName: "register-code-view"
        anchors.fill: parent
        visible: reg.codeSent
        opacity: screen.codeProgress
        contentHeight: codeColumn.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        transform: Translate { x: (1 - screen.codeProgress) * codeScroll.width }
        FocusInView { flickable: codeScroll }

        Column {
            id: codeColumn
            x: screen.sideInset
            width: codeScroll.width - 2 * screen.sideInset
            spacing: screen.gap * 0.6

            Item { width: 1; height: screen.metrics.scale(48) }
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
                    codePoint: 0xF0E0
                    size: screen.metrics.iconSize(36)
                    color: "white"
                }
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: screen.text("verifyEmail")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: screen.metrics.fontSize(24)
                font.weight: Font.Bold
                color: Theme.colors.onSurface
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: screen.text("sentSixDigitCodeTo")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: screen.metrics.fontSize(15)
                color: Theme.colors.onSurface
                opacity: 0.7
            }
            Text {
                objectName: "register-code-address"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: screen.messages ? screen.messages.verificationAddress(reg.email) : reg.email
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                font.pixelSize: screen.metrics.fontSize(15)
                font.weight: Font.DemiBold
                color: Theme.colors.primary
            }
            Text {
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
            VerificationCodeInput {
                id: codeBoxes
                objectName: "register-code-input"
                width: parent.width
                hasError: reg.codeError.length > 0
                enabled: !reg.isLoading
                onEdited: reg.codeEdited()
                onCompleted: reg.completeCode()
            }
            Text {
                objectName: "register-code-error"
                visible: reg.codeError.length > 0
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: reg.codeError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.error
                font.pixelSize: screen.metrics.fontSize(13)
            }
            PrimaryButton {
                objectName: "verify_code_button"
                width: parent.width
                visible: reg.api !== null
                label: screen.text("verify")
                isLoading: reg.isLoading
                onPressed: reg.tapVerify()
            }
            AppButton {
                objectName: "resend_code_button"
                anchors.horizontalCenter: parent.horizontalCenter
                variant: "text"
                enabled: reg.resendCountdown < 1
                font.weight: Font.Bold
                text: reg.resendCountdown < 1 ? screen.text("resendCode")
                      : (screen.messages ? screen.messages.resendCodeIn(String(reg.resendCountdown)) : "")
                onClicked: reg.tapResend()
            }
            Item { width: 1; height: screen.metrics.scale(32) }
        }
    }

}
