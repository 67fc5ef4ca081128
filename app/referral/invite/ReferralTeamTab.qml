import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui
import Quorval.Referral

// The team tab: the ten members of the downline with the most commission,
// ranked, each in its level's colour; no member is named. A list under the
// card's column titles: a refresh changes only the rows that changed, and
// the tab keeps its place.
ListView {
    id: tab
    objectName: "referral-team-tab"

    required property var screen
    readonly property real inset: screen.s(16)
    readonly property real cardWidth: width - 2 * inset

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: screen.screenState.team

    // The card behind the titles and the rows, in the list's content so
    // that it scrolls with them.
    Rectangle {
        id: card
        objectName: "referral-team-card"
        parent: tab.contentItem
        x: tab.inset
        y: tab.headerItem ? tab.headerItem.y + tab.inset : 0
        z: -1
        width: tab.cardWidth
        height: Math.max(0, (tab.footerItem ? tab.footerItem.y : y) - y)
        radius: tab.screen.s(16)
        color: Theme.colors.surface
        border.width: 1
        border.color: tab.screen.withAlpha(Theme.colors.outline, 0.15)
    }

    header: Item {
        width: tab.width
        height: tab.inset + titles.implicitHeight

        Column {
            id: titles
            x: tab.inset
            y: tab.inset
            width: tab.cardWidth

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
                visible: tab.count === 0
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
        }
    }

    delegate: Column {
        id: member
        required property var modelData
        required property int index
        objectName: "referral-team-row-" + index
        // Inside the card's border.
        x: tab.inset
        width: tab.cardWidth
        // The header's columns: the same side margins and spacing.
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
                    color: tab.screen.withAlpha(member.modelData.color, 0.1)
                    Text {
                        anchors.centerIn: parent
                        text: String(member.index + 1)
                        font.bold: true
                        font.pixelSize: tab.screen.f(13)
                        color: tab.screen.levelInk(member.modelData.color)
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
                        text: String(member.modelData.count)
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
                text: member.modelData.commission
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: tab.screen.f(14)
                color: "#4CAF50"
            }
        }
        Rectangle {
            objectName: "referral-team-divider-" + member.index
            visible: member.index < tab.count - 1
            width: parent.width
            height: 1
            color: tab.screen.withAlpha(tab.screen.onSurface, 0.05)
        }
    }

    footer: Item {
        width: tab.width
        height: tab.inset
    }
}
