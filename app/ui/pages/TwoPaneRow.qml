import QtQuick
import Quorval.Ui

// Two panes side by side with equal widths from 720 wide, aligned at the
// top; below that one above the other. Side by side, the first stands at
// the start: the right in a right-to-left language.
Item {
    id: row

    property Item first: null
    property Item second: null
    readonly property bool sideBySide: PageLayout.panesSideBySide(width)
    readonly property real paneWidth: sideBySide ? Math.max(0, (width - 20) / 2) : width
    readonly property bool mirrored: LayoutMirroring.enabled

    function place() {
        for (const pane of [first, second]) {
            if (pane) {
                pane.parent = row
                pane.width = Qt.binding(() => row.paneWidth)
            }
        }
    }

    implicitHeight: {
        const a = first && first.visible ? first.height : 0
        const b = second && second.visible ? second.height : 0
        if (sideBySide)
            return Math.max(a, b)
        return a + b + (a > 0 && b > 0 ? 16 : 0)
    }
    height: implicitHeight

    onFirstChanged: place()
    onSecondChanged: place()
    Component.onCompleted: place()

    Binding {
        target: row.second
        when: row.second !== null
        property: "x"
        value: row.sideBySide && !row.mirrored ? row.paneWidth + 20 : 0
    }
    Binding {
        target: row.first
        when: row.first !== null
        property: "x"
        value: row.sideBySide && row.mirrored ? row.paneWidth + 20 : 0
    }
    Binding {
        target: row.second
        when: row.second !== null
        property: "y"
        value: row.sideBySide || !row.first || !row.first.visible ? 0 : row.first.height + 16
    }
    Binding {
        target: row.first
        when: row.first !== null
        property: "y"
        value: 0
    }
}
