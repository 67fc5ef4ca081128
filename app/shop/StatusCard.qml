import QtQuick
import Quorval.Core

// The card body the shop's membership, signed-out and bonus cards share.
Rectangle {
    id: card

    default property alias content: inner.data
    property real padding: 16

    implicitHeight: inner.childrenRect.height + 2 * padding
    radius: 14
    color: Theme.colors.surface
    border.width: 1
    border.color: Theme.colors.outlineVariant

    Item {
        id: inner
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        height: childrenRect.height
    }
}
