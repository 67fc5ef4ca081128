import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Referral

// The share-bonus sheet from the shop: three targets and one button. It
// closes itself before the chosen target opens; a tap beside it dismisses
// it.
ModalRoute {
    id: route
    objectName: "referral-share-route"

    property var bonus: ({})
    readonly property var metrics: Responsive.metrics
    readonly property color accent: "#9C27B0"
    readonly property color onSurface: Theme.colors.onSurface
    readonly property var messages: LocalizationScope.messages
    function s(x) { return metrics.scale(x) }
    function f(x) { return metrics.fontSize(x) }
    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    function text(name, fallback) { return messages ? messages[name] : fallback }

    ReferralShareDialogState {
        id: sheetState
        bonus: route.bonus
        onCloseRequested: route.close()
    }
    onClosed: sheetState.dismissed()
    Component.onCompleted: sheetState.attach(panel)
    // The route is placed under its host after it is made: the state looks
    // its language up again once the view has one.
    onMessagesChanged: sheetState.attach(panel)

    Rectangle {
        anchors.fill: parent
        color: "#8A000000"
        MouseArea {
            anchors.fill: parent
            onClicked: route.dismiss()
        }
    }

    Rectangle {
        id: panel
        objectName: "referral-share-sheet"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, route.s(560))
        height: parent.height * 0.75
        radius: route.s(24)
        color: Theme.colors.surface
        MouseArea { anchors.fill: parent }
        // Square bottom corners: the sheet meets the window's edge.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: route.s(12)
                implicitWidth: 40
                implicitHeight: 4
                radius: 2
                color: route.withAlpha(route.accent, 0.3)
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: route.s(20)
                spacing: route.s(12)
                AppIcon {
                    codePoint: 0xF1E0
                    size: route.metrics.iconSize(22)
                    color: route.accent
                }
                Text {
                    Layout.fillWidth: true
                    text: route.text("shareReferralTitle", "Share Your Referral")
                    textFormat: Text.PlainText
                    font.pixelSize: route.f(22)
                    font.weight: Font.DemiBold
                    color: route.onSurface
                    elide: Text.ElideRight
                }
            }
            Item { implicitHeight: route.s(4) }
            ListView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: route.s(20)
                Layout.rightMargin: route.s(20)
                clip: true
                spacing: route.s(12)
                model: sheetState.targets
                delegate: Rectangle {
                    id: tile
                    required property var modelData
                    required property int index
                    readonly property bool selected: sheetState.selectedTarget === index
                    objectName: "referral-share-target-" + index
                    width: ListView.view.width
                    height: route.s(64)
                    radius: route.s(12)
                    color: selected ? route.withAlpha(route.accent, 0.08) : Theme.colors.surface
                    border.width: selected ? 2 : 1
                    border.color: selected ? route.accent : route.withAlpha(Theme.colors.outline, 0.1)
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: route.s(16)
                        anchors.rightMargin: route.s(16)
                        spacing: route.s(16)
                        Rectangle {
                            implicitWidth: 40
                            implicitHeight: 40
                            radius: 20
                            color: route.withAlpha(modelData.color, 0.1)
                            AppIcon {
                                anchors.centerIn: parent
                                codePoint: modelData.icon
                                brand: modelData.brand
                                size: 20
                                color: modelData.color
                            }
                        }
                        Text {
                            objectName: "referral-share-target-name-" + tile.index
                            Layout.fillWidth: true
                            // Brand names start the line like the system
                            // share's own name, in either direction.
                            horizontalAlignment: Text.AlignLeft
                            text: modelData.name
                            textFormat: Text.PlainText
                            font.pixelSize: route.f(16)
                            font.weight: Font.Medium
                            color: route.onSurface
                        }
                        AppIcon {
                            visible: selected
                            codePoint: 0xF058
                            size: 20
                            color: route.accent
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: sheetState.tapTarget(index)
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: route.withAlpha(route.onSurface, 0.08)
            }
            Rectangle {
                objectName: "referral-share-button"
                Layout.fillWidth: true
                Layout.margins: route.s(16)
                implicitHeight: 52
                radius: 12
                color: route.accent
                Text {
                    anchors.centerIn: parent
                    text: route.text("share", "Share")
                    textFormat: Text.PlainText
                    font.pixelSize: route.f(16)
                    font.bold: true
                    color: "white"
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: sheetState.tapShare()
                }
            }
        }
    }
}
