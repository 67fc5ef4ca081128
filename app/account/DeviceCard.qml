import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui

// One device of the devices screen: its platform icon, name (with the
// current-device badge), platform, and a chevron; a tap opens its details.
Rectangle {
    id: card
    objectName: "device-card-" + (device.serial || device.id || "")

    property var device: ({})
    property string currentLabel
    readonly property bool current: device.is_current === true

    signal opened()
    signal feedbackRequested()

    function faded(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    function open() {
        feedbackRequested()
        opened()
    }

    height: column.height + 32
    radius: 16
    color: touch.pressed ? Qt.tint(Theme.colors.surface, faded(Theme.colors.primary, 0.06)) : Theme.colors.surface
    border.width: activeFocus ? 2 : 1
    border.color: activeFocus || current ? faded(Theme.colors.primary, activeFocus ? 1 : 0.3)
        : faded(Theme.colors.outlineVariant, 0.1)
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: device.name || ""
    Keys.onReturnPressed: open()
    Keys.onSpacePressed: open()

    MouseArea {
        id: touch
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.open()
    }

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12

        Row {
            width: parent.width
            spacing: 12
            Rectangle {
                width: 48
                height: 48
                radius: 12
                color: card.faded(Theme.colors.primary, 0.1)
                AppIcon {
                    anchors.centerIn: parent
                    codePoint: card.device.iconCodePoint || 0xF3CD
                    brand: card.device.iconBrand === true
                    size: 24
                    color: Theme.colors.primary
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 60
                spacing: 4
                Row {
                    spacing: 8
                    width: parent.width
                    Text {
                        objectName: "device-name"
                        width: Math.min(implicitWidth, parent.width - (badge.visible ? badge.width + 8 : 0))
                        horizontalAlignment: Text.AlignLeft
                        text: card.device.name || ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.colors.onSurface
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                    Rectangle {
                        id: badge
                        objectName: "device-current-badge"
                        visible: card.current
                        width: badgeText.implicitWidth + 16
                        height: badgeText.implicitHeight + 6
                        radius: 12
                        color: card.faded(Theme.colors.primary, 0.1)
                        Text {
                            id: badgeText
                            anchors.centerIn: parent
                            text: card.currentLabel
                            textFormat: Text.PlainText
                            color: Theme.colors.primary
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                        }
                    }
                }
                Text {
                    objectName: "device-platform"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: card.device.platformLabel || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: card.faded(Theme.colors.onSurface, 0.5)
                    font.pixelSize: 13
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: card.faded(Theme.colors.outlineVariant, 0.1) }
        Item {
            width: parent.width
            height: platformText.height
            Text {
                id: platformText
                // The platform is named under the name already: this row
                // says what a tap shows.
                objectName: "device-card-hint"
                anchors.left: parent.left
                width: parent.width - 24
                horizontalAlignment: Text.AlignLeft
                text: LocalizationScope.messages ? LocalizationScope.messages.viewDetails : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: card.faded(Theme.colors.onSurface, 0.6)
                font.pixelSize: 12
            }
            AppIcon {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                codePoint: LayoutMirroring.enabled ? 0xF053 : 0xF054
                size: 16 * 0.8
                color: card.faded(Theme.colors.onSurface, 0.3)
            }
        }
    }
}
