import QtQuick
import Quorval.Ui

// A screen's content as it enters: it fades in (and, with `slides`, rises
// from a fifth of its height below its place) once, when the view is
// made. Hit testing follows the shift.
Item {
    id: entrance
    objectName: "entrance-view"

    property int duration: 500
    property bool slides: true
    default property alias content: holder.data
    readonly property alias progress: motion.progress

    EntranceAnimation { id: motion }

    NumberAnimation {
        objectName: "entrance-clock"
        target: motion
        property: "progress"
        from: 0
        to: 1
        duration: entrance.duration
        running: true
    }

    Item {
        id: holder
        objectName: "entrance-content"
        width: entrance.width
        height: entrance.height
        opacity: motion.fade
        y: entrance.slides ? motion.slide * height : 0
    }
}
