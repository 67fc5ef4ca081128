import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Account

// The language card: the title with its icon, then the current language's
// name; a tap opens the language sheet.
Rectangle {
    id: card
    objectName: "profile-language-card"

    required property ProfileScreenState screenState
    readonly property var messages: LocalizationScope.messages

    implicitHeight: column.height + 24
    radius: 10
    color: touch.pressed ? Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.08)
        : Theme.colors.surface
    border.width: activeFocus ? 2 : 1
    border.color: activeFocus ? Theme.colors.primary
        : Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.12)
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Keys.onReturnPressed: screenState.showLanguageSheet()
    Keys.onSpacePressed: screenState.showLanguageSheet()

    MouseArea {
        id: touch
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.screenState.showLanguageSheet()
    }

    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24

        Row {
            spacing: 8
            AppIcon { codePoint: 0xF1AB; size: 14; color: Theme.colors.primary; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: card.messages ? card.messages.language : ""
                textFormat: Text.PlainText
                color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.7)
                font.pixelSize: 12
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Item {
            width: parent.width
            height: 48
            Text {
                objectName: "profile-language-name"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - expand.width - 8
                horizontalAlignment: Text.AlignLeft
                text: card.screenState.languageName
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Theme.colors.onSurface
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            AppIcon {
                id: expand
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                codePoint: 0xF078
                size: 12
                color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.5)
            }
        }
    }
}
