import QtQuick
import Quorval.Ui

// One entry of a list screen as the list run brings it in: it fades in
// and rises 20 into place over its own stretch of the run.
Item {
    id: entry

    property ListScreenMotion motion: null
    property int index: 0
    default property alias content: holder.data

    readonly property real value: motion ? motion.itemValue(index) + 0 * motion.progress : 1

    implicitHeight: holder.childrenRect.height
    implicitWidth: holder.childrenRect.width

    Item {
        id: holder
        width: entry.width
        height: entry.height
        opacity: entry.value
        y: entry.motion ? entry.motion.itemShift(entry.index) + 0 * entry.motion.progress : 0
    }
}
