import QtQuick
import Quorval.Core
import Quorval.Ui

// The frame of a tab page: the page background, a pull-down refresh from
// the top edge, and a scroll view that always scrolls, holding the body
// centred, at most 1180 wide, with 28 at the sides from 760 wide (else 16),
// 16 above and 24 below.
Rectangle {
    id: page

    default property alias body: holder.data
    // Called with no arguments; may answer a promise, and the indicator
    // spins until it settles.
    property var refresh: null
    readonly property real sideMargin: PageLayout.sideMargin(width)
    readonly property alias refreshing: pull.refreshing
    readonly property alias flickable: flick

    function runRefresh() {
        let result = null
        try {
            result = page.refresh ? page.refresh() : null
        } catch (error) {
            result = null
        }
        if (result && typeof result.then === "function")
            result.then(() => pull.refreshEnded(), () => pull.refreshEnded())
        else
            pull.refreshEnded()
    }

    color: Theme.scaffoldBackground

    RefreshIndicatorState {
        id: pull
        viewportHeight: flick.height
    }

    Flickable {
        id: flick
        objectName: "tab-page-scroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: frame.height
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds
        clip: true

        onDraggingChanged: {
            if (dragging)
                pull.dragStarted(contentY <= originY)
            else if (pull.released())
                page.runRefresh()
        }
        onVerticalOvershootChanged: {
            if (dragging)
                pull.pulled(-verticalOvershoot)
        }

        Item {
            id: frame
            width: flick.width
            height: holder.height + 16 + 24

            SpacedColumn {
                id: holder
                objectName: "tab-page-body"
                gap: 0
                width: PageLayout.bodyWidth(Math.max(0, flick.width - 2 * page.sideMargin))
                x: (flick.width - width) / 2
                y: 16
            }
        }
    }

    RefreshIndicator {
        objectName: "tab-page-refresh"
        anchors.horizontalCenter: parent.horizontalCenter
        progress: pull.progress
        refreshing: pull.refreshing
        y: refreshing ? 40 : progress * (40 + height) - height
    }
}
