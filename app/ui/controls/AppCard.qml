import QtQuick
import Quorval.Core

// A card in the theme's card style: flat, rounded, with a thin primary
// border drawn inside the edge.
Rectangle {
    id: card
    default property alias content: body.data
    property real padding: 16

    color: Theme.card.color
    radius: Theme.card.radius
    border.width: Theme.card.borderWidth
    border.color: Theme.card.borderColor
    implicitWidth: body.childrenRect.width + 2 * padding
    implicitHeight: body.childrenRect.height + 2 * padding

    Item {
        id: body
        anchors.fill: parent
        anchors.margins: card.padding
    }
}
