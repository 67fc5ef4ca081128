import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui

// The body of the notice that connecting takes longer: at most 380 wide
// and 60 % of the window's height (at most 460), scrolling.
Flickable {
    objectName: "status-notice-body"
    width: parent ? Math.min(parent.width, 380) : 380
    height: Math.min(body.height, Math.min((Window.height > 0 ? Window.height : 700) * 0.6, 460) - 120)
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
