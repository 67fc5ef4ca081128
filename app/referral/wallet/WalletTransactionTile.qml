import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui

// One transaction: the reason's icon in a tinted circle, the title over
// the relative time, and the signed amount in the transaction's colour.
Rectangle {
    id: tile

    property int icon: 0
    property color tint: "#4CAF50"
    property string title
    property string subtitle
    property string amountText
    signal tapped()

    readonly property var metrics: Responsive.metrics
    readonly property real inset: metrics.scale(16)
    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    implicitHeight: row.implicitHeight + 2 * inset
    radius: 12
    color: Theme.colors.surface
    border.width: 1
    border.color: withAlpha(Theme.colors.outlineVariant, 0.5)

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.tapped()
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: tile.inset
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
