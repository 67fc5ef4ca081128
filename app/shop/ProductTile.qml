import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui

// A tappable card of the shop's grid: badge line, title, subtitle, the
// body view, and at the foot a full-width action button. A badge tints the
// card and fills the button with the primary colour.
Rectangle {
    id: tile

    property string title: ""
    property string subtitle: ""
    property string actionLabel: ""
    property Item body: null
    property string badge: ""
    readonly property bool hasBadge: badge !== ""
    readonly property color primary: Theme.colors.primary

    signal tapped()

    implicitWidth: 220
    implicitHeight: content.implicitHeight + 2 * 16
    radius: 18
    color: hasBadge ? Qt.tint(Theme.colors.surface, Qt.rgba(primary.r, primary.g, primary.b, 0.06))
                    : Theme.colors.surface
    border.width: 1
    border.color: hasBadge ? Qt.rgba(primary.r, primary.g, primary.b, 0.6) : Theme.colors.outline
    Behavior on color { ColorAnimation { duration: 200 } }
    Behavior on border.color { ColorAnimation { duration: 200 } }

    onBodyChanged: {
        if (body) {
            body.parent = bodySlot
            body.width = Qt.binding(() => bodySlot.width)
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.tapped()
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 0

        Text {
            objectName: "product-tile-badge"
            Layout.fillWidth: true
            Layout.preferredHeight: 26
            verticalAlignment: Text.AlignTop
            text: tile.badge
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 12
            font.weight: 700
            color: tile.primary
        }
        Text {
            Layout.fillWidth: true
            Layout.minimumHeight: 44
            text: tile.title
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 16
            font.weight: 700
            lineHeight: 1.25
            color: Theme.colors.onSurface
        }
        Text {
            Layout.fillWidth: true
            visible: tile.subtitle !== ""
            text: tile.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 13
            color: Theme.colors.onSurfaceVariant
        }
        Item { Layout.preferredHeight: 18 }
        Item {
            id: bodySlot
            Layout.fillWidth: true
            Layout.preferredHeight: tile.body ? tile.body.implicitHeight : 0
        }
        Item { Layout.preferredHeight: 18 }
        Item { Layout.fillHeight: true }
        AppDivider { Layout.fillWidth: true }
        Item { Layout.preferredHeight: 14 }
        AppButton {
            objectName: "product-tile-action"
            Layout.fillWidth: true
            variant: tile.hasBadge ? "filled" : "outlined"
            text: tile.actionLabel
            onClicked: tile.tapped()
        }
    }
}
