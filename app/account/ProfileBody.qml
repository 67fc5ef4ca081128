import QtQuick
import Quorval.Ui

// The profile tab's body, 16 apart: the head view, the second view, panes A
// and B as a two-pane row and, when given, the aside at the left, at most
// 340 wide.
SpacedColumn {
    id: body

    property Item head: null
    property Item second: null
    property Item paneA: null
    property Item paneB: null
    property Item aside: null

    // Each view goes into its slot, so the order is the slots' order
    // whatever order the views arrive in.
    function fill(slot, view, maxWidth) {
        if (!view)
            return
        view.parent = slot
        view.width = Qt.binding(() => Math.min(slot.width, maxWidth))
    }

    function place() {
        panes.first = paneA
        panes.second = paneB
        fill(headSlot, head, Infinity)
        fill(secondSlot, second, Infinity)
        fill(asideSlot, aside, 340)
    }

    gap: 16
    onHeadChanged: place()
    onSecondChanged: place()
    onPaneAChanged: place()
    onPaneBChanged: place()
    onAsideChanged: place()

    Item {
        id: headSlot
        height: body.head ? body.head.height : 0
        visible: body.head !== null
    }
    Item {
        id: secondSlot
        height: body.second ? body.second.height : 0
        visible: body.second !== null
    }
    TwoPaneRow {
        id: panes
        objectName: "profile-body-panes"
    }
    Item {
        id: asideSlot
        objectName: "profile-body-aside"
        height: body.aside ? body.aside.height : 0
        visible: body.aside !== null
    }
}
