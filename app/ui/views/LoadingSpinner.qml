import QtQuick
import QtQuick.Shapes
import Quorval.Core

// An indeterminate circular spinner, centred in the space it is given.
// `form` picks one of the named sizes: "small" (16, stroke 2), "medium"
// (24, stroke 2.5) or "large" (48, stroke 3.5, always primary).
Item {
    id: spinner
    objectName: "loading-spinner"

    property string form: ""
    property real size: form === "small" ? 16 : form === "medium" ? 24 : form === "large" ? 48 : 36
    property real strokeWidth: form === "small" ? 2.0 : form === "medium" ? 2.5 : form === "large" ? 3.5 : 4.0
    // None gives the primary colour.
    property var color: undefined

    readonly property color ink: form !== "large" && color !== undefined && color !== null ? color
                                                                                            : Theme.colors.primary

    implicitWidth: size
    implicitHeight: size

    Item {
        id: ring
        anchors.centerIn: parent
        width: spinner.size
        height: spinner.size

        // The arc grows and shrinks while the whole ring turns.
        property real sweep: 30

        Shape {
            anchors.fill: parent
            antialiasing: true

            ShapePath {
                strokeColor: spinner.ink
                strokeWidth: spinner.strokeWidth
                fillColor: "transparent"
                capStyle: ShapePath.FlatCap

                PathAngleArc {
                    centerX: ring.width / 2
                    centerY: ring.height / 2
                    radiusX: (ring.width - spinner.strokeWidth) / 2
                    radiusY: (ring.height - spinner.strokeWidth) / 2
                    startAngle: -90
                    sweepAngle: ring.sweep
                }
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1400
            loops: Animation.Infinite
            running: spinner.visible
        }

        SequentialAnimation on sweep {
            loops: Animation.Infinite
            running: spinner.visible
            NumberAnimation { from: 30; to: 270; duration: 700; easing.type: Easing.InOutCubic }
            NumberAnimation { from: 270; to: 30; duration: 700; easing.type: Easing.InOutCubic }
        }
    }
}
