import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Connection

// The dashboard tab. Until the tunnel controls are in, it shows the connect
// button at rest, in the disconnected state, without any reaction.
PageBackdrop {
    id: screen
    objectName: "dashboard-screen"

    readonly property var messages: LocalizationScope.messages

    ConnectButton {
        objectName: "dashboard-connect-button"
        // The button sizes itself within the page; its glow needs the room.
        anchors.fill: parent
        status: TunnelStatusText.of(TunnelStatus.Stopped)
        label: screen.messages ? screen.messages.disconnected : ""
        enabled: false
    }
}
