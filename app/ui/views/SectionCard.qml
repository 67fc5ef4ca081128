import QtQuick
import Quorval.Core
import Quorval.Ui

// A card in the surface colour with a faint primary border and shadow,
// radius 12, holding its content 16 in from every side. With `tappable`
// the whole card takes taps: the ink of a press, the haptic request, then
// `tapped`. `margin` is the room kept outside the card.
Item {
    id: card
    objectName: "section-card"

    default property alias content: body.data
    property bool tappable: false
    property real margin: 0

    signal tapped()
    // The haptic request before `tapped`; a desktop has nothing to shake.
    signal feedbackRequested()

    readonly property var metrics: Responsive.metrics
    readonly property real inset: metrics.scale(16)

    function tap() {
        if (!tappable)
            return
        feedbackRequested()
        tapped()
    }

    implicitWidth: body.childrenRect.width + 2 * inset + 2 * margin
    implicitHeight: body.childrenRect.height + 2 * inset + 2 * margin
    activeFocusOnTab: tappable
    Accessible.role: tappable ? Accessible.Button : Accessible.Pane
    Accessible.onPressAction: tap()
    Keys.onReturnPressed: tap()
    Keys.onEnterPressed: tap()
    Keys.onSpacePressed: tap()

    BoxShadow {
        anchors.centerIn: frame
        boxWidth: frame.width
        boxHeight: frame.height
        radius: frame.radius
        color: Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.06)
        offsetY: card.metrics.scale(2)
        blurRadius: card.metrics.scale(10)
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        anchors.margins: card.margin
        radius: card.metrics.radius(12)
        color: Theme.colors.surface
        border.width: card.activeFocus ? 2 : 1
        border.color: card.activeFocus ? Theme.colors.primary
            : Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.12)

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.colors.primary
            opacity: touch.pressed ? 0.08 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }

        MouseArea {
            id: touch
            anchors.fill: parent
            enabled: card.tappable
            cursorShape: card.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: card.tap()
        }

        Item {
            id: body
            anchors.fill: parent
            anchors.margins: card.inset
        }
    }
}
