import QtQuick
import Quorval.Core
import Quorval.Connection

// The dashboard's connect button: the pose of the tunnel's state on a
// gradient disc, a label pill at its foot and a slow pulse while the
// tunnel changes state. What it says and does is the dashboard's; `enabled`
// false leaves it without any reaction.
Item {
    id: button

    property string status: TunnelStatusText.of(TunnelStatus.Stopped)
    property bool busy: false
    property string label: ""
    // Read only by assistive technologies.
    property string subtitle: ""
    readonly property string visualState: buttonState.visualState
    readonly property real side: ConnectionVisuals.buttonSide(width, height, Window.width > 0 ? Window.width : width)
    property real pulseScale: buttonState.restScale

    // The press action.
    signal activated()

    implicitWidth: 350
    implicitHeight: 350

    ConnectButtonState {
        id: buttonState
        status: button.status
        busy: button.busy
    }

    SequentialAnimation {
        id: pulse
        loops: Animation.Infinite
        // Out of sight (under a page pushed above the dashboard) it rests.
        running: buttonState.pulsing && button.visible
        onRunningChanged: {
            if (!running)
                button.pulseScale = buttonState.restScale
        }
        NumberAnimation {
            target: button
            property: "pulseScale"
            from: buttonState.restScale
            to: buttonState.peakScale
            duration: buttonState.pulseDuration
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
        NumberAnimation {
            target: button
            property: "pulseScale"
            from: buttonState.peakScale
            to: buttonState.restScale
            duration: buttonState.pulseDuration
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
    }

    Item {
        id: face
        objectName: "connect-button-face"
        width: button.side
        height: button.side
        anchors.centerIn: parent
        scale: button.pulseScale

        Accessible.role: Accessible.Button
        Accessible.name: button.label + ". " + button.subtitle
        Accessible.focusable: true
        Accessible.onPressAction: {
            if (button.enabled)
                button.activated()
        }

        ConnectButtonRing {
            anchors.centerIn: parent
            width: face.width + 2 * reach
            height: face.height + 2 * reach
            diameter: face.width
            dark: Theme.dark
            Behavior on opacity { NumberAnimation { duration: 350 } }
        }

        Item {
            id: disc
            anchors.fill: parent
            anchors.margins: button.Responsive.metrics.scale(5)

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: Theme.colors.surface
            }

            ConnectionPoseImage {
                id: poseImage
                anchors.fill: parent
                visualState: button.visualState
                circular: true
            }

            ConnectionLabelPill {
                id: pill
                objectName: "connect-button-pill"
                x: 0.17 * button.side
                width: Math.max(0, disc.width - 0.34 * button.side)
                height: labelSwitch.height + 2 * 0.021 * button.side
                y: disc.height - 0.055 * button.side - height
                fill: Theme.dark ? Qt.rgba(0.02, 0.10, 0.14, 0.62) : Qt.rgba(1, 1, 1, 0.80)
                border: Qt.rgba(buttonState.accent.r, buttonState.accent.g, buttonState.accent.b, 0.35)
                borderWidth: 1
                clipCentre: Qt.point(disc.width / 2 - x, disc.height / 2 - y)
                clipRadius: disc.width / 2
                Behavior on fill { ColorAnimation { duration: 260 } }
                Behavior on border { ColorAnimation { duration: 260 } }

                Item {
                    id: labelSwitch

                    // A new state or a new label starts the cross-fade.
                    readonly property string key: button.visualState + "-" + button.label
                    property bool showFirst: true
                    readonly property Text shown: showFirst ? firstLabel : secondLabel

                    x: 0.045 * button.side
                    y: 0.021 * button.side
                    width: Math.max(0, pill.width - 2 * x)
                    height: shown.implicitHeight

                    onKeyChanged: {
                        if (showFirst)
                            secondLabel.text = button.label
                        else
                            firstLabel.text = button.label
                        showFirst = !showFirst
                    }
                    Component.onCompleted: firstLabel.text = button.label

                    PillLabel {
                        id: firstLabel
                        objectName: "connect-button-label-a"
                        opacity: labelSwitch.showFirst ? 1 : 0
                    }
                    PillLabel {
                        id: secondLabel
                        objectName: "connect-button-label-b"
                        opacity: labelSwitch.showFirst ? 0 : 1
                    }

                    component PillLabel: Text {
                        width: labelSwitch.width
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: button.Responsive.metrics.textSize(18, 1.1)
                        font.weight: 800
                        font.letterSpacing: -0.2
                        color: Theme.dark ? "#FFFFFF" : "#072738"
                        Accessible.ignored: true
                        Behavior on opacity { NumberAnimation { duration: 260 } }
                    }
                }
            }

            // The press layer: a light wash while pressed or hovered.
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: Theme.dark ? "#FFFFFF" : "#072738"
                opacity: tap.pressed ? 0.14 : (tap.containsMouse ? 0.05 : 0)
                Behavior on opacity { NumberAnimation { duration: 150 } }
            }

            MouseArea {
                id: tap
                objectName: "connect-button-tap"
                anchors.fill: parent
                enabled: button.enabled
                hoverEnabled: true
                cursorShape: button.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: button.activated()
            }
        }
    }
}
