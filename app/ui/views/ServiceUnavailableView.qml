import QtQuick
import Quorval.Core
import Quorval.Ui

// A page whose service could not be found: the back button at the top,
// Escape as well, and the page's notice in the middle. Every page keeps a
// way back, this state included.
PageBackdrop {
    id: view
    objectName: "service-unavailable"

    property string text
    property int iconCodePoint: 0xF06A
    signal backRequested()
    signal feedbackRequested()

    readonly property var metrics: Responsive.metrics

    // Escape leaves when nothing inside took it first; the view takes the
    // keys while it shows.
    Keys.onEscapePressed: view.backRequested()
    function takeKeys() {
        if (visible)
            forceActiveFocus()
    }
    onVisibleChanged: takeKeys()
    Component.onCompleted: takeKeys()

    AppBackButton {
        objectName: "service-unavailable-back"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.topMargin: view.metrics.scale(16)
        anchors.leftMargin: view.metrics.scale(20)
        onFeedbackRequested: view.feedbackRequested()
        onPressed: view.backRequested()
    }

    Column {
        anchors.centerIn: parent
        spacing: view.metrics.scale(16)
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            codePoint: view.iconCodePoint
            size: view.metrics.iconSize(48)
            color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.4)
        }
        Text {
            objectName: "service-unavailable-text"
            anchors.horizontalCenter: parent.horizontalCenter
            text: view.text
            textFormat: Text.PlainText
            font.pixelSize: view.metrics.fontSize(15)
            color: Theme.colors.onSurface
        }
    }
}
