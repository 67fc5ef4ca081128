import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui
import Quorval.Referral

// The team tab: the ten members of the downline with the most commission,
// ranked, each in its level's colour; no member is named.
Flickable {
    id: tab
    objectName: "referral-team-tab"

    required property var screen
    readonly property var rows: screen.screenState.team
    readonly property real inset: screen.s(16)

    contentWidth: width
    contentHeight: card.height + 2 * inset
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Rectangle {
        id: card
        x: tab.inset
        y: tab.inset
        width: tab.width - 2 * tab.inset
        height: column.implicitHeight
        radius: tab.screen.s(16)
        color: Theme.colors.surface
        border.width: 1
        border.color: tab.screen.withAlpha(Theme.colors.outline, 0.15)
        clip: true

        Column {
            id: column
            width: parent.width

            Rectangle {
                width: parent.width
                height: header.implicitHeight + 2 * tab.screen.s(12)
                color: tab.screen.withAlpha(tab.screen.primary, 0.05)
                RowLayout {
                    id: header
                    anchors.fill: parent
                    anchors.leftMargin: tab.screen.s(16)
                    anchors.rightMargin: tab.screen.s(16)
                    Text {
                        Layout.preferredWidth: tab.screen.s(40)
                        // Over the rank circles, at the start of the row.
                        horizontalAlignment: Text.AlignLeft
                        leftPadding: LayoutMirroring.enabled ? 0 : tab.screen.s(10)
                        rightPadding: LayoutMirroring.enabled ? tab.screen.s(10) : 0
                        text: "#"
                        font.bold: true
                        font.pixelSize: tab.screen.f(13)
                        color: tab.screen.onSurface
                    }
                    Text {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        horizontalAlignment: Text.AlignHCenter
                        text: tab.screen.text("teamCount", "Count")
                        textFormat: Text.PlainText
                        font.bold: true
                        font.pixelSize: tab.screen.f(13)
                        color: tab.screen.onSurface
                    }
                    Text {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        horizontalAlignment: Text.AlignRight
                        text: tab.screen.text("commission", "Commission")
                        textFormat: Text.PlainText
                        font.bold: true
                        font.pixelSize: tab.screen.f(13)
                        color: tab.screen.onSurface
                    }
                }
            }

            Column {
                objectName: "referral-team-empty"
                visible: tab.rows.length === 0
                width: parent.width
                topPadding: tab.screen.s(24)
                bottomPadding: tab.screen.s(24)
                spacing: tab.screen.s(8)
                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    codePoint: 0xF0C0
                    size: tab.screen.metrics.iconSize(32)
                    color: tab.screen.withAlpha(tab.screen.onSurface, 0.3)
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "-"
                    color: tab.screen.withAlpha(tab.screen.onSurface, 0.5)
                    font.pixelSize: tab.screen.f(14)
                }
            }

            Repeater {
                model: tab.rows
                delegate: Column {
                    id: member
                    required property var modelData
                    required property int index
                    objectName: "referral-team-row-" + index
                    width: column.width
                    // The header's columns: the same side margins and
                    // spacing.
                    RowLayout {
                        x: tab.screen.s(16)
                        width: parent.width - 2 * tab.screen.s(16)
                        height: tab.screen.s(52)
                        Rectangle {
                            Layout.preferredWidth: tab.screen.s(40)
                            implicitHeight: tab.screen.s(30)
                            color: "transparent"
                            Rectangle {
                                anchors.left: parent.left
                                width: tab.screen.s(30)
                                height: width
                                radius: width / 2
                                color: tab.screen.withAlpha(modelData.color, 0.1)
                                Text {
                                    anchors.centerIn: parent
                                    text: String(index + 1)
                                    font.bold: true
                                    font.pixelSize: tab.screen.f(13)
                                    color: tab.screen.levelInk(modelData.color)
                                }
                            }
                        }
                        Item {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            implicitHeight: countRow.implicitHeight
                            Row {
                                id: countRow
                                anchors.centerIn: parent
                                spacing: tab.screen.s(6)
                                AppIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    codePoint: 0xF007
                                    size: tab.screen.metrics.iconSize(14)
                                    color: tab.screen.withAlpha(tab.screen.onSurface, 0.6)
                                }
                                Text {
                                    text: String(modelData.count)
                                    font.weight: Font.DemiBold
                                    font.pixelSize: tab.screen.f(14)
                                    color: tab.screen.onSurface
                                }
                            }
                        }
                        Text {
                            objectName: "referral-team-commission-" + member.index
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            horizontalAlignment: Text.AlignRight
                            text: modelData.commission
                            textFormat: Text.PlainText
                            font.bold: true
                            font.pixelSize: tab.screen.f(14)
                            color: "#4CAF50"
                        }
                    }
                    Rectangle {
                        objectName: "referral-team-divider-" + member.index
                        visible: index < tab.rows.length - 1
                        width: parent.width
                        height: 1
                        color: tab.screen.withAlpha(tab.screen.onSurface, 0.05)
                    }
                }
            }
        }
    }
}
