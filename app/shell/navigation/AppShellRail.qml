import QtQuick
import Quorval

// The shell's side rail: logo, product title and the three tabs on a
// fixed dark blue that looks the same in both themes; only the selected
// tab takes the theme's primary colour.
Rectangle {
    id: rail
    objectName: "app-shell-rail"

    property string title
    property var labels: []
    property var icons: []
    property var regularIcons: []
    property int selectedIndex: 0

    signal tabPressed(int index)

    width: 100
    color: "#0A2639"

    Column {
        anchors.top: parent.top
        anchors.topMargin: 20
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 0

        RoundedImage {
            objectName: "app-shell-logo"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 38
            height: 38
            radius: 9
            source: "assets/logo.png"
        }

        Item { width: 1; height: 8 }

        Text {
            objectName: "app-shell-title"
            width: rail.width - 8
            anchors.horizontalCenter: parent.horizontalCenter
            text: rail.title
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 10
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
        }

        Item { width: 1; height: 24 }

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8

            Repeater {
                model: 3

                Rectangle {
                    id: tab

                    required property int index
                    readonly property bool selected: index === rail.selectedIndex
                    readonly property color ink: selected ? Theme.colors.primary : "#A5C8D7"

                    objectName: "app-shell-rail-tab-" + index
                    width: 86
                    height: 58
                    radius: 10
                    color: selected ? Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g,
                                              Theme.colors.primary.b, 0.1) : "transparent"

                    Accessible.role: Accessible.PageTab
                    Accessible.name: label.text
                    Accessible.checkable: true
                    Accessible.checked: selected
                    Accessible.onPressAction: rail.tabPressed(index)

                    Column {
                        anchors.centerIn: parent
                        spacing: 4

                        AppIcon {
                            objectName: "app-shell-rail-icon-" + tab.index
                            anchors.horizontalCenter: parent.horizontalCenter
                            codePoint: rail.icons[tab.index]
                            regular: rail.regularIcons[tab.index]
                            size: 22
                            color: tab.ink
                        }

                        // One line; a long label shrinks to the cell, a short
                        // one never grows.
                        Text {
                            id: label
                            objectName: "app-shell-rail-label-" + tab.index
                            width: tab.width - 12
                            text: rail.labels[tab.index] || ""
                            textFormat: Text.PlainText
                            color: tab.ink
                            font.pixelSize: 10
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 5
                            wrapMode: Text.NoWrap
                            horizontalAlignment: Text.AlignHCenter
                        }
                    }

                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: rail.tabPressed(tab.index)
                    }
                }
            }
        }
    }
}
