import QtQuick
import Quorval.Shell

// The root navigator: a stack of the router's pages, each entering and
// leaving with its own transition. Fade and slide pages take 300 ms; tab
// pages (the shell) show at once. A covered page stays where it is and
// keeps its state; once the page above it has arrived it is hidden. Taps
// wait while a page moves. Plain Qt Quick, so that the window's first frame
// does not wait for QtQuick.Controls.
FocusScope {
    id: navigator
    objectName: "app-navigator"

    // The app's router unless a test hands in its own.
    property QtObject router: Router

    // The router's page ids, bottom first, beside the pages' items.
    property var pageIds: []
    property var items: []
    readonly property int depth: items.length
    readonly property Item currentItem: items.length > 0 ? items[items.length - 1] : null
    readonly property bool busy: motion.running

    readonly property int transitionMs: 300
    readonly property var slideCurve: [0.42, 0.0, 0.58, 1.0, 1.0, 1.0]

    // What runs once the page in motion has arrived or left.
    property var afterMotion: null

    clip: true

    function propertiesOf(page) {
        const properties = Object.assign({}, page.properties)
        if (page.shell)
            properties.router = navigator.router
        return properties
    }

    function create(page) {
        const component = Qt.createComponent(page.screen)
        if (component.status !== Component.Ready) {
            console.warn("[Router] Cannot show", page.screen, component.errorString())
            return null
        }
        const item = component.createObject(navigator, propertiesOf(page))
        if (!item) {
            console.warn("[Router] Cannot show", page.screen, component.errorString())
            return null
        }
        // A page of another area finds the router here; it may not name
        // the shell's types.
        if (!page.shell && "router" in item)
            item.router = navigator.router
        item.width = Qt.binding(() => navigator.width)
        item.height = Qt.binding(() => navigator.height)
        return item
    }

    // Ends the motion under way at once, as if it had run its course.
    function settle() {
        if (motion.running) {
            motion.stop()
            motion.target[motion.property] = motion.to
        }
        const after = afterMotion
        afterMotion = null
        if (after)
            after()
    }

    // Moves `item` in as a page of `kind` arrives, or out as one leaves;
    // `after` runs once it is there (at once for a tab page).
    function move(item, kind, arriving, after) {
        if (kind !== "slide" && kind !== "fade") {
            after()
            return
        }
        motion.target = item
        motion.property = kind === "slide" ? "x" : "opacity"
        motion.from = kind === "slide" ? (arriving ? navigator.width : 0) : (arriving ? 0 : 1)
        motion.to = kind === "slide" ? (arriving ? 0 : navigator.width) : (arriving ? 1 : 0)
        motion.easing.type = kind === "slide" ? Easing.BezierSpline : Easing.Linear
        item[motion.property] = motion.from
        afterMotion = after
        motion.start()
    }

    function show(item) {
        item.visible = true
        item.focus = true
    }

    function onPagePushed(page) {
        settle()
        const item = create(page)
        if (!item)
            return
        const covered = currentItem
        pageIds.push(page.id)
        items = items.concat([item])
        show(item)
        move(item, page.kind, true, () => {
            if (covered)
                covered.visible = false
        })
    }

    function onPagesPopped(count, revealed, kind) {
        settle()
        const keep = Math.max(0, items.length - count)
        const leaving = items.slice(keep)
        pageIds.splice(keep, pageIds.length - keep)
        items = items.slice(0, keep)
        if (currentItem)
            show(currentItem)
        const top = leaving.length > 0 ? leaving[leaving.length - 1] : null
        // Only the top one moves; the pages between go at once.
        for (let i = 0; i < leaving.length - 1; ++i)
            leaving[i].destroy()
        if (top)
            move(top, kind, false, () => top.destroy())
    }

    function onPagesReplaced(page) {
        settle()
        const item = create(page)
        if (!item)
            return
        const old = items
        pageIds = [page.id]
        items = [item]
        show(item)
        // The first page is simply there, without an entrance.
        move(item, old.length === 0 ? "tab" : page.kind, true, () => {
            for (let i = 0; i < old.length; ++i)
                old[i].destroy()
        })
    }

    function onPageUpdated(page) {
        const index = pageIds.indexOf(page.id)
        const item = index >= 0 ? items[index] : null
        if (!item)
            return
        const properties = page.properties
        for (const name in properties)
            item[name] = properties[name]
    }

    Component.onCompleted: {
        router.pagePushed.connect(onPagePushed)
        router.pagesPopped.connect(onPagesPopped)
        router.pagesReplaced.connect(onPagesReplaced)
        router.pageUpdated.connect(onPageUpdated)
        const pages = router.describePages()
        if (pages.length === 0) {
            router.start()
            return
        }
        // The router was entered before the view existed: show its pages as
        // they stand.
        let shown = []
        for (let i = 0; i < pages.length; ++i) {
            const item = create(pages[i])
            if (!item)
                continue
            pageIds.push(pages[i].id)
            shown.push(item)
            item.visible = i === pages.length - 1
        }
        items = shown
        if (currentItem)
            show(currentItem)
    }

    Component.onDestruction: {
        router.pagePushed.disconnect(onPagePushed)
        router.pagesPopped.disconnect(onPagesPopped)
        router.pagesReplaced.disconnect(onPagesReplaced)
        router.pageUpdated.disconnect(onPageUpdated)
    }

    NumberAnimation {
        id: motion
        duration: navigator.transitionMs
        easing.bezierCurve: navigator.slideCurve
        onFinished: navigator.settle()
    }

    // Above the pages: presses, wheels and drags wait while a page moves.
    MouseArea {
        anchors.fill: parent
        z: 1000000
        enabled: navigator.busy
        acceptedButtons: Qt.AllButtons
        preventStealing: true
        onWheel: wheel => wheel.accepted = true
    }
}
