import QtQuick
import Quorval.Core
import Quorval.Connection

// The pose picture of a visual state over its backdrop. A new state
// replaces the picture through the switcher.
Item {
    id: pose

    property string visualState: "disconnected"
    // The connect button clips it to its face.
    property bool circular: false
    // The picture on show, for tests and the button.
    readonly property Item currentLayer: switcher.current

    onVisualStateChanged: switcher.show(visualState, true)

    ConnectionBackdropPainter {
        objectName: "connection-shared-scene"
        anchors.fill: parent
        dark: Theme.dark
        circular: pose.circular
    }

    Item {
        id: switcher

        property Item current: null
        property bool ready: false

        function show(state, animated) {
            if (!ready || (current && current.visualState === state && !current.leaving))
                return
            const previous = current
            current = layerComponent.createObject(switcher, { visualState: state })
            if (!previous)
                return
            if (animated) {
                previous.leaveAnimated()
                current.enterAnimated()
            } else {
                previous.destroy()
            }
        }

        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 7
        anchors.bottomMargin: 30

        Component.onCompleted: {
            ready = true
            show(pose.visualState, false)
        }

        Component {
            id: layerComponent
            ConnectionPoseLayer {
                anchors.fill: parent
            }
        }
    }
}
