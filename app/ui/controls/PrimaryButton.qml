import QtQuick
import Quorval.Core
import Quorval.Ui

// The full-width filled action button of the forms. While `isLoading` it
// shows only a spinner and ignores taps; a tap asks for tap feedback, then
// emits `pressed`.
Item {
    id: button

    property string label: ""
    property bool isLoading: false
    // A code point of the icon font; 0 for none.
    property int icon: 0
    // The design height, drawn scaled.
    property real designHeight: 56

    signal pressed()
    // The tap feedback before `pressed`; a desktop has nothing to shake.
    signal feedbackRequested()

    readonly property var metrics: Responsive.metrics
    readonly property real corner: metrics.radius(12)

    implicitWidth: content.implicitWidth + 2 * metrics.symmetricPadding(16).left
    implicitHeight: metrics.scale(designHeight)
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: tap()

    function tap() {
        if (isLoading)
            return
        feedbackRequested()
        pressed()
    }

    Keys.onReturnPressed: tap()
    Keys.onEnterPressed: tap()
    Keys.onSpacePressed: tap()

    Rectangle {
        id: fill
        anchors.fill: parent
        radius: button.corner
        color: button.isLoading ? Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.5)
                                : Theme.colors.primary

        Behavior on color { ColorAnimation { duration: 200 } }

        // The ink of a press, clipped to the corners.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.colors.onPrimary
            opacity: area.pressed && !button.isLoading ? 0.16 : area.containsMouse && !button.isLoading ? 0.08 : 0
        }
    }

    LoadingSpinner {
        objectName: "primary-button-spinner"
        anchors.centerIn: parent
        visible: button.isLoading
        size: button.metrics.scale(20)
        strokeWidth: 2
        color: Theme.colors.onPrimary
    }

    Row {
        id: content
        objectName: "primary-button-content"
        anchors.centerIn: parent
        spacing: button.icon > 0 ? button.metrics.scale(8) : 0
        visible: !button.isLoading

        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.icon > 0
            codePoint: button.icon
            size: button.metrics.iconSize(15)
            color: Theme.colors.onPrimary
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            textFormat: Text.PlainText
            font.pixelSize: button.metrics.fontSize(16)
            font.weight: Font.DemiBold
            color: Theme.colors.onPrimary
            elide: Text.ElideRight
        }
    }

    FocusRing { corner: button.corner }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: button.isLoading ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: button.tap()
    }
}
