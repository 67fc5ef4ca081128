import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Shop

// The card form: the number on top, expiry and CVC side by side below it,
// in one bordered box; the state shapes what is typed and checks it.
Flickable {
    id: form
    objectName: "payment-card-form"
    required property PaymentScreenState screen
    readonly property var metrics: Responsive.metrics
    readonly property var messages: LocalizationScope.messages
    function s(x) { return metrics.scale(x) }
    function t(name) { return messages ? messages[name] : "" }
    function focusExpiry() { expiryField.forceActiveFocus() }
    function focusCvc() { cvcField.forceActiveFocus() }
    // Shows the state's shaping of an edit in the field.
    function shape(field, shaped) {
        if (field.text !== shaped) {
            field.text = shaped
            field.cursorPosition = shaped.length
        }
    }

    contentWidth: width
    contentHeight: column.implicitHeight + 2 * s(16)
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    Component.onCompleted: numberField.forceActiveFocus()

    component CardCell: Basic.TextField {
        Layout.fillWidth: true
        Layout.preferredHeight: Responsive.metrics.scale(52)
        leftPadding: Responsive.metrics.scale(14)
        rightPadding: Responsive.metrics.scale(40)
        font.pixelSize: Responsive.metrics.fontSize(16)
        // Set, not natural: an empty field would follow the language's
        // direction and put its hint over the brand glyphs.
        horizontalAlignment: TextInput.AlignLeft
        color: Theme.colors.onSurface
        placeholderTextColor: Theme.colors.onSurfaceVariant
        inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText
        background: Rectangle {
            color: "transparent"
            border.width: parent.activeFocus ? 2 : 0
            border.color: Theme.colors.primary
            radius: Responsive.metrics.scale(8)
        }
    }

    ColumnLayout {
        id: column
        x: form.s(20)
        y: form.s(8)
        width: form.width - 2 * form.s(20)
        spacing: form.s(12)

        Text {
            text: form.t("cardInformation")
            textFormat: Text.PlainText
            font.pixelSize: form.metrics.fontSize(15)
            font.weight: Font.DemiBold
            color: Theme.colors.onSurface
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: box.implicitHeight
            radius: form.s(10)
            color: Theme.dark ? Theme.colors.surface : "#FFFFFF"
            border.width: 1
            border.color: Theme.colors.outlineVariant
            // Card numbers, dates and codes read left to right in every
            // language: the box keeps its left-to-right order, so the brand
            // and the marks stay at the ends of their fields.
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true

            ColumnLayout {
                id: box
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 0

                CardCell {
                    id: numberField
                    objectName: "payment-card-number"
                    text: form.screen.cardNumber
                    placeholderText: form.t("cardNumberHint")
                    onActiveFocusChanged: form.screen.cardNumberFocused = activeFocus
                    onTextEdited: {
                        form.screen.editCardNumber(text)
                        form.shape(numberField, form.screen.cardNumber)
                    }
                    Row {
                        anchors.right: parent.right
                        anchors.rightMargin: form.s(10)
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: form.s(4)
                        CardBrandGlyph {
                            objectName: "payment-card-brand"
                            visible: form.screen.cardBrandName.length > 0
                            codePoint: form.screen.cardBrandName === "Visa" ? 0xF1F0
                                     : form.screen.cardBrandName === "Mastercard" ? 0xF1F1
                                     : form.screen.cardBrandName === "American Express" ? 0xF1F3
                                     : form.screen.cardBrandName === "Discover" ? 0xF1F2
                                     : form.screen.cardBrandName === "JCB" ? 0xF24B : 0xF09D
                            generic: form.screen.cardBrandName === "UnionPay"
                            size: form.s(24)
                            color: form.screen.cardBrandColor
                        }
                        Repeater {
                            model: form.screen.cardBrandName.length > 0 ? []
                                 : [{ g: 0xF1F0, c: "#1A1F71" }, { g: 0xF1F1, c: "#EB001B" },
                                    { g: 0xF1F3, c: "#006FCF" }]
                            delegate: CardBrandGlyph {
                                required property var modelData
                                objectName: "payment-card-accepted-brand"
                                codePoint: modelData.g
                                size: form.s(18)
                                color: modelData.c
                                opacity: numberField.text.length > 0 ? 0.3 : 0.6
                            }
                        }
                    }
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: Theme.colors.outlineVariant }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    CardCell {
                        id: expiryField
                        objectName: "payment-card-expiry"
                        text: form.screen.expiry
                        placeholderText: form.t("cardExpiryHint")
                        onActiveFocusChanged: form.screen.expiryFocused = activeFocus
                        onTextEdited: {
                            form.screen.editExpiry(text)
                            form.shape(expiryField, form.screen.expiry)
                        }
                        AppIcon {
                            objectName: "payment-card-expiry-valid"
                            anchors.right: parent.right
                            anchors.rightMargin: form.s(10)
                            anchors.verticalCenter: parent.verticalCenter
                            visible: form.screen.isExpiryValid
                            codePoint: 0xF058
                            size: form.s(18)
                            color: "#22C55E"
                        }
                    }
                    Rectangle { Layout.fillHeight: true; width: 1; color: Theme.colors.outlineVariant }
                    CardCell {
                        id: cvcField
                        objectName: "payment-card-cvc"
                        text: form.screen.cvc
                        placeholderText: form.t("cardCvcHint")
                        echoMode: TextInput.Password
                        passwordCharacter: "\u2022"
                        onActiveFocusChanged: form.screen.cvcFocused = activeFocus
                        onTextEdited: {
                            form.screen.editCvc(text)
                            form.shape(cvcField, form.screen.cvc)
                        }
                        AppIcon {
                            anchors.right: parent.right
                            anchors.rightMargin: form.s(10)
                            anchors.verticalCenter: parent.verticalCenter
                            codePoint: 0xF09D
                            regular: true
                            size: form.s(18)
                            color: Theme.colors.onSurface
                            opacity: 0.25
                        }
                    }
                }
            }
        }

        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: form.s(6)
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                codePoint: 0xF023
                size: form.s(12)
                color: Theme.colors.onSurfaceVariant
            }
            Text {
                text: form.t("paymentsAreSecure")
                textFormat: Text.PlainText
                font.pixelSize: form.metrics.fontSize(12)
                color: Theme.colors.onSurfaceVariant
            }
        }
    }
}
