import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Connection

// The server picker's list: Smart Selection, then one row per zone with
// its flag, name, server count and latency; a locked zone is faded and
// explains the usage limit instead of switching.
Column {
    id: list
    objectName: "zone-list"

    property DashboardScreenState dashboard
    property string localeTag: "en"
    readonly property var messages: LocalizationScope.messages
    signal usageInfoRequested()

    width: parent ? parent.width : 360
    spacing: 4

    ZoneListState {
        id: zones
        dashboard: list.dashboard
        localeTag: list.localeTag
        onCloseRequested: list.ModalRoute.close()
        onUsageInfoRequested: list.usageInfoRequested()
    }
    // Right after the first frame of the list.
    Timer {
        interval: 0
        running: true
        onTriggered: zones.startProbing()
    }
    Component.onDestruction: zones.dispose()

    Rectangle {
        objectName: "zone-smart"
        visible: zones.hasApi
        width: list.width
        height: 60
        radius: 12
        color: smartArea.containsMouse ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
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
                    size: 15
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
                size: 24
                color: Theme.colors.primary
            }
        }
        MouseArea {
            id: smartArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: zones.selectSmart()
        }
    }
    AppDivider {
        width: list.width
        visible: zones.hasApi
    }
    Repeater {
        model: zones.zones
        delegate: Rectangle {
            id: row
            required property var modelData
            objectName: "zone-" + modelData.zone
            width: list.width
            height: 60
            radius: 12
            opacity: modelData.locked ? 0.4 : 1
            color: rowArea.containsMouse ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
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
                        anchors.centerIn: parent
                        text: row.modelData.flag
                        font.pixelSize: 24
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        text: row.modelData.name
                        font.pixelSize: 15
                        font.weight: row.modelData.selected ? 600 : 400
                        color: Theme.colors.onSurface
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                    Text {
                        objectName: "zone-count"
                        text: list.messages ? list.messages.serversAvailable(row.modelData.count) : ""
                        font.pixelSize: 12
                        color: Theme.colors.onSurfaceVariant
                        textFormat: Text.PlainText
                    }
                }
                LatencyBadge {
                    progress: row.modelData.latency
                }
                AppIcon {
                    codePoint: row.modelData.selected ? 0xF058 : 0xF111
                    regular: true
                    size: 24
                    color: row.modelData.selected ? Theme.colors.primary
                                                  : Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g,
                                                            Theme.colors.onSurface.b, 0.3)
                }
            }
            MouseArea {
                id: rowArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: zones.selectZone(row.modelData.zone)
            }
        }
    }
}
