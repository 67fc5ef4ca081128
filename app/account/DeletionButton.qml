import QtQuick
import Quorval.Core
import Quorval.Ui

// The deletion view's action button in the error colour: faint and
// refusing taps unless `active`; a white spinner instead of the label
// while `busy`.
Rectangle {
    id: button

    property string label
    property bool busy: false
    property bool active: true

    signal pressed()

    function tap() {
        if (busy || !active)
            return
        pressed()
    }

    implicitHeight: 56
    radius: 12
    color: active ? Theme.colors.error
        : Qt.rgba(Theme.colors.error.r, Theme.colors.error.g, Theme.colors.error.b, 0.3)
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: label
    Keys.onReturnPressed: tap()
    Keys.onEnterPressed: tap()
    Keys.onSpacePressed: tap()

    Text {
        visible: !button.busy
        anchors.centerIn: parent
        width: parent.width - 24
        horizontalAlignment: Text.AlignHCenter
        text: button.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: "white"
        font.pixelSize: 16
        font.weight: Font.Bold
    }
    LoadingSpinner {
        visible: button.busy
        anchors.centerIn: parent
        size: 24
        strokeWidth: 2
        color: "white"
    }
    MouseArea {
        anchors.fill: parent
        enabled: button.active && !button.busy
        cursorShape: Qt.PointingHandCursor
        onClicked: button.tap()
    }
    FocusRing { corner: button.radius }
}
