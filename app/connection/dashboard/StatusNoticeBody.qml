import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui

// The body of the notice that connecting takes longer: its text at most
// 380 wide, scrolling within 60 % of the window's height (at most 460).
Item {
    objectName: "status-notice-body"
    width: parent ? parent.width : 380
    height: Math.min(body.height, Math.min((Window.height > 0 ? Window.height : 700) * 0.6, 460) - 120) + 16

    Flickable {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 40, 380)
        contentHeight: body.height
        clip: true

        Text {
            id: body
            width: parent.width
            text: LocalizationScope.messages ? LocalizationScope.messages.firstConnectionExplanation : ""
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.pixelSize: 14
            lineHeight: 1.4
        }
    }
}
