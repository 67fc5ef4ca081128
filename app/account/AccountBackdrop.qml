import QtQuick
import QtQuick.Shapes
import Quorval.Core

// A diagonal gradient of three shades from the top-left to the
// bottom-right corner: by default the sign-in and registration screens'
// background, dark or light with the theme.
Shape {
    id: backdrop
    readonly property bool dark: Theme.colors.dark
    property color start: dark ? "#0B1220" : "#EEF2FF"
    property color middle: dark ? "#161B3A" : "#F8FAFC"
    property color end: dark ? "#0E1A2B" : "#E0F2FE"

    ShapePath {
        strokeWidth: -1
        fillGradient: LinearGradient {
            x1: 0
            y1: 0
            x2: backdrop.width
            y2: backdrop.height
            GradientStop { position: 0; color: backdrop.start }
            GradientStop { position: 0.5; color: backdrop.middle }
            GradientStop { position: 1; color: backdrop.end }
        }
        startX: 0
        startY: 0
        PathLine { x: backdrop.width; y: 0 }
        PathLine { x: backdrop.width; y: backdrop.height }
        PathLine { x: 0; y: backdrop.height }
        PathLine { x: 0; y: 0 }
    }
}
