import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Referral

// The withdrawal form: the target currency, the fee summary and the bank
// fields of that currency. It only collects the texts; the wallet page
// sends them and closes the form after a success.
ModalRoute {
    id: route
    objectName: "withdrawal-route"

    required property WithdrawalDialogState form

    readonly property var messages: LocalizationScope.messages
    readonly property var metrics: Responsive.metrics
    readonly property color onSurface: Theme.colors.onSurface
    readonly property color negative: "#F44336"
    readonly property color positive: "#4CAF50"
    // Typed colours: withAlpha reads their channels, which a colour string
    // does not have.
    readonly property color info: "#2196F3"
    readonly property color caution: "#FF9800"
    readonly property var labels: form.labels
    readonly property var errors: form.errors
    property bool entered: false
    property bool menuOpen: false
    readonly property real windowHeight: Window.window ? Window.window.height : height

    function s(x) { return metrics.scale(x) }
    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    function text(name, fallback) { return messages ? messages[name] : fallback }
    function errorOf(name) { return errors[name] || "" }

    // The room under the picker down to the window's bottom edge (a desktop
    // window keeps no inset there), for the currency menu's height.
    function measureMenuSpace() {
        if (!Window.window || !picker.visible || picker.width <= 0 || picker.height <= 0)
            return
        const bottom = picker.mapToItem(null, 0, picker.height).y
        form.measureMenuSpace(windowHeight - bottom - s(8))
    }

    exitDuration: 200
    Component.onCompleted: {
        form.view = route
        entered = true
    }
    onMessagesChanged: form.retranslate()
    onMenuOpenChanged: if (menuOpen) measureMenuSpace()
    // Escape or back with the currency menu open closes the menu alone, as
    // a tap outside it does; the form closes at the next one.
    Keys.onPressed: (event) => {
        if (route.menuOpen && (event.key === Qt.Key_Escape || event.key === Qt.Key_Back)) {
            route.menuOpen = false
            event.accepted = true
        }
    }

    // The picker moves as the form slides in, scrolls and lays out its
    // fields: measured again after every frame.
    Connections {
        target: route.Window.window
        function onAfterAnimating() { route.measureMenuSpace() }
    }

    Connections {
        target: route.form
        function onFieldsCleared() {
            for (const field of [bank1.field, bank2.field, bank3.field, addressField.field, cityField.field,
                                 postalField.field, postal2Field.field])
                FormRules.clearTextField(field)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "#8A000000"
        opacity: route.entered && route.open ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: route.dismiss()
    }

    Rectangle {
        id: panel
        objectName: "withdrawal-dialog"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(route.width, route.s(640))
        // The rounded bottom corners hang below the window: only the top
        // ones show.
        readonly property real shownHeight: route.height * 0.85
        height: shownHeight + radius
        y: route.entered && route.open ? route.height - shownHeight : route.height
        Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        radius: route.s(24)
        color: Theme.dark ? "#1A1A1A" : "#FFFFFF"

        MouseArea { anchors.fill: parent }

        ColumnLayout {
            anchors.fill: parent
            anchors.bottomMargin: panel.radius
            spacing: 0

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: route.s(10)
                width: route.s(40)
                height: route.s(4)
                radius: 2
                color: route.withAlpha(route.onSurface, 0.2)
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: route.s(20)
                spacing: route.s(12)
                AppIcon {
                    codePoint: 0xF062
                    size: route.metrics.iconSize(22)
                    color: Theme.colors.primary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        text: route.text("withdrawFunds", "Withdraw Funds")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: route.metrics.fontSize(20)
                        font.weight: Font.Bold
                        color: route.onSurface
                    }
                    Text {
                        objectName: "withdrawal-balance"
                        Layout.fillWidth: true
                        text: route.text("currentBalance", "Current Balance") + ": " + route.form.amountText
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: route.metrics.fontSize(13)
                        color: route.withAlpha(route.onSurface, 0.7)
                    }
                }
                Basic.ToolButton {
                    objectName: "withdrawal-close"
                    onClicked: route.dismiss()
                    contentItem: AppIcon {
                        codePoint: 0xF00D
                        size: route.metrics.iconSize(18)
                        color: route.onSurface
                    }
                    background: Item {}
                }
            }
            Rectangle {
                Layout.fillWidth: true
                height: 1
                color: route.withAlpha(route.onSurface, 0.1)
            }

            Flickable {
                id: scroller
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentWidth: width
                contentHeight: fields.implicitHeight + route.s(40)
                boundsBehavior: Flickable.StopAtBounds
                interactive: !route.menuOpen

                ColumnLayout {
                    id: fields
                    x: route.s(20)
                    y: route.s(20)
                    width: scroller.width - 2 * route.s(20)
                    spacing: route.s(14)

                    Text {
                        text: route.text("targetCurrency", "Target Currency")
                        textFormat: Text.PlainText
                        font.pixelSize: route.metrics.fontSize(13)
                        font.weight: Font.Bold
                        color: route.onSurface
                    }
                    Rectangle {
                        id: picker
                        objectName: "withdrawal-currency-picker"
                        Layout.fillWidth: true
                        implicitHeight: route.s(48)
                        radius: Theme.input.radius
                        color: Theme.input.fillColor
                        border.width: 1
                        border.color: Theme.input.borderColor
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: route.s(12)
                            anchors.rightMargin: route.s(12)
                            spacing: route.s(10)
                            AppIcon {
                                codePoint: 0xF555
                                size: route.metrics.iconSize(16)
                                color: Theme.colors.primary
                            }
                            Text {
                                objectName: "withdrawal-currency-face"
                                Layout.fillWidth: true
                                text: route.form.selectedCode + " - " + route.form.selectedName
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: route.metrics.fontSize(15)
                                color: route.onSurface
                            }
                            AppIcon {
                                codePoint: route.menuOpen ? 0xF0D8 : 0xF0D7
                                size: route.metrics.iconSize(14)
                                color: route.onSurface
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: route.menuOpen = !route.menuOpen
                        }
                    }

                    // A currency the backend does not pay out yet.
                    Rectangle {
                        objectName: "withdrawal-unsupported"
                        visible: !route.form.isSupported
                        Layout.fillWidth: true
                        implicitHeight: unsupported.implicitHeight + 2 * route.s(16)
                        radius: route.s(12)
                        color: route.withAlpha(Theme.colors.primary, 0.08)
                        ColumnLayout {
                            id: unsupported
                            anchors.fill: parent
                            anchors.margins: route.s(16)
                            spacing: route.s(6)
                            AppIcon {
                                codePoint: 0xF05A
                                size: route.metrics.iconSize(22)
                                color: Theme.colors.primary
                            }
                            Text {
                                text: route.form.selectedCode + " - " + route.form.selectedName
                                textFormat: Text.PlainText
                                font.pixelSize: route.metrics.fontSize(15)
                                font.weight: Font.Bold
                                color: route.onSurface
                            }
                            Text {
                                text: route.text("comingSoonCurrency", "Coming soon")
                                textFormat: Text.PlainText
                                font.pixelSize: route.metrics.fontSize(14)
                                font.weight: Font.DemiBold
                                color: Theme.colors.primary
                            }
                            Text {
                                Layout.fillWidth: true
                                text: route.text("currencyNotSupportedYet", "")
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: route.metrics.fontSize(13)
                                color: route.withAlpha(route.onSurface, 0.75)
                            }
                        }
                    }

                    ColumnLayout {
                        objectName: "withdrawal-form"
                        visible: route.form.isSupported
                        Layout.fillWidth: true
                        spacing: route.s(14)

                        Rectangle {
                            objectName: "withdrawal-summary"
                            Layout.fillWidth: true
                            implicitHeight: summary.implicitHeight + 2 * route.s(16)
                            radius: route.s(12)
                            color: route.withAlpha(Theme.colors.primary, 0.06)
                            border.width: 1
                            border.color: route.withAlpha(Theme.colors.primary, 0.2)
                            ColumnLayout {
                                id: summary
                                anchors.fill: parent
                                anchors.margins: route.s(16)
                                spacing: route.s(8)
                                RowLayout {
                                    spacing: route.s(8)
                                    AppIcon {
                                        codePoint: 0xF555
                                        size: route.metrics.iconSize(16)
                                        color: Theme.colors.primary
                                    }
                                    Text {
                                        text: route.text("withdrawalSummary", "Withdrawal Summary")
                                        textFormat: Text.PlainText
                                        font.pixelSize: route.metrics.fontSize(15)
                                        font.weight: Font.Bold
                                        color: route.onSurface
                                    }
                                }
                                SummaryRow {
                                    objectName: "withdrawal-summary-amount"
                                    label: route.text("amount", "Amount")
                                    value: route.form.amountText
                                }
                                SummaryRow {
                                    objectName: "withdrawal-summary-fee"
                                    label: route.text("processingFee", "Processing Fee")
                                    value: route.form.feeText
                                    valueColor: route.negative
                                }
                                SummaryRow {
                                    objectName: "withdrawal-summary-rate"
                                    label: route.text("conversionFee", "Conversion Fee")
                                    badge: route.form.selectedCode
                                    value: route.form.feePercentText
                                    valueColor: route.negative
                                }
                                Rectangle {
                                    Layout.fillWidth: true
                                    height: 1
                                    color: route.withAlpha(route.onSurface, 0.1)
                                }
                                SummaryRow {
                                    objectName: "withdrawal-summary-result"
                                    label: route.text("youllReceive", "You'll Receive")
                                    value: route.form.netPayoutText
                                    valueColor: route.positive
                                    emphasised: true
                                }
                                Text {
                                    objectName: "withdrawal-summary-error"
                                    visible: route.form.summaryError.length > 0
                                    Layout.fillWidth: true
                                    text: route.form.summaryError
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font.pixelSize: route.metrics.fontSize(12)
                                    font.weight: Font.DemiBold
                                    color: Theme.colors.error
                                }
                                RowLayout {
                                    spacing: route.s(6)
                                    AppIcon {
                                        Layout.alignment: Qt.AlignTop
                                        codePoint: 0xF05A
                                        size: route.metrics.iconSize(12)
                                        color: route.withAlpha(route.onSurface, 0.6)
                                    }
                                    Text {
                                        Layout.fillWidth: true
                                        text: route.text("finalAmountMayVary", "")
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        font.pixelSize: route.metrics.fontSize(11)
                                        color: route.withAlpha(route.onSurface, 0.6)
                                    }
                                }
                            }
                        }

                        Rectangle {
                            objectName: "withdrawal-instructions"
                            Layout.fillWidth: true
                            implicitHeight: instructions.implicitHeight + 2 * route.s(12)
                            radius: route.s(10)
                            color: route.withAlpha(route.info, 0.08)
                            RowLayout {
                                id: instructions
                                anchors.fill: parent
                                anchors.margins: route.s(12)
                                spacing: route.s(8)
                                AppIcon {
                                    Layout.alignment: Qt.AlignTop
                                    codePoint: 0xF05A
                                    size: route.metrics.iconSize(14)
                                    color: route.info
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: route.s(4)
                                    Text {
                                        Layout.fillWidth: true
                                        text: route.form.instructions
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        font.pixelSize: route.metrics.fontSize(13)
                                        color: route.onSurface
                                    }
                                    Text {
                                        visible: route.form.selectedCode === "HKD"
                                        Layout.fillWidth: true
                                        text: route.text("commonHongKongBankCodes", "")
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        font.pixelSize: route.metrics.fontSize(11)
                                        color: route.withAlpha(route.onSurface, 0.7)
                                    }
                                }
                            }
                        }

                        WithdrawalField {
                            id: holder
                            objectName: "withdrawal-holder-name"
                            Layout.fillWidth: true
                            label: route.labels.holderName || ""
                            hint: route.labels.holderNameHint || ""
                            icon: 0xF007
                            error: route.errorOf("holderName")
                            onTextChanged: route.form.holderName = text
                        }

                        GridLayout {
                            Layout.fillWidth: true
                            columns: route.form.bankFieldCount === 1 ? 1 : 2
                            columnSpacing: route.s(12)
                            rowSpacing: route.s(14)
                            WithdrawalField {
                                id: bank1
                                objectName: "withdrawal-bank1"
                                Layout.fillWidth: true
                                Layout.preferredWidth: route.form.bankFieldCount === 2 ? 2 : 1
                                label: route.labels.bank1 || ""
                                hint: route.labels.bank1Hint || ""
                                icon: route.form.bankFieldCount === 1 ? 0xF642 : 0xF555
                                iconBrand: route.form.bankFieldCount === 1
                                leftToRight: true
                                inputHints: route.form.bankFieldCount === 1 ? Qt.ImhEmailCharactersOnly : Qt.ImhDigitsOnly
                                error: route.errorOf("bank1")
                                onTextChanged: route.form.bank1 = text
                            }
                            WithdrawalField {
                                id: bank2
                                objectName: "withdrawal-bank2"
                                visible: route.form.bankFieldCount >= 2
                                Layout.fillWidth: true
                                Layout.preferredWidth: route.form.bankFieldCount === 2 ? 3 : 1
                                label: route.labels.bank2 || ""
                                hint: route.labels.bank2Hint || ""
                                icon: route.form.bankFieldCount === 2 ? 0xF09D : 0xF555
                                leftToRight: true
                                inputHints: Qt.ImhDigitsOnly
                                error: route.errorOf("bank2")
                                onTextChanged: route.form.bank2 = text
                            }
                            WithdrawalField {
                                id: bank3
                                objectName: "withdrawal-bank3"
                                visible: route.form.bankFieldCount === 3
                                Layout.fillWidth: true
                                Layout.columnSpan: 2
                                label: route.labels.bank3 || ""
                                hint: route.labels.bank3Hint || ""
                                icon: 0xF09D
                                leftToRight: true
                                inputHints: Qt.ImhDigitsOnly
                                error: route.errorOf("bank3")
                                onTextChanged: route.form.bank3 = text
                            }
                        }

                        WithdrawalField {
                            id: addressField
                            objectName: "withdrawal-address"
                            visible: route.form.requiresAddress
                            Layout.fillWidth: true
                            label: route.labels.address || ""
                            hint: route.labels.addressHint || ""
                            icon: 0xF3C5
                            error: route.errorOf("address")
                            onTextChanged: route.form.address = text
                        }
                        WithdrawalField {
                            id: cityField
                            objectName: "withdrawal-city"
                            visible: route.form.requiresCity
                            Layout.fillWidth: true
                            label: route.labels.city || ""
                            hint: route.labels.cityHint || ""
                            icon: 0xF3C5
                            error: route.errorOf("city")
                            onTextChanged: route.form.city = text
                        }
                        RowLayout {
                            visible: route.form.requiresCity
                            Layout.fillWidth: true
                            spacing: route.s(12)
                            WithdrawalField {
                                id: postalField
                                objectName: "withdrawal-postal"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                label: route.labels.postal || ""
                                hint: route.labels.postalHint || ""
                                icon: 0xF3C5
                                error: route.errorOf("postal")
                                onTextChanged: route.form.postal = text
                            }
                            WithdrawalField {
                                id: postal2Field
                                objectName: "withdrawal-postal2"
                                visible: route.form.hasSecondPostalField
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                label: route.labels.postal2 || ""
                                hint: route.labels.postal2Hint || ""
                                icon: 0xF3C5
                                leftToRight: true
                                inputHints: Qt.ImhDigitsOnly
                                error: route.errorOf("postal2")
                                onTextChanged: route.form.postal2 = text
                            }
                        }

                        Rectangle {
                            objectName: "withdrawal-confirmation-note"
                            visible: route.form.isComplete
                            Layout.fillWidth: true
                            implicitHeight: note.implicitHeight + 2 * route.s(12)
                            radius: route.s(10)
                            color: route.withAlpha(route.caution, 0.12)
                            RowLayout {
                                id: note
                                anchors.fill: parent
                                anchors.margins: route.s(12)
                                spacing: route.s(8)
                                AppIcon {
                                    Layout.alignment: Qt.AlignTop
                                    codePoint: 0xF05A
                                    size: route.metrics.iconSize(14)
                                    color: route.caution
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: route.text("withdrawEntireBalanceNote", "")
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font.pixelSize: route.metrics.fontSize(13)
                                    color: route.onSurface
                                }
                            }
                        }

                        PrimaryButton {
                            objectName: "withdrawal-submit"
                            Layout.fillWidth: true
                            label: route.text("withdrawAction", "Withdraw")
                            isLoading: route.form.busy
                            onPressed: route.form.tapSubmit()
                        }
                    }
                }
            }
        }
    }

    // While the currency menu is open it lies over the whole window: a tap
    // anywhere outside it closes the menu alone, and the form keeps what
    // was typed.
    MouseArea {
        objectName: "withdrawal-menu-layer"
        anchors.fill: parent
        visible: route.menuOpen && route.open
        z: 1
        onClicked: route.menuOpen = false
    }

    // The currency menu, under the picker.
    Rectangle {
        id: menu
        objectName: "withdrawal-currency-menu"
        visible: route.menuOpen && route.open
        // Placed when it opens; the form does not scroll while it is open.
        readonly property point anchor: route.menuOpen ? picker.mapToItem(route, 0, picker.height) : Qt.point(0, 0)
        x: anchor.x
        y: anchor.y + route.s(4)
        width: picker.width
        height: Math.min(menuList.contentHeight,
                         route.form.menuMaxHeight > 0 ? route.form.menuMaxHeight : route.windowHeight / 2)
        radius: route.s(12)
        color: Theme.dark ? "#262626" : "#FFFFFF"
        border.width: 1
        border.color: route.withAlpha(route.onSurface, 0.12)
        z: 2
        ListView {
            id: menuList
            anchors.fill: parent
            anchors.margins: 1
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: route.form.currencies
            delegate: Rectangle {
                required property var modelData
                objectName: "withdrawal-currency-" + modelData.code
                width: menuList.width
                height: route.s(44)
                color: modelData.code === route.form.selectedCode ? route.withAlpha(Theme.colors.primary, 0.12)
                                                                   : "transparent"
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    x: route.s(14)
                    width: parent.width - route.s(28)
                    text: modelData.code + " - " + modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: route.metrics.fontSize(14)
                    font.weight: modelData.code === route.form.selectedCode ? Font.DemiBold : Font.Normal
                    color: route.onSurface
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        route.menuOpen = false
                        route.form.selectCurrency(modelData.code)
                    }
                }
            }
        }
    }

    component SummaryRow: RowLayout {
        property string label
        property string value
        property string badge
        property color valueColor: route.onSurface
        property bool emphasised: false
        Layout.fillWidth: true
        spacing: route.s(6)
        Text {
            text: parent.label
            textFormat: Text.PlainText
            font.pixelSize: route.metrics.fontSize(parent.emphasised ? 15 : 13)
            font.weight: parent.emphasised ? Font.Bold : Font.Normal
            color: route.withAlpha(route.onSurface, parent.emphasised ? 1 : 0.75)
        }
        Rectangle {
            visible: parent.badge.length > 0
            implicitWidth: badgeText.implicitWidth + route.s(10)
            implicitHeight: badgeText.implicitHeight + route.s(4)
            radius: route.s(6)
            color: route.withAlpha(Theme.colors.primary, 0.12)
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: parent.parent.badge
                textFormat: Text.PlainText
                font.pixelSize: route.metrics.fontSize(11)
                font.weight: Font.DemiBold
                color: Theme.colors.primary
            }
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: parent.objectName + "-value"
            text: parent.value
            textFormat: Text.PlainText
            LayoutMirroring.enabled: false
            font.pixelSize: route.metrics.fontSize(parent.emphasised ? 18 : 13)
            font.weight: parent.emphasised ? Font.Bold : Font.Medium
            color: parent.valueColor
        }
    }
}
