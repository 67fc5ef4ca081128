import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui
import Quorval.Connection

// The server zone on the dashboard: Smart Selection with its latency, or
// the chosen zone's flag and name; a tap opens the server picker.
Rectangle {
    id: tile
    objectName: "dashboard-zone-tile"

    property DashboardScreenState dashboard
    property var messages
    property string localeTag: "en"
    signal tapped()

    readonly property bool auto: dashboard ? dashboard.isAutoNode : true
    visible: dashboard !== null && dashboard.hasApi
    implicitHeight: row.implicitHeight + 24
    radius: 14
    color: Qt.rgba(1, 1, 1, area.containsMouse ? 0.12 : 0.08)
    border.color: Qt.rgba(1, 1, 1, 0.14)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        Item {
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            AppIcon {
                anchors.centerIn: parent
                visible: tile.auto
                // Wand with sparkles (the free face has no sparkles alone).
                codePoint: 0xE2CA
                size: 22
                color: Theme.colors.primary
            }
            Text {
                objectName: "dashboard-zone-flag"
                anchors.centerIn: parent
                visible: !tile.auto
                text: tile.dashboard ? CountryHelper.flagEmoji(tile.dashboard.selectedNodeName) : ""
                font.pixelSize: 24
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                text: tile.messages ? tile.messages.server : ""
                color: "#B3E5F0"
                font.pixelSize: 12
                textFormat: Text.PlainText
            }
            Text {
                objectName: "dashboard-zone-name"
                Layout.fillWidth: true
                text: tile.auto ? (tile.messages ? tile.messages.smartSelection : "")
                                : CountryHelper.localizedCountryName(tile.dashboard.selectedNodeName, tile.localeTag)
                color: "#FFFFFF"
                font.pixelSize: 15
                font.weight: 600
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            LatencyBadge {
                objectName: "dashboard-latency-badge"
                visible: tile.auto
                progress: tile.dashboard ? tile.dashboard.latencyProgress : null
            }
        }
        AppIcon {
            // Chevron down.
            codePoint: 0xF078
            size: 18
            color: "#E6F7FB"
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.tapped()
    }
}
