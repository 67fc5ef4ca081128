import QtQuick
import QtQuick.Controls.Basic as Basic
import Quorval.Shell

// The root navigator: a stack of the router's pages, each entering and
// leaving with its own transition. Fade and slide pages take 300 ms; tab
// pages (the shell) show at once. A covered page stays where it is and
// keeps its state.
Basic.StackView {
    id: navigator
    objectName: "app-navigator"

    // The app's router unless a test hands in its own.
    property QtObject router: Router

    // The router's page ids, bottom first, beside the stack's items.
    property var pageIds: []

    readonly property int transitionMs: 300
    readonly property var slideCurve: [0.42, 0.0, 0.58, 1.0, 1.0, 1.0]

    clip: true

    function propertiesOf(page) {
        const properties = Object.assign({}, page.properties)
        if (page.shell)
            properties.router = navigator.router
        return properties
    }

    function enterFor(kind) {
        return kind === "slide" ? slideIn : kind === "fade" ? fadeIn : null
    }

    function exitFor(kind) {
        return kind === "slide" ? slideOut : kind === "fade" ? fadeOut : null
    }

    function operationFor(kind) {
        return kind === "tab" ? Basic.StackView.Immediate : Basic.StackView.Transition
    }

    function onPagePushed(page) {
        navigator.pushEnter = enterFor(page.kind)
        navigator.pushExit = stay
        pageIds.push(page.id)
        navigator.push(page.screen, propertiesOf(page), operationFor(page.kind))
    }

    function onPagesPopped(count, revealed, kind) {
        navigator.popEnter = stay
        navigator.popExit = exitFor(kind)
        const target = navigator.get(navigator.depth - 1 - count, Basic.StackView.DontLoad)
        pageIds.splice(pageIds.length - count, count)
        navigator.pop(target, operationFor(kind))
    }

    function onPagesReplaced(page) {
        pageIds = [page.id]
        if (navigator.depth === 0) {
            // The first page is simply there, without an entrance.
            navigator.push(page.screen, propertiesOf(page), Basic.StackView.Immediate)
            return
        }
        navigator.replaceEnter = enterFor(page.kind)
        navigator.replaceExit = stay
        navigator.replace(null, page.screen, propertiesOf(page), operationFor(page.kind))
    }

    function onPageUpdated(page) {
        const index = pageIds.indexOf(page.id)
        const item = index >= 0 ? navigator.get(index, Basic.StackView.DontLoad) : null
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
        for (let i = 0; i < pages.length; ++i) {
            pageIds.push(pages[i].id)
            navigator.push(pages[i].screen, propertiesOf(pages[i]), Basic.StackView.Immediate)
        }
    }

    Component.onDestruction: {
        router.pagePushed.disconnect(onPagePushed)
        router.pagesPopped.disconnect(onPagesPopped)
        router.pagesReplaced.disconnect(onPagesReplaced)
        router.pageUpdated.disconnect(onPageUpdated)
    }

    Transition {
        id: fadeIn
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: navigator.transitionMs }
    }
    Transition {
        id: fadeOut
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: navigator.transitionMs }
    }
    Transition {
        id: slideIn
        NumberAnimation {
            property: "x"
            from: navigator.width
            to: 0
            duration: navigator.transitionMs
            easing.type: Easing.BezierSpline
            easing.bezierCurve: navigator.slideCurve
        }
    }
    Transition {
        id: slideOut
        NumberAnimation {
            property: "x"
            from: 0
            to: navigator.width
            duration: navigator.transitionMs
            easing.type: Easing.BezierSpline
            easing.bezierCurve: navigator.slideCurve
        }
    }
    // The page underneath stays still while the other one moves.
    Transition {
        id: stay
        PauseAnimation { duration: navigator.transitionMs }
    }
}
