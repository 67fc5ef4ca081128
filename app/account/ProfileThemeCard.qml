import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Account

// The theme card: the light label, the switch and the dark label; the
// current mode's label stands bold, the other one takes a tap.
Rectangle {
    id: card
    objectName: "profile-theme-switch"

    required property ProfileScreenState screenState
    readonly property var messages: LocalizationScope.messages
    readonly property bool dark: screenState.darkMode
    readonly property color muted: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g,
        Theme.colors.onSurface.b, 0.55)

    implicitHeight: 76
    radius: 10
    color: Theme.colors.surface
    border.width: 1
    border.color: Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.12)

    Row {
        anchors.centerIn: parent
        width: parent.width - 24
        spacing: 8

        Text {
            objectName: "profile-theme-light"
            width: (parent.width - toggle.width - 16) / 2
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            text: card.messages ? card.messages.themeLight : ""
            textFormat: Text.PlainText
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
            font.pixelSize: 14
            font.weight: card.dark ? Font.Normal : Font.DemiBold
            color: card.dark ? card.muted : Theme.colors.onSurface
            MouseArea {
                anchors.fill: parent
                enabled: card.dark && card.screenState.hasSettings
                onClicked: card.screenState.onThemeTap()
            }
        }

        Rectangle {
            id: toggle
            objectName: "profile-theme-toggle"
            anchors.verticalCenter: parent.verticalCenter
            width: 52
            height: 28
            radius: 20
            color: card.dark ? Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.3)
                : Theme.colors.surfaceContainerHighest
            border.width: activeFocus ? 2 : 0
            border.color: Theme.colors.primary
            activeFocusOnTab: true
            Accessible.role: Accessible.CheckBox
            Accessible.checked: card.dark
            Keys.onReturnPressed: card.screenState.onThemeTap()
            Keys.onSpacePressed: card.screenState.onThemeTap()
            Behavior on color { ColorAnimation { duration: 200 } }

            Rectangle {
                objectName: "profile-theme-knob"
                // Toward the current mode's label, which a right-to-left
                // row puts on the other side.
                x: card.dark !== toggle.LayoutMirroring.enabled ? 26 : 2
                y: 2
                width: 24
                height: 24
                radius: 12
                color: card.dark ? Theme.colors.primary : card.muted
                Behavior on x { NumberAnimation { duration: 200; easing.type: Easing.InOutCubic } }
                AppIcon {
                    anchors.centerIn: parent
                    codePoint: card.dark ? 0xF186 : 0xF185
                    size: 13
                    color: "white"
                }
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: card.screenState.onThemeTap()
            }
        }

        Text {
            objectName: "profile-theme-dark"
            width: (parent.width - toggle.width - 16) / 2
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignLeft
            text: card.messages ? card.messages.themeDark : ""
            textFormat: Text.PlainText
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
            font.pixelSize: 14
            font.weight: card.dark ? Font.DemiBold : Font.Normal
            color: card.dark ? Theme.colors.onSurface : card.muted
            MouseArea {
                anchors.fill: parent
                enabled: !card.dark && card.screenState.hasSettings
                onClicked: card.screenState.onThemeTap()
            }
        }
    }
}
