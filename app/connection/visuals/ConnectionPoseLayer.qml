import QtQuick
import Quorval.Connection

// One picture of the pose switcher: it fades and grows in when its state
// arrives and fades and shrinks out when the next one replaces it.
Item {
    id: layer

    property string visualState: "disconnected"
    readonly property bool leaving: leave.running || leftAlready
    readonly property bool showsFallback: picture.status === Image.Error
    property bool leftAlready: false

    objectName: "connection-pose-" + visualState

    function enterAnimated() {
        opacity = 0
        scale = 0.94
        enter.start()
    }

    function leaveAnimated() {
        enter.stop()
        leave.start()
    }

    Image {
        id: picture
        objectName: "connection-pose-picture"
        anchors.fill: parent
        source: ConnectionVisuals.poseSource(layer.visualState)
        sourceSize.width: ConnectionVisuals.decodeWidth(layer.visualState, layer.width, layer.height,
                                                        Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
        asynchronous: true
        visible: !layer.showsFallback
        Accessible.ignored: true
    }

    ConnectionPoseFallback {
        anchors.fill: parent
        visible: layer.showsFallback
        visualState: layer.visualState
    }

    ParallelAnimation {
        id: enter
        NumberAnimation {
            target: layer
            property: "opacity"
            to: 1
            duration: 480
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.175, 0.885, 0.32, 1.275, 1, 1]
        }
        NumberAnimation {
            target: layer
            property: "scale"
            to: 1
            duration: 480
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.175, 0.885, 0.32, 1.275, 1, 1]
        }
    }

    ParallelAnimation {
        id: leave
        NumberAnimation {
            target: layer
            property: "opacity"
            to: 0
            duration: 340
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.55, 0.055, 0.675, 0.19, 1, 1]
        }
        NumberAnimation {
            target: layer
            property: "scale"
            to: 0.94
            duration: 340
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.55, 0.055, 0.675, 0.19, 1, 1]
        }
        onFinished: {
            layer.leftAlready = true
            layer.destroy()
        }
    }
}
