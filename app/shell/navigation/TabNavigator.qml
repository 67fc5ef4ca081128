import QtQuick
import Quorval.Shell

// The shell's own navigator: one tab page at a time, swapped at once. A
// page stays as long as its screen and arguments do (the dashboard and the
// shop are the same page on every visit of the shell); a new location with
// other arguments (the profile's query) makes a new page.
Item {
    id: tabs
    objectName: "app-shell-page"

    property string screen
    property var screenProperties: ({})
    readonly property Item page: current

    property Item current: null
    property string currentKey

    function rebuild() {
        const key = screen + "\n" + JSON.stringify(screenProperties || {})
        if (key === currentKey)
            return
        if (current) {
            current.destroy()
            current = null
        }
        currentKey = key
        if (!screen)
            return
        const component = Qt.createComponent(screen)
        if (component.status !== Component.Ready) {
            console.warn("[Router] Cannot show", screen, component.errorString())
            return
        }
        const properties = Object.assign({}, screenProperties || {})
        current = component.createObject(tabs, properties)
        current.anchors.fill = tabs
    }

    // Screen and arguments change together: one rebuild for both.
    onScreenChanged: Qt.callLater(rebuild)
    onScreenPropertiesChanged: Qt.callLater(rebuild)
    Component.onCompleted: rebuild()
}
