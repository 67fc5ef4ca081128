import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui

// One transaction: the reason's icon in a tinted circle, the title over
// the relative time, and the signed amount in the transaction's colour.
SectionCard {
    id: tile

    property int icon: 0
    property color tint: "#4CAF50"
    property string title
    property string subtitle
    property string amountText

    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    tappable: true

    RowLayout {
        id: row
        width: parent.width
        spacing: tile.metrics.scale(12)

        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 20
            color: tile.withAlpha(tile.tint, 0.1)
            AppIcon {
                anchors.centerIn: parent
                codePoint: tile.icon
                size: 24
                color: tile.tint
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "wallet-transaction-title"
                Layout.fillWidth: true
                text: tile.title
                textFormat: Text.PlainText
                // Set, so that it mirrors: the English relative times and
                // a Latin title start at the start side in every language.
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                font.pixelSize: tile.metrics.fontSize(15)
                font.weight: Font.Medium
                color: Theme.colors.onSurface
            }
            Text {
                objectName: "wallet-transaction-subtitle"
                Layout.fillWidth: true
                // The line stays, also when empty.
                text: tile.subtitle.length > 0 ? tile.subtitle : " "
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                font.pixelSize: tile.metrics.fontSize(12)
                color: tile.withAlpha(Theme.colors.onSurface, 0.6)
            }
        }
        Text {
            objectName: "wallet-transaction-amount"
            text: tile.amountText
            textFormat: Text.PlainText
            // Money reads left to right in every language.
            LayoutMirroring.enabled: false
            font.pixelSize: tile.metrics.fontSize(15)
            font.weight: Font.Bold
            color: tile.tint
        }
    }
}
