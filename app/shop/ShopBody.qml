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
        // Order: the lead, first, second.
        if (first) {
            first.parent = body
            first.stackAfter(leadSlot)
        }
        if (second) {
            second.parent = body
            second.stackAfter(first ? first : leadSlot)
        }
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
