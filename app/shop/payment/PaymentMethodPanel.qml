import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Shop

// The method list (one tile per method the order offers, in its order)
// and the promo-code section under it.
Flickable {
    id: panel
    objectName: "payment-method-panel"
    required property PaymentScreenState screen
    readonly property var metrics: Responsive.metrics
    readonly property var messages: LocalizationScope.messages
    readonly property color green: "#4CAF50"
    // Green 700 on the dark surface is too dim to read: green 300 there.
    readonly property color green700: Theme.dark ? "#81C784" : "#388E3C"
    function s(x) { return metrics.scale(x) }
    function t(name) { return messages ? messages[name] : "" }
    // The tiles' colours are texts: Qt.darker by 1 makes a colour of them.
    function tinted(c, a) {
        const k = Qt.darker(c, 1)
        return Qt.rgba(k.r, k.g, k.b, a)
    }

    // Title, subtitle, glyph (code point, brand face, or a letter) and colour
    // of each method's tile.
    function tileOf(method) {
        switch (method) {
        case "balance": return { title: t("walletBalance"), glyph: 0xF555, color: "#4CAF50" }
        case "card": return { title: t("creditCard"), glyph: 0xF09D, regular: true, color: "#2196F3" }
        case "alipay": return { title: t("alipay"), glyph: 0xF642, brand: true, color: "#1677FF" }
        case "wechat_pay": return { title: t("weChatPay"), glyph: 0xF1D7, brand: true, color: "#07C160" }
        case "klarna": return { title: t("klarnaTitle"), subtitle: t("payIn4InterestFreePayments"), letter: "K",
                                color: "#FFB3C7" }
        case "afterpay_clearpay": return { title: t("afterpayTitle"), subtitle: t("payLaterIn4InterestFreePayments"),
                                           letter: "A", color: "#B2FCE4" }
        case "au_becs_debit": return { title: t("auBankDebitTitle"), subtitle: t("directDebitAustralianBank"),
                                       glyph: 0xF19C, color: "#002B5C" }
        case "link": return { title: t("linkTitle"), subtitle: t("fastCheckoutByStripe"), glyph: 0xF0C1,
                              color: "#00D66F" }
        case "zip": return { title: t("zipTitle"), subtitle: t("buyNowPayLater"), letter: "Z", color: "#5A31F4" }
        }
        return { title: method, color: "#888888" }
    }

    // The promo check's answer (its error, the applied line, the cash-back
    // note) shows at the end of the list: it is scrolled into view.
    function revealPromo() {
        const bottom = column.y + promoSection.y + promoSection.height + s(16)
        if (bottom > contentY + height)
            contentY = Math.max(0, Math.min(bottom - height, contentHeight - height))
    }
    function promoAnswered() {
        if (screen.promoError.length > 0 || screen.hasAppliedPromo)
            revealLater.restart()
    }
    // After the layout has placed the section anew.
    Timer {
        id: revealLater
        interval: 0
        onTriggered: panel.revealPromo()
    }

    contentWidth: width
    contentHeight: column.implicitHeight + 2 * s(16)
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    ColumnLayout {
        id: column
        x: panel.s(20)
        y: panel.s(8)
        width: panel.width - 2 * panel.s(20)
        spacing: panel.s(10)

        Repeater {
            model: panel.screen.offeredMethods
            delegate: Rectangle {
                id: tile
                required property string modelData
                required property int index
                readonly property var info: panel.tileOf(modelData)
                readonly property bool selected: panel.screen.selectedMethod === modelData
                readonly property bool usable: modelData !== "balance" || panel.screen.balanceEnabled
                objectName: "payment-method-" + modelData
                Layout.fillWidth: true
                implicitHeight: tileRow.implicitHeight + 2 * panel.s(14)
                radius: panel.s(12)
                color: selected ? panel.tinted(Theme.colors.primary, 0.08) : "transparent"
                border.width: selected ? 2 : 1
                border.color: selected ? Theme.colors.primary : Theme.colors.outlineVariant
                Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.OutCubic } }

                RowLayout {
                    id: tileRow
                    anchors.fill: parent
                    anchors.margins: panel.s(14)
                    spacing: panel.s(12)

                    Rectangle {
                        objectName: "payment-method-glyph-" + tile.modelData
                        Layout.preferredWidth: panel.s(44)
                        Layout.preferredHeight: panel.s(44)
                        radius: panel.s(10)
                        color: panel.tinted(tile.selected ? Theme.colors.primary
                                                          : tile.usable ? tile.info.color : Theme.colors.outline, 0.12)
                        AppIcon {
                            anchors.centerIn: parent
                            visible: !tile.info.letter
                            codePoint: tile.info.glyph || 0
                            regular: !!tile.info.regular
                            brand: !!tile.info.brand
                            size: panel.s(22)
                            color: tile.usable ? tile.info.color : Theme.colors.outline
                        }
                        Text {
                            anchors.centerIn: parent
                            visible: !!tile.info.letter
                            text: tile.info.letter || ""
                            textFormat: Text.PlainText
                            font.pixelSize: panel.metrics.fontSize(20)
                            font.weight: Font.Bold
                            color: tile.usable ? tile.info.color : Theme.colors.outline
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: panel.s(2)
                        Text {
                            objectName: "payment-method-title-" + tile.modelData
                            Layout.fillWidth: true
                            text: tile.info.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: panel.metrics.fontSize(15)
                            font.weight: Font.DemiBold
                            color: tile.usable ? Theme.colors.onSurface : Theme.colors.outline
                        }
                        Text {
                            objectName: "payment-method-subtitle-" + tile.modelData
                            Layout.fillWidth: true
                            visible: text.length > 0
                            text: tile.modelData === "balance" ? panel.screen.balanceSubtitle : (tile.info.subtitle || "")
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            font.pixelSize: panel.metrics.fontSize(13)
                            // A balance still being checked is no fault.
                            color: tile.usable || (tile.modelData === "balance" && panel.screen.balanceChecking)
                                ? Theme.colors.onSurfaceVariant : Theme.colors.error
                        }
                        Row {
                            visible: tile.modelData === "card"
                            spacing: panel.s(6)
                            Repeater {
                                model: [{ g: 0xF1F0, c: "#1A1F71" }, { g: 0xF1F1, c: "#EB001B" },
                                        { g: 0xF1F3, c: "#006FCF" }]
                                delegate: CardBrandGlyph {
                                    required property var modelData
                                    codePoint: modelData.g
                                    size: panel.s(22)
                                    color: modelData.c
                                }
                            }
                        }
                    }
                    Rectangle {
                        Layout.preferredWidth: panel.s(22)
                        Layout.preferredHeight: panel.s(22)
                        radius: width / 2
                        color: tile.selected ? Theme.colors.primary : "transparent"
                        border.width: tile.selected ? 0 : 2
                        border.color: Theme.colors.outline
                        AppIcon {
                            anchors.centerIn: parent
                            visible: tile.selected
                            codePoint: 0xF00C
                            size: panel.s(12)
                            color: Theme.colors.onPrimary
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: tile.usable
                    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: panel.screen.selectMethod(tile.modelData)
                }
            }
        }

        Item { Layout.preferredHeight: panel.s(8) }

        // The promo code.
        Rectangle {
            id: promoSection
            objectName: "payment-promo-section"
            Layout.fillWidth: true
            implicitHeight: promo.implicitHeight + 2 * panel.s(14)
            radius: panel.s(12)
            color: panel.screen.hasAppliedPromo ? panel.tinted(panel.green, 0.08) : panel.tinted(Theme.colors.outline, 0.06)
            border.width: 1
            border.color: panel.screen.hasAppliedPromo ? panel.green : Theme.colors.outlineVariant
            onYChanged: panel.promoAnswered()
            onHeightChanged: panel.promoAnswered()

            ColumnLayout {
                id: promo
                anchors.fill: parent
                anchors.margins: panel.s(14)
                spacing: panel.s(10)
                RowLayout {
                    spacing: panel.s(8)
                    AppIcon {
                        codePoint: 0xF02B
                        size: panel.s(16)
                        color: panel.screen.hasAppliedPromo ? panel.green : Theme.colors.outline
                    }
                    Text {
                        text: panel.t("promoCode")
                        textFormat: Text.PlainText
                        font.pixelSize: panel.metrics.fontSize(15)
                        font.weight: Font.DemiBold
                        color: Theme.colors.onSurface
                    }
                }
                RowLayout {
                    visible: !panel.screen.hasAppliedPromo
                    Layout.fillWidth: true
                    spacing: panel.s(10)
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: panel.s(4)
                        AppTextField {
                            id: promoField
                            objectName: "payment-promo-field"
                            Layout.fillWidth: true
                            text: panel.screen.promoText
                            placeholderText: panel.t("promoCodeHint")
                            hasError: panel.screen.promoError.length > 0
                            inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                            onTextEdited: {
                                panel.screen.editPromo(text)
                                if (text !== panel.screen.promoText) {
                                    // Put back as a binding: a plain assignment
                                    // would leave the removal's emptying unseen.
                                    text = Qt.binding(() => panel.screen.promoText)
                                    cursorPosition = text.length
                                }
                            }
                            onAccepted: if (!panel.screen.isApplyingPromo) panel.screen.applyPromo()
                        }
                        Text {
                            objectName: "payment-promo-error"
                            Layout.fillWidth: true
                            visible: text.length > 0
                            text: panel.screen.promoError
                            onTextChanged: panel.promoAnswered()
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            font.pixelSize: panel.metrics.fontSize(12)
                            color: Theme.colors.error
                        }
                    }
                    AppButton {
                        id: applyButton
                        objectName: "payment-promo-apply"
                        Layout.alignment: Qt.AlignTop
                        // As wide with the spinner as with its label: the
                        // input beside it does not jump.
                        Layout.preferredWidth: Math.max(implicitWidth, applyLabel.advanceWidth + leftPadding + rightPadding)
                        TextMetrics {
                            id: applyLabel
                            font: applyButton.font
                            text: panel.t("apply")
                        }
                        enabled: !panel.screen.isApplyingPromo
                        text: panel.screen.isApplyingPromo ? "" : panel.t("apply")
                        onClicked: panel.screen.applyPromo()
                        LoadingSpinner {
                            objectName: "payment-promo-applying"
                            anchors.centerIn: parent
                            visible: panel.screen.isApplyingPromo
                            size: 18
                            strokeWidth: 2
                        }
                    }
                }
                RowLayout {
                    visible: panel.screen.hasAppliedPromo
                    Layout.fillWidth: true
                    Text {
                        objectName: "payment-promo-applied"
                        Layout.fillWidth: true
                        text: panel.screen.promoAppliedLine
                        onTextChanged: panel.promoAnswered()
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font.pixelSize: panel.metrics.fontSize(14)
                        font.weight: Font.DemiBold
                        color: panel.green700
                    }
                    AppButton {
                        objectName: "payment-promo-remove"
                        variant: "text"
                        text: panel.t("remove")
                        onClicked: panel.screen.tapRemovePromo()
                    }
                }
                Text {
                    objectName: "payment-promo-cashback"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: panel.screen.promoCashbackNote
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font.pixelSize: panel.metrics.fontSize(13)
                    color: panel.green700
                }
            }
        }
    }
}
