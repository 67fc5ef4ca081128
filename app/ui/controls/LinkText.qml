import QtQuick
import Quorval.Core

// A link in running text: underlined in the primary colour, reached by Tab
// and followed by a tap, Return, Enter or Space.
Text {
    id: link

    signal activated()

    textFormat: Text.PlainText
    font.underline: true
    color: Theme.colors.primary
    activeFocusOnTab: true
    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.onPressAction: activated()
    Keys.onReturnPressed: activated()
    Keys.onEnterPressed: activated()
    Keys.onSpacePressed: activated()

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: link.activated()
    }

    FocusRing { corner: 4 }
}
