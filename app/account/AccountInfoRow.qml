import QtQuick
import Quorval.Core
import Quorval.Ui

// One row of the account page's information card: the icon in a tinted
// circle, the label over the value and, with `copyKey`, a copy button.
Item {
    id: row

    property int icon: 0
    property string label
    property string value
    property var valueColor: undefined
    property string copyKey: ""

    signal copied()

    implicitHeight: Math.max(36, texts.height) + 24

    Row {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        spacing: 12

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            radius: 18
            color: Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.1)
            AppIcon { anchors.centerIn: parent; codePoint: row.icon; size: 16 * 0.8; color: Theme.colors.primary }
        }
        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 48 - (copy.visible ? copy.width + 12 : 0)
            spacing: 2
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: row.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.6)
                font.pixelSize: 12
            }
            Text {
                objectName: row.objectName + "-value"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: row.value
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: row.valueColor !== undefined ? row.valueColor : Theme.colors.onSurface
                font.pixelSize: 15
                font.weight: Font.Medium
            }
        }
        Rectangle {
            id: copy
            objectName: row.copyKey
            visible: row.copyKey !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            radius: 8
            color: copyTouch.pressed || activeFocus
                ? Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.12) : "transparent"
            activeFocusOnTab: visible
            Accessible.role: Accessible.Button
            Keys.onReturnPressed: row.copied()
            Keys.onSpacePressed: row.copied()
            AppIcon { anchors.centerIn: parent; codePoint: 0xF0C5; regular: true; size: 16; color: Theme.colors.primary }
            MouseArea {
                id: copyTouch
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: row.copied()
            }
        }
    }
}
