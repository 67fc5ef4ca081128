import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui
import Quorval.Connection

// The service log: a section that opens on its header, with the copy
// action while open, the lines coloured by their tags and the count line.
// Without the tunnel provider, a box that says so.
Rectangle {
    id: section

    property DashboardScreenState dashboard
    property var messages
    readonly property bool open: dashboard !== null && dashboard.expandedSection === "logs"
    readonly property ServiceLogLines lines: dashboard ? dashboard.logLines : null
    readonly property int lineCount: lines ? lines.count : 0

    function lineColor(line) {
        const kind = dashboard.logLineKind(line)
        if (kind === "error")
            return "#EF5350"
        if (kind === "warning")
            return "#FFA726"
        if (kind === "debug")
            return "#42A5F5"
        return Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.8)
    }

    implicitHeight: column.implicitHeight + 24
    radius: Theme.card.radius
    color: Theme.card.color
    border.width: 1
    border.color: Theme.colors.outlineVariant

    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 10

        Item {
            objectName: "dashboard-service-log-header"
            width: parent.width
            height: 32
            RowLayout {
                anchors.fill: parent
                spacing: 10
                AppIcon {
                    codePoint: 0xF120
                    size: 18
                    color: Theme.colors.primary
                }
                Text {
                    Layout.fillWidth: true
                    text: !section.messages ? "" : section.dashboard && section.dashboard.hasTunnel
                          ? section.messages.serviceLogs : "Service Logs (Provider not available)"
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    color: Theme.colors.onSurface
                    maximumLineCount: 2
                    wrapMode: Text.WordWrap
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
                IconAction {
                    objectName: "dashboard-copy-logs"
                    visible: section.open
                    codePoint: 0xF0C5
                    size: 16
                    tooltip: section.messages ? section.messages.copyLogs : ""
                    onActivated: section.dashboard.copyLogs()
                }
                AppIcon {
                    visible: section.dashboard !== null && section.dashboard.hasTunnel && !section.open
                    codePoint: 0xF078
                    size: 14
                    color: Theme.colors.onSurfaceVariant
                }
            }
            MouseArea {
                anchors.fill: parent
                anchors.rightMargin: section.open ? 48 : 0
                enabled: section.dashboard !== null && section.dashboard.hasTunnel
                cursorShape: Qt.PointingHandCursor
                onClicked: section.dashboard.toggleLogs()
            }
        }

        Rectangle {
            objectName: "dashboard-service-log-box"
            visible: section.open
            width: parent.width
            height: Responsive.metrics.scale(300)
            radius: 8
            color: Theme.dark ? "#000000" : "#EEEEEE"
            border.width: 1
            border.color: Theme.colors.outlineVariant
            clip: true

            Text {
                objectName: "dashboard-no-logs"
                anchors.centerIn: parent
                visible: section.lineCount === 0
                text: section.messages ? section.messages.noLogsYet : ""
                color: Theme.colors.onSurfaceVariant
                textFormat: Text.PlainText
            }
            ListView {
                id: lineList

                // Whether the reader was at the bottom when the newest rows
                // came: then the view follows them, else it stays put.
                property bool followTail: true

                objectName: "dashboard-log-lines"
                anchors.fill: parent
                anchors.margins: 8
                visible: section.lineCount > 0
                model: section.lines
                boundsBehavior: Flickable.StopAtBounds
                delegate: Text {
                    id: lineText
                    required property string line
                    width: ListView.view.width
                    text: lineText.line
                    color: section.lineColor(lineText.line)
                    font.family: "monospace"
                    font.pixelSize: Responsive.metrics.fontSize(11)
                    lineHeight: 1.4
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }

                Connections {
                    target: section.lines
                    function onRowsAboutToBeInserted() {
                        lineList.followTail = lineList.atYEnd
                    }
                    function onLinesAppended() {
                        if (lineList.followTail)
                            lineList.positionViewAtEnd()
                    }
                }
            }
        }
        Text {
            objectName: "dashboard-log-count"
            visible: section.open
            text: section.messages ? section.messages.logEntryCount(section.lineCount) : ""
            font.pixelSize: 11
            color: Theme.colors.onSurfaceVariant
            textFormat: Text.PlainText
        }
    }
}
