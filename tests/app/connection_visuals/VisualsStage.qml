import QtQuick
import Quorval.Core
import Quorval.Ui
import Quorval.Connection

// The connect button in the four states, one pose on its own, and the page
// layout views, for the view tests.
Rectangle {
    id: stage

    property alias button: button
    property alias pose: pose
    property alias panes: panes
    property alias header: header
    property int presses: 0

    width: 900
    height: 520
    color: Theme.scaffoldBackground

    Row {
        id: buttons
        objectName: "state-row"
        x: 20
        y: 20
        spacing: 20
        Repeater {
            model: [
                { status: "STOPPED", busy: false, label: "Connect" },
                { status: "STARTING", busy: false, label: "Connecting…" },
                { status: "STARTED", busy: false, label: "Connected" },
                { status: "STOPPING", busy: false, label: "Disconnecting…" }
            ]
            ConnectButton {
                required property var modelData
                objectName: "state-button-" + visualState
                width: 200
                height: 200
                status: modelData.status
                busy: modelData.busy
                label: modelData.label
                subtitle: "Tap to change"
            }
        }
    }

    ConnectButton {
        id: button
        objectName: "tested-button"
        x: 20
        y: 260
        width: 220
        height: 220
        label: "Connect"
        subtitle: "Not protected"
        onActivated: stage.presses += 1
    }

    ConnectionPoseImage {
        id: pose
        objectName: "tested-pose"
        x: 260
        y: 260
        width: 200
        height: 220
        visualState: "disconnected"
    }

    TwoPaneRow {
        id: panes
        x: 480
        y: 260
        width: 400
        first: Rectangle { objectName: "pane-a"; height: 40; color: "#88ccee" }
        second: Rectangle { objectName: "pane-b"; height: 60; color: "#cc88ee" }
    }

    PageHeader {
        id: header
        x: 480
        y: 400
        width: 400
        AppButton { objectName: "header-action"; text: "Refresh" }
    }
}
