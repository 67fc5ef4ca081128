import QtQuick
import Quorval.Core
import Quorval.Ui

// A rounded card with a thin border around a column of content.
Rectangle {
    id: card

    default property alias content: column.data
    property real padding: Responsive.metrics.scale(16)
    property real spacing: Responsive.metrics.scale(12)
    property color borderColor: Qt.rgba(Theme.colors.outline.r, Theme.colors.outline.g, Theme.colors.outline.b, 0.15)
    property real borderWidth: 1

    implicitHeight: column.implicitHeight + 2 * padding
    radius: Responsive.metrics.scale(16)
    color: Theme.colors.surface
    border.width: borderWidth
    border.color: borderColor

    Column {
        id: column
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        spacing: card.spacing
    }
}
