import QtQuick
import Quorval.Connection

// The route-mode control: an info button naming the stored mode; disabled
// while a change runs.
Item {
    id: control
    objectName: "route-mode-control"

    property DashboardScreenState dashboard
    property var messages
    signal openRequested()

    implicitWidth: info.implicitWidth
    implicitHeight: info.implicitHeight

    IconAction {
        id: info
        objectName: "route-mode-info"
        anchors.fill: parent
        codePoint: 0xF05A
        size: 18
        color: "#E6F7FB"
        enabled: control.dashboard !== null && !control.dashboard.routeModeBusy
        tooltip: control.messages ? control.messages.routingMode + " · "
                                    + (control.dashboard && control.dashboard.routeModeGlobal
                                       ? control.messages.globalRouting : control.messages.smartRouting)
                                  : ""
        onActivated: control.openRequested()
    }
}
