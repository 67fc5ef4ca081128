import QtQuick
import Quorval.Ui

// A screen's two views: turning `showSecond` on runs the 600 ms switch
// forward, so the second view fades in (ease-out) while it slides from one
// full width to the right (ease-out cubic); turning it off runs the switch
// back, and the first view returns once the second has left.
Item {
    id: views
    objectName: "view-switch"

    property bool showSecond: false
    property Component first: null
    property Component second: null
    readonly property alias progress: motion.progress

    ViewSwitchAnimation { id: motion }

    NumberAnimation {
        id: run
        target: motion
        property: "progress"
    }

    // From wherever the switch is, at the pace of a full 600 ms run.
    onShowSecondChanged: {
        run.stop()
        run.to = showSecond ? 1 : 0
        run.duration = 600 * Math.abs(run.to - motion.progress)
        run.start()
    }

    Loader {
        objectName: "view-switch-first"
        width: views.width
        height: views.height
        active: !views.showSecond && motion.progress === 0
        sourceComponent: views.first
    }

    Loader {
        objectName: "view-switch-second"
        width: views.width
        height: views.height
        active: views.showSecond || motion.progress > 0
        sourceComponent: views.second
        opacity: motion.fade
        x: motion.slide * width
    }
}
