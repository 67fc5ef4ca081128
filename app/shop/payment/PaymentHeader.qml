import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Shop

// The sheet's header: the handle, the state's title and the full amount,
// which a promo never lowers.
ColumnLayout {
    id: header
    required property PaymentScreenState screen
    readonly property var metrics: Responsive.metrics
    readonly property var messages: LocalizationScope.messages
    function s(x) { return metrics.scale(x) }

    spacing: s(8)

    Item { Layout.preferredHeight: header.s(4) }
    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        width: header.s(40)
        height: header.s(4)
        radius: height / 2
        color: Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.3)
    }
    Text {
        objectName: "payment-title"
        // Centred by its own alignment: a layout's centring left the text
        // at the start edge.
        Layout.fillWidth: true
        Layout.topMargin: header.s(8)
        Layout.leftMargin: header.s(20)
        Layout.rightMargin: header.s(20)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: header.screen.title
        textFormat: Text.PlainText
        font.pixelSize: header.metrics.fontSize(20)
        font.weight: Font.DemiBold
        color: Theme.colors.onSurface
    }
    Item {
        Layout.fillWidth: true
        Layout.bottomMargin: header.s(12)
        implicitHeight: amountRow.height
        Row {
            id: amountRow
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: header.s(6)
            Text {
                id: amountLabel
                text: (header.messages ? header.messages.amount : "") + ":"
                textFormat: Text.PlainText
                font.pixelSize: header.metrics.fontSize(15)
                color: Theme.colors.onSurface
                opacity: 0.7
            }
            Text {
                objectName: "payment-amount"
                // On the label's baseline: Arabic and Latin faces differ in
                // height.
                anchors.baseline: amountLabel.baseline
                text: header.screen.amountText
                textFormat: Text.PlainText
                font.pixelSize: header.metrics.fontSize(15)
                font.weight: Font.Bold
                color: Theme.colors.primary
            }
        }
    }
}
