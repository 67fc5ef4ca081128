import QtQuick
import QtQuick.Shapes

// A rounded rectangle filled with a gradient from its top-left to its
// bottom-right corner: the card under it keeps its own corners and
// content, the wash only paints.
Shape {
    id: wash

    property real radius: 0
    property color startColor: "transparent"
    property color endColor: "transparent"

    readonly property real r: Math.min(radius, width / 2, height / 2)

    layer.enabled: true
    layer.samples: 4

    ShapePath {
        strokeWidth: -1
        fillGradient: LinearGradient {
            x1: 0; y1: 0
            x2: wash.width; y2: wash.height
            GradientStop { position: 0; color: wash.startColor }
            GradientStop { position: 1; color: wash.endColor }
        }
        startX: wash.r; startY: 0
        PathLine { x: wash.width - wash.r; y: 0 }
        PathArc { x: wash.width; y: wash.r; radiusX: wash.r; radiusY: wash.r }
        PathLine { x: wash.width; y: wash.height - wash.r }
        PathArc { x: wash.width - wash.r; y: wash.height; radiusX: wash.r; radiusY: wash.r }
        PathLine { x: wash.r; y: wash.height }
        PathArc { x: 0; y: wash.height - wash.r; radiusX: wash.r; radiusY: wash.r }
        PathLine { x: 0; y: wash.r }
        PathArc { x: wash.r; y: 0; radiusX: wash.r; radiusY: wash.r }
    }
}
