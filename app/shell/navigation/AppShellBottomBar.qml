import QtQuick
import Quorval

// The shell's bottom navigation bar: three destinations with icon and
// label, a pill behind the selected one.
Rectangle {
    id: bar
    objectName: "app-shell-bottom-bar"

    property var labels: []
    property var icons: []
    property var regularIcons: []
    property int selectedIndex: 0

    signal tabPressed(int index)

    height: 68
    color: Theme.colors.surface

    Row {
        anchors.fill: parent

        Repeater {
            model: 3

            Item {
                id: destination

                required property int index
                readonly property bool selected: index === bar.selectedIndex

                objectName: "app-shell-bottom-tab-" + index
                width: bar.width / 3
                height: bar.height

                Accessible.role: Accessible.PageTab
                Accessible.name: label.text
                Accessible.checkable: true
                Accessible.checked: selected
                Accessible.onPressAction: bar.tabPressed(index)

                Rectangle {
                    id: indicator
                    objectName: "app-shell-bottom-indicator-" + destination.index
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 8
                    width: 64
                    height: 32
                    radius: 16
                    visible: destination.selected
                    color: Qt.rgba(Theme.colors.primaryContainer.r, Theme.colors.primaryContainer.g,
                                   Theme.colors.primaryContainer.b, 0.6)
                }

                AppIcon {
                    objectName: "app-shell-bottom-icon-" + destination.index
                    anchors.centerIn: indicator
                    codePoint: bar.icons[destination.index]
                    regular: bar.regularIcons[destination.index]
                    size: 22
                    color: destination.selected ? Theme.colors.onPrimaryContainer : Theme.colors.onSurfaceVariant
                }

                Text {
                    id: label
                    anchors.top: indicator.bottom
                    anchors.topMargin: 4
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width - 8
                    text: bar.labels[destination.index] || ""
                    textFormat: Text.PlainText
                    color: destination.selected ? Theme.colors.onSurface : Theme.colors.onSurfaceVariant
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: bar.tabPressed(destination.index)
                }
            }
        }
    }
}
