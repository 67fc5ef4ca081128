import QtQuick
import Quorval.Ui

// The modal bottom sheet that carries an AppDialog: it slides up over a
// dimmed barrier, and a tap on the barrier or dragging the panel down
// closes it without a result.
ModalRoute {
    id: route
    objectName: "app-dialog-sheet"

    property string title
    property iconGlyph icon
    property var accentColor
    property Component content
    property Component action
    property Component headerAction

    // A short content (a question and its buttons) gets a panel of its own
    // height, up to the usual 70 % of the window, rather than a tall sheet
    // of empty space. The opener sets it.
    property bool fitContent: false

    // Up to where the panel has been dragged down.
    property real dragOffset: 0
    property bool entered: false

    exitDuration: 200
    Component.onCompleted: entered = true

    Rectangle {
        objectName: "app-dialog-barrier"
        anchors.fill: parent
        color: "#8A000000"
        opacity: route.entered && route.open ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: route.open ? 250 : 200 } }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: route.dismiss()
    }

    AppDialog {
        id: panel
        // A wide window keeps the sheet at a readable width.
        width: Math.min(route.width, 640)
        height: route.fitContent && panel.fittedHeight > 0 ? Math.min(route.height * 0.7, panel.fittedHeight)
                                                            : route.height * 0.7
        anchors.horizontalCenter: parent.horizontalCenter
        y: (route.entered && route.open ? route.height - height : route.height) + route.dragOffset
        Behavior on y {
            enabled: !drag.active
            NumberAnimation { duration: route.open ? 250 : 200; easing.type: route.open ? Easing.OutCubic : Easing.InCubic }
        }

        title: route.title
        icon: route.icon
        accentColor: route.accentColor
        content: route.content
        action: route.action
        headerAction: route.headerAction

        // Taps on the panel stay on the panel.
        MouseArea {
            anchors.fill: parent
            z: -1
        }

        // The header is the grip: the content keeps its own scrolling.
        Item {
            width: panel.width
            height: panel.header.height

            DragHandler {
                id: drag
                target: null
                xAxis.enabled: false
                onActiveTranslationChanged: route.dragOffset = Math.max(0, activeTranslation.y)
                onActiveChanged: {
                    if (active)
                        return
                    if (route.dragOffset > panel.height / 2)
                        route.dismiss()
                    else
                        route.dragOffset = 0
                }
            }
        }
    }
}
