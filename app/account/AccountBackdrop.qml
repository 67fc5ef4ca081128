import QtQuick
import QtQuick.Shapes
import Quorval.Core

// The sign-in and registration screens' background: a diagonal gradient
// of three shades, dark or light with the theme.
Shape {
    id: backdrop
    readonly property bool dark: Theme.colors.dark

    ShapePath {
        strokeWidth: -1
        fillGradient: LinearGradient {
            x1: 0
            y1: 0
            x2: backdrop.width
            y2: backdrop.height
            GradientStop { position: 0; color: backdrop.dark ? "#0B1220" : "#EEF2FF" }
            GradientStop { position: 0.5; color: backdrop.dark ? "#161B3A" : "#F8FAFC" }
            GradientStop { position: 1; color: backdrop.dark ? "#0E1A2B" : "#E0F2FE" }
        }
        startX: 0
        startY: 0
        PathLine { x: backdrop.width; y: 0 }
        PathLine { x: backdrop.width; y: backdrop.height }
        PathLine { x: 0; y: backdrop.height }
        PathLine { x: 0; y: 0 }
    }
}
