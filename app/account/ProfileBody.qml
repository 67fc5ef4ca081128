import QtQuick
import Quorval.Ui

// The profile tab's body, 16 apart: the head view, the second view, panes A
// and B as a two-pane row and, when given, the aside at the start, at most
// 340 wide. Each view is held in a slot of its own, so the order is the
// slots' order whatever order the views arrive in.
SpacedColumn {
    id: body

    property Item head: null
    property Item second: null
    property Item paneA: null
    property Item paneB: null
    property Item aside: null

    function hold(view, slot) {
        if (!view)
            return
        view.parent = slot
        view.x = 0
        view.width = Qt.binding(() => slot.width)
    }

    function place() {
        hold(head, headSlot)
        hold(second, secondSlot)
        panes.first = paneA
        panes.second = paneB
        if (aside) {
            aside.parent = asideSlot
            aside.width = Qt.binding(() => Math.min(asideSlot.width, 340))
            aside.x = Qt.binding(() => asideSlot.mirrored ? asideSlot.width - aside.width : 0)
        }
    }

    gap: 16
    onHeadChanged: place()
    onSecondChanged: place()
    onPaneAChanged: place()
    onPaneBChanged: place()
    onAsideChanged: place()
    Component.onCompleted: place()

    Item {
        id: headSlot
        objectName: "profile-body-head"
        height: body.head ? body.head.height : 0
        visible: body.head !== null
    }
    Item {
        id: secondSlot
        objectName: "profile-body-second"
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
        readonly property bool mirrored: LayoutMirroring.enabled
        height: body.aside ? body.aside.height : 0
        visible: body.aside !== null
    }
}
