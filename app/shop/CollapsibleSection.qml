import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui

// A section of the shop with a tappable heading: the chevron turns half a
// turn when open, and the body fades in 12 below it or collapses to
// nothing.
Item {
    id: section

    property string title
    property bool open: true
    property Item body: null
    signal toggled()

    implicitHeight: header.height + (open && body ? 12 + body.implicitHeight : 0)
    height: implicitHeight
    Behavior on implicitHeight { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    clip: true

    onBodyChanged: {
        if (body) {
            body.parent = bodySlot
            body.width = Qt.binding(() => bodySlot.width)
        }
    }

    Item {
        id: header
        objectName: section.objectName + "-header"
        width: parent.width
        height: Math.max(titleView.implicitHeight, 32)

        SectionTitle {
            id: titleView
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: chevron.left
            title: section.title
        }
        AppIcon {
            id: chevron
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            codePoint: 0xF078
            size: 16
            color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.6)
            rotation: section.open ? 180 : 0
            Behavior on rotation { NumberAnimation { duration: 200 } }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: section.toggled()
        }
    }

    Item {
        id: bodySlot
        y: header.height + 12
        width: parent.width
        height: section.body ? section.body.implicitHeight : 0
        opacity: section.open ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
}
