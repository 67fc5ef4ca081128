pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Connection

// The server picker's list: Smart Selection, then one row per zone with
// its flag, name, server count and latency; a locked zone is faded and
// explains the usage limit instead of switching, and a zone none of whose
// servers is in service is faded with the reason and takes no pick. The
// list scrolls by wheel, drag and keyboard (arrows move the current row,
// Enter or Space picks it) and opens with the chosen entry in view.
ListView {
    id: list
    objectName: "zone-list"

    property DashboardScreenState dashboard
    property string localeTag: "en"
    readonly property var messages: LocalizationScope.messages
    readonly property var rows: zones.rows
    // After the first frame, and the first time there are rows then, the
    // chosen one is brought into view.
    property bool ready: false
    property bool placed: false
    // The current row is marked once the keys are in use.
    property bool keyboardUsed: false
    signal usageInfoRequested()

    width: parent ? parent.width : 360
    height: parent ? parent.height : 480
    implicitHeight: contentHeight
    clip: true
    activeFocusOnTab: true
    keyNavigationEnabled: true
    boundsBehavior: Flickable.StopAtBounds
    highlightMoveDuration: 0
    spacing: 4
    // Row 0 is Smart Selection; the zones follow it. The model tells only
    // the rows a change touched, so the others and the scroll position stay.
    model: rows
    // A list view whose own direction changes drops its rows and goes back
    // to the top; its rows still mirror with the page.
    LayoutMirroring.enabled: false

    function pick(row) {
        if (row === 0)
            zones.selectSmart()
        else if (row > 0 && row < rows.count && rows.get(row).unavailable === "")
            zones.selectZone(rows.get(row).zone)
    }
    function place() {
        if (!ready || placed || count === 0)
            return
        placed = true
        currentIndex = zones.selectedIndex + 1
        positionViewAtIndex(currentIndex, ListView.Contain)
    }
    onCountChanged: place()
    Keys.onPressed: (event) => {
        keyboardUsed = true
        event.accepted = false
    }
    Keys.onReturnPressed: pick(currentIndex)
    Keys.onEnterPressed: pick(currentIndex)
    Keys.onSpacePressed: pick(currentIndex)

    Basic.ScrollBar.vertical: Basic.ScrollBar {
        objectName: "zone-list-scrollbar"
        policy: list.contentHeight > list.height ? Basic.ScrollBar.AlwaysOn : Basic.ScrollBar.AsNeeded
    }

    ZoneListState {
        id: zones
        dashboard: list.dashboard
        localeTag: list.localeTag
        onCloseRequested: list.ModalRoute.close()
        onUsageInfoRequested: list.usageInfoRequested()
    }
    // Right after the first frame of the list; the keys go to it from then.
    Timer {
        interval: 0
        running: true
        onTriggered: {
            zones.startProbing()
            list.ready = true
            list.place()
            list.forceActiveFocus()
        }
    }
    Component.onDestruction: zones.dispose()

    delegate: Column {
        id: entry
        required property int index
        required property var modelData
        readonly property bool smart: index === 0
        readonly property var row: smart ? null : modelData
        readonly property bool marked: ListView.isCurrentItem && list.activeFocus && list.keyboardUsed
        // The scroll bar keeps its own strip at the end of the row.
        width: list.width - 8
        spacing: 4

        Rectangle {
            objectName: "zone-smart"
            visible: entry.smart
            width: entry.width
            height: visible ? 60 : 0
            radius: 12
            color: smartArea.containsMouse || entry.marked ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
            border.width: entry.marked ? 1 : 0
            border.color: Theme.colors.primary
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 12
                Rectangle {
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    radius: 20
                    color: "#DFF5E1"
                    AppIcon {
                        anchors.centerIn: parent
                        codePoint: 0xE2CA
                        size: Responsive.metrics.iconSize(15)
                        color: "#2E7D32"
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        text: list.messages ? list.messages.smartSelection : ""
                        font.pixelSize: 15
                        font.weight: zones.isAutoNode ? 600 : 400
                        color: Theme.colors.onSurface
                        textFormat: Text.PlainText
                    }
                    Text {
                        Layout.fillWidth: true
                        text: list.messages ? list.messages.automaticallyChooseBestServer : ""
                        font.pixelSize: 12
                        color: Theme.colors.onSurfaceVariant
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                }
                AppIcon {
                    visible: zones.isAutoNode
                    codePoint: 0xF058
                    regular: true
                    size: Responsive.metrics.iconSize(24)
                    color: Theme.colors.primary
                }
            }
            MouseArea {
                id: smartArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    list.currentIndex = entry.index
                    list.pick(entry.index)
                }
            }
        }
        AppDivider {
            width: entry.width
            visible: entry.smart
        }

        Rectangle {
            id: zoneRow
            readonly property bool unavailable: !entry.smart && entry.row !== undefined && entry.row.unavailable !== ""
            objectName: entry.smart || !entry.row ? "" : "zone-" + entry.row.zone
            visible: !entry.smart && entry.row !== undefined
            width: entry.width
            height: visible ? 60 : 0
            radius: 12
            opacity: visible && (entry.row.locked || unavailable) ? 0.4 : 1
            color: (rowArea.containsMouse && !unavailable) || entry.marked ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
            border.width: entry.marked ? 1 : 0
            border.color: Theme.colors.primary
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 12
                Rectangle {
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    radius: 20
                    color: Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.3)
                    Text {
                        objectName: "zone-flag"
                        anchors.centerIn: parent
                        text: zoneRow.visible ? entry.row.flag : ""
                        font.pixelSize: Responsive.metrics.fontSize(24)
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        text: zoneRow.visible ? entry.row.name : ""
                        font.pixelSize: 15
                        font.weight: zoneRow.visible && entry.row.selected ? 600 : 400
                        color: Theme.colors.onSurface
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                    Text {
                        objectName: "zone-count"
                        Layout.fillWidth: true
                        text: !zoneRow.visible || !list.messages ? ""
                            : entry.row.unavailable === "maintenance" ? list.messages.zoneUnderMaintenance
                            : entry.row.unavailable !== "" ? list.messages.zoneNotAvailable
                            : list.messages.serversAvailable(entry.row.count)
                        font.pixelSize: 12
                        color: Theme.colors.onSurfaceVariant
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                }
                // The latency, a gap of 8, then the selection glyph.
                RowLayout {
                    spacing: 8
                    LatencyBadge {
                        visible: !zoneRow.unavailable
                        progress: zoneRow.visible ? entry.row.latency : null
                    }
                    AppIcon {
                        objectName: "zone-choice"
                        codePoint: zoneRow.visible && entry.row.selected ? 0xF058 : 0xF111
                        regular: true
                        size: Responsive.metrics.iconSize(24)
                        color: zoneRow.visible && entry.row.selected
                            ? Theme.colors.primary
                            : Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.3)
                    }
                }
            }
            MouseArea {
                id: rowArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: zoneRow.unavailable ? Qt.ArrowCursor : Qt.PointingHandCursor
                onClicked: {
                    list.currentIndex = entry.index
                    list.pick(entry.index)
                }
            }
        }
    }
}
