import QtQuick
import Quorval.Core
import Quorval.Shell

// The row of the four boot checks on a dark rounded panel, wrapping when
// the column is narrow.
Rectangle {
    id: panel

    property LandingScreenState landingState: null
    property var messages: null
    readonly property real chipSide: Responsive.metrics.scale(42)
    readonly property real gap: Responsive.metrics.scale(12)
    readonly property real padding: Responsive.metrics.scale(14)
    readonly property real available: parent ? parent.width : 4 * chipSide
    readonly property int perRow: Math.max(1, Math.min(4, Math.floor((available - 2 * padding + gap) / (chipSide + gap))))

    objectName: "landing-icon-status"
    x: parent ? (parent.width - width) / 2 : 0
    width: grid.width + 2 * padding
    height: grid.height + 2 * Responsive.metrics.scale(12)
    radius: Responsive.metrics.scale(28)
    color: Qt.rgba(0x05 / 255, 0x19 / 255, 0x23 / 255, 0.72)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.3)

    Grid {
        id: grid
        anchors.centerIn: parent
        columns: panel.perRow
        columnSpacing: panel.gap
        rowSpacing: Responsive.metrics.scale(10)

        Repeater {
            model: panel.landingState ? panel.landingState.checks : []
            LandingCheckChip {
                required property var modelData
                check: modelData
                side: panel.chipSide
                done: panel.landingState ? panel.landingState.doneChecks.indexOf(modelData.id) >= 0 : false
                label: panel.landingState ? panel.landingState.labelFor(modelData.id, panel.messages) : modelData.defaultLabel
            }
        }
    }
}
