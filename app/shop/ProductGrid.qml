import QtQuick
import QtQuick.Layouts
import Quorval.Ui

// Tiles in rows of 3 from 680 wide, 2 from 340, else 1, 14 apart. A row is
// as high as its highest tile and stretches the others to it; a short last
// row keeps the cell width of the others.
Item {
    id: grid

    default property alias tiles: cells.data
    readonly property int columns: PageLayout.gridColumns(width)
    readonly property real cellWidth: Math.max(0, (width - (columns - 1) * 14) / columns)

    implicitHeight: cells.implicitHeight
    height: implicitHeight

    // Inside a plain item, so a height given from outside never stretches
    // the rows.
    GridLayout {
        id: cells
        objectName: "product-grid-cells"
        width: grid.width
        columns: grid.columns
        columnSpacing: 14
        rowSpacing: 14

        onChildrenChanged: {
            for (let i = 0; i < children.length; ++i) {
                children[i].Layout.preferredWidth = Qt.binding(() => grid.cellWidth)
                children[i].Layout.fillHeight = true
            }
        }
    }
}
