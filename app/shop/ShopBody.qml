import QtQuick
import Quorval.Ui

// The shop tab's body: the lead at the left, at most 540 wide, then the
// first and the second view, 16 apart.
SpacedColumn {
    id: body

    property Item lead: null
    property Item first: null
    property Item second: null

    function place() {
        if (lead) {
            lead.parent = leadSlot
            lead.width = Qt.binding(() => Math.min(leadSlot.width, 540))
        }
        // Order: the lead, first, second, whatever order the three were
        // set in; an item parented last is the column's last child.
        if (first)
            first.parent = null
        if (second)
            second.parent = null
        if (first)
            first.parent = body
        if (second)
            second.parent = body
        stretch()
    }

    gap: 16
    onLeadChanged: place()
    onFirstChanged: place()
    onSecondChanged: place()

    Item {
        id: leadSlot
        objectName: "shop-body-lead"
        height: body.lead ? body.lead.height : 0
        visible: body.lead !== null
    }
}
