import QtQuick

// Keeps the item that has the keyboard focus in sight inside `flickable`:
// a field reached by Tab below the fold scrolls up into view, one above it
// scrolls down, with a margin around it. Scrolling the view by hand later
// is left alone.
QtObject {
    id: keeper

    property Flickable flickable: null
    // Room kept between the focused item and the view's edge.
    property real margin: 24

    readonly property Item focusItem: flickable ? flickable.Window.activeFocusItem : null
    onFocusItemChanged: reveal(focusItem)

    function inside(item) {
        for (let up = item; up; up = up.parent) {
            if (up === keeper.flickable.contentItem)
                return true
        }
        return false
    }

    function reveal(item) {
        const view = keeper.flickable
        if (!item || !view || !inside(item))
            return
        const box = item.mapToItem(view.contentItem, 0, 0, item.width, item.height)
        const top = box.y - keeper.margin
        const bottom = box.y + box.height + keeper.margin
        const lowest = Math.max(view.originY, view.originY + view.contentHeight - view.height)
        let y = view.contentY
        // An item taller than the view shows its top.
        if (bottom > y + view.height)
            y = bottom - view.height
        if (top < y)
            y = top
        view.contentY = Math.min(Math.max(y, view.originY), lowest)
    }
}
