import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Connection

// The two route-mode options; the selection is read once when it opens.
Column {
    id: options
    objectName: "route-mode-options"

    property DashboardScreenState dashboard
    readonly property var messages: LocalizationScope.messages
    readonly property bool globalAtOpen: initialGlobal
    property bool initialGlobal: false

    function choose(global) {
        ModalRoute.close()
        if (dashboard)
            dashboard.setRouteMode(global)
    }

    Component.onCompleted: initialGlobal = dashboard ? dashboard.routeModeGlobal : false
    width: parent ? parent.width : 352
    padding: 16
    topPadding: 8
    spacing: 8

    Repeater {
        model: [false, true]
        delegate: Rectangle {
            id: row
            required property bool modelData
            readonly property bool selected: options.globalAtOpen === row.modelData
            objectName: row.modelData ? "route-mode-global" : "route-mode-smart"
            width: options.width - 32
            height: rowContent.height + 24
            radius: 12
            color: selected ? Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.12)
                            : "transparent"

            Row {
                id: rowContent
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 12
                AppIcon {
                    codePoint: row.selected ? 0xF192 : 0xF111
                    regular: true
                    size: 20
                    color: row.selected ? Theme.colors.primary : Theme.colors.outline
                }
                Column {
                    width: rowContent.width - 32
                    spacing: 2
                    Text {
                        width: parent.width
                        text: options.messages ? (row.modelData ? options.messages.globalRouting
                                                                : options.messages.smartRouting) : ""
                        font.weight: Font.Bold
                        font.pixelSize: 15
                        color: Theme.colors.onSurface
                        wrapMode: Text.WordWrap
                    }
                    Text {
                        width: parent.width
                        text: options.messages ? (row.modelData ? options.messages.globalRoutingDescription
                                                                : options.messages.smartRoutingDescription) : ""
                        font.pixelSize: 13
                        color: Theme.colors.onSurfaceVariant
                        wrapMode: Text.WordWrap
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: options.choose(row.modelData)
            }
        }
    }
}
