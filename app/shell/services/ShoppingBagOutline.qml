import QtQuick
import QtQuick.Shapes

// An outlined shopping bag in the proportions of the icon font's glyphs:
// a body with rounded lower corners and a handle arching over it.
Item {
    id: bag

    property real size: 24
    property color color: "black"
    // Drawn on a 24-unit grid.
    readonly property real unit: size / 24

    width: size
    height: size

    Shape {
        anchors.fill: parent
        antialiasing: true

        ShapePath {
            strokeColor: bag.color
            strokeWidth: 2 * bag.unit
            fillColor: "transparent"
            joinStyle: ShapePath.RoundJoin
            capStyle: ShapePath.RoundCap

            startX: 4.5 * bag.unit
            startY: 8 * bag.unit
            PathLine { x: 19.5 * bag.unit; y: 8 * bag.unit }
            PathLine { x: 19.5 * bag.unit; y: 19 * bag.unit }
            PathArc { x: 17.5 * bag.unit; y: 21 * bag.unit; radiusX: 2 * bag.unit; radiusY: 2 * bag.unit }
            PathLine { x: 6.5 * bag.unit; y: 21 * bag.unit }
            PathArc { x: 4.5 * bag.unit; y: 19 * bag.unit; radiusX: 2 * bag.unit; radiusY: 2 * bag.unit }
            PathLine { x: 4.5 * bag.unit; y: 8 * bag.unit }
        }

        ShapePath {
            strokeColor: bag.color
            strokeWidth: 2 * bag.unit
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap

            startX: 8.5 * bag.unit
            startY: 8 * bag.unit
            PathLine { x: 8.5 * bag.unit; y: 6.5 * bag.unit }
            PathArc { x: 15.5 * bag.unit; y: 6.5 * bag.unit; radiusX: 3.5 * bag.unit; radiusY: 3.5 * bag.unit }
            PathLine { x: 15.5 * bag.unit; y: 8 * bag.unit }
        }
    }
}
