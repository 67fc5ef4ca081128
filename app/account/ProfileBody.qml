import QtQuick
import Quorval.Ui

// The profile tab's body, 16 apart: the top view, the second view, panes A
// and B as a two-pane row and, when given, the aside at the left, at most
// 340 wide.
SpacedColumn {
    id: body

    property Item top: null
    property Item second: null
    property Item paneA: null
    property Item paneB: null
    property Item aside: null

    function place() {
        panes.first = paneA
        panes.second = paneB
        if (aside) {
            aside.parent = asideSlot
            aside.width = Qt.binding(() => Math.min(asideSlot.width, 340))
        }
        // Order: top, second, the panes, the aside.
        if (second) {
            second.parent = body
            second.stackBefore(panes)
        }
        if (top) {
            top.parent = body
            top.stackBefore(second ? second : panes)
        }
        stretch()
    }

    gap: 16
    onTopChanged: place()
    onSecondChanged: place()
    onPaneAChanged: place()
    onPaneBChanged: place()
    onAsideChanged: place()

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
