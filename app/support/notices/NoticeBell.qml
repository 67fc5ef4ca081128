import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Support

// The bell at the end of a tab page's header: the unread count as a badge,
// a tap to the notices (or to sign-in), and the new-notice popup.
Item {
    id: bell
    objectName: "notice-bell"

    // Where a tap or the popup's "View all" leads; the shell pushes it.
    signal navigate(string location)

    readonly property NoticeBellState bellState: bellState
    readonly property var metrics: Responsive.metrics
    readonly property var messages: LocalizationScope.messages
    readonly property string title: messages ? messages.notice : "Notice"
    readonly property color muted: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g,
                                           Theme.colors.onSurface.b, 0.62)

    implicitWidth: metrics.scale(40)
    implicitHeight: metrics.scale(40)

    NoticeBellState {
        id: bellState
        onNavigate: location => bell.navigate(location)
    }

    Component.onCompleted: bellState.attach(bell)
    Component.onDestruction: bellState.dispose()

    // A plain button, without QtQuick.Controls on the first frame: hover
    // and press shades, focus by Tab or click, Space to press.
    Item {
        id: button
        objectName: "notice-bell-button"
        anchors.fill: parent
        activeFocusOnTab: true

        readonly property bool hovered: pointer.containsMouse
        readonly property bool down: pointer.pressed || spaceDown
        property bool spaceDown: false

        Accessible.role: Accessible.Button
        Accessible.name: bell.title
        Accessible.description: bellState.accessibleValue
        Accessible.onPressAction: bellState.tap()

        Keys.onPressed: event => {
            if (event.key === Qt.Key_Space && !event.isAutoRepeat) {
                button.spaceDown = true
                event.accepted = true
            }
        }
        Keys.onReleased: event => {
            if (event.key === Qt.Key_Space && !event.isAutoRepeat && button.spaceDown) {
                button.spaceDown = false
                event.accepted = true
                bellState.tap()
            }
        }
        onActiveFocusChanged: if (!activeFocus) spaceDown = false

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Theme.colors.primary
            opacity: button.down ? 0.16 : button.hovered ? 0.08 : 0
        }

        AppIcon {
            objectName: "notice-bell-icon"
            anchors.centerIn: parent
            codePoint: 0xF0F3
            regular: !bellState.hasBadge
            size: bell.metrics.iconSize(20)
            color: bellState.hasBadge ? Theme.colors.primary : bell.muted
        }

        MouseArea {
            id: pointer
            anchors.fill: parent
            hoverEnabled: true
            onPressed: button.forceActiveFocus(Qt.MouseFocusReason)
            onClicked: bellState.tap()
        }

        HoverToolTip {
            shown: button.hovered
            text: bell.title
            delay: 500
        }
    }

    Rectangle {
        id: badge
        objectName: "notice-unread-badge"
        visible: bellState.hasBadge
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: -bell.metrics.scale(3)
        anchors.rightMargin: -bell.metrics.scale(3)
        height: Math.max(bell.metrics.scale(18), badgeText.implicitHeight + bell.metrics.scale(2))
        width: Math.max(height, badgeText.implicitWidth + bell.metrics.scale(8))
        radius: height / 2
        color: Theme.colors.error
        border.width: bell.metrics.scale(1.5)
        border.color: Theme.colors.surface

        Text {
            id: badgeText
            objectName: "notice-unread-badge-text"
            anchors.centerIn: parent
            text: bellState.badgeText
            textFormat: Text.PlainText
            color: Theme.colors.onError
            font.pixelSize: bell.metrics.fontSize(11)
            font.weight: Font.ExtraBold
        }
    }
}
