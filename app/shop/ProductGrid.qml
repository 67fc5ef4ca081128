import QtQuick
import Quorval.Ui

// Tiles in rows of 3 from 680 wide, 2 from 340, else 1, 14 apart. A row is
// as high as its highest tile and stretches the others to it; a short last
// row keeps the cell width of the others.
Item {
    id: grid

    default property list<Item> tiles
    readonly property int columns: PageLayout.gridColumns(width)
    readonly property real cellWidth: Math.max(0, (width - (columns - 1) * 14) / columns)
    property real laidOutHeight: 0

    function relayout() {
        let y = 0
        let rowStart = 0
        const shown = []
        for (let i = 0; i < tiles.length; ++i) {
            if (tiles[i].visible)
                shown.push(tiles[i])
        }
        while (rowStart < shown.length) {
            const row = shown.slice(rowStart, rowStart + columns)
            let rowHeight = 0
            for (const tile of row)
                rowHeight = Math.max(rowHeight, tile.implicitHeight)
            row.forEach((tile, column) => {
                tile.x = column * (cellWidth + 14)
                tile.y = y
                tile.width = cellWidth
                tile.height = rowHeight
            })
            y += rowHeight
            rowStart += columns
            if (rowStart < shown.length)
                y += 14
        }
        laidOutHeight = y
    }

    implicitHeight: laidOutHeight
    height: implicitHeight

    function adopt() {
        for (let i = 0; i < tiles.length; ++i) {
            const tile = tiles[i]
            if (tile.parent !== grid) {
                tile.parent = grid
                tile.implicitHeightChanged.connect(() => Qt.callLater(grid.relayout))
                tile.visibleChanged.connect(() => Qt.callLater(grid.relayout))
            }
        }
        Qt.callLater(relayout)
    }

    onTilesChanged: adopt()
    onWidthChanged: relayout()
    Component.onCompleted: adopt()
}
