import QtQuick
import QtQuick.Shapes

// An outlined shield, drawn as a path so that it looks the same at any
// size and with every scene graph backend.
Item {
    id: shield

    property real size: 24
    property color color: "black"

    width: size
    height: size

    Shape {
        anchors.fill: parent
        antialiasing: true

        ShapePath {
            fillColor: shield.color
            strokeColor: "transparent"
            fillRule: ShapePath.OddEvenFill
            scale: Qt.size(shield.size / 24, shield.size / 24)

            PathSvg {
                path: "M12 2 L20 5 V11 C20 16 16.6 20.4 12 22 C7.4 20.4 4 16 4 11 V5 Z "
                      + "M12 4.1 L18.2 6.4 V11 C18.2 15 15.5 18.6 12 20 C8.5 18.6 5.8 15 5.8 11 V6.4 Z"
            }
        }
    }
}
