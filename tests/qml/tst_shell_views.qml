import QtQuick
import QtTest
import Quorval.Ui

Item {
    id: stage
    width: 480
    height: 360

    Component {
        id: entranceView
        EntranceView {
            width: 200
            height: 100
            duration: 200
            Rectangle { anchors.fill: parent; color: "red" }
        }
    }

    Component {
        id: switchView
        ViewSwitchView {
            width: 200
            height: 100
            first: Component { Item { objectName: "first-view" } }
            second: Component { Item { objectName: "second-view" } }
        }
    }

    Component {
        id: sections
        Column {
            InfoSection { objectName: "panel"; width: 300; title: "Panel" }
            InfoSection { objectName: "detail"; width: 300; title: "" }
            SectionTitle { objectName: "heading"; title: "Heading" }
        }
    }

    TestCase {
        name: "ShellViews"
        when: windowShown

        function test_theEntranceFadesAndRisesIntoPlaceOnce() {
            const view = createTemporaryObject(entranceView, stage)
            const content = findChild(view, "entrance-content")
            compare(content.opacity, 0)
            compare(content.y, 20)
            tryCompare(content, "opacity", 1, 1000)
            tryCompare(content, "y", 0, 1000)
        }

        function test_theSecondViewComesInAndTheFirstReturnsAfterIt() {
            const view = createTemporaryObject(switchView, stage)
            verify(findChild(view, "first-view"))
            view.showSecond = true
            tryVerify(() => findChild(view, "second-view") !== null)
            tryVerify(() => findChild(view, "first-view") === null)
            tryCompare(view, "progress", 1, 2000)
            view.showSecond = false
            tryCompare(view, "progress", 0, 2000)
            tryVerify(() => findChild(view, "first-view") !== null)
            tryVerify(() => findChild(view, "second-view") === null)
        }

        function test_sectionsShowTheirHeadersByTheirTitles() {
            const column = createTemporaryObject(sections, stage)
            const panel = findChild(column, "panel")
            verify(findChild(panel, "info-section-header").visible)
            // An empty title without an icon leaves the header out.
            verify(!findChild(findChild(column, "detail"), "info-section-header").visible)
            verify(findChild(findChild(column, "heading"), "section-title-bar"))
        }
    }
}
