import QtQuick
import QtQuick.Shapes
import Quorval.Core

// The tab page's refresh mark: a small disc whose arc grows with the pull
// and spins while the refresh runs.
Item {
    id: indicator

    property real progress: 0
    property bool refreshing: false

    width: 40
    height: 40
    visible: progress > 0 || refreshing

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Theme.colors.surfaceContainerHigh
        border.width: 1
        border.color: Theme.colors.outlineVariant
    }

    Shape {
        id: arc
        anchors.centerIn: parent
        width: 24
        height: 24

        ShapePath {
            strokeWidth: 2.5
            strokeColor: Theme.colors.primary
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: 12
                centerY: 12
                radiusX: 10
                radiusY: 10
                startAngle: -90
                sweepAngle: indicator.refreshing ? 270 : 300 * indicator.progress
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: indicator.refreshing && indicator.visible
        }
    }
}
