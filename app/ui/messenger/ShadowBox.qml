import QtQuick

// A soft shadow under a rounded rectangle, from stacked translucent
// outlines: it draws the same with every scene graph backend.
Item {
    id: shadow

    property real radius: 0
    property color color: "black"
    // Opacity of the whole shadow at its densest.
    property real strength: 0.3
    property real blur: 8
    property real offsetY: 3

    Repeater {
        model: 5
        Rectangle {
            required property int index
            readonly property real spread: shadow.blur * (index + 1) / 5
            x: -spread / 2
            y: shadow.offsetY - spread / 2
            width: shadow.width + spread
            height: shadow.height + spread
            radius: shadow.radius + spread / 2
            color: shadow.color
            opacity: shadow.strength / 5 * (1 - index * 0.15)
        }
    }
}
