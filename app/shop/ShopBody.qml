import QtQuick
import Quorval.Ui

// The shop tab's body: the lead at the left, at most 540 wide, then the
// first and the second view, 16 apart.
SpacedColumn {
    id: body

    property Item lead: null
    property Item first: null
    property Item second: null

    // Each view goes into its slot, so the order is the slots' order
    // whatever order the views arrive in.
    function fill(slot, view, maxWidth) {
        if (!view)
            return
        view.parent = slot
        view.width = Qt.binding(() => Math.min(slot.width, maxWidth))
    }

    function place() {
        fill(leadSlot, lead, 540)
        fill(firstSlot, first, Infinity)
        fill(secondSlot, second, Infinity)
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
    Item {
        id: firstSlot
        height: body.first ? body.first.height : 0
        visible: body.first !== null
    }
    Item {
        id: secondSlot
        height: body.second ? body.second.height : 0
        visible: body.second !== null
    }
}
