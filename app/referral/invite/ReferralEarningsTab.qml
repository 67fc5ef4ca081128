import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui
import Quorval.Referral

// The earnings tab: the amount of this month or in all, and the first ten
// commission records with their level and date. A list under the summary
// and the history card's title: a refresh changes only the rows that
// changed, and the tab keeps its place.
ListView {
    id: tab
    objectName: "referral-earnings-tab"

    required property var screen
    readonly property var st: screen.screenState
    readonly property var earnings: st.earnings
    readonly property real inset: screen.s(20)

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: st.commissionRecords
    spacing: history.spacing

    function periodLabel(period) {
        return period === "month" ? tab.screen.text("month", "Month") : tab.screen.text("year", "Year")
    }

    // The history card behind its title, the records and its end, in the
    // list's content so that it scrolls with them.
    ReferralCard {
        id: history
        objectName: "referral-commission-history"
        parent: tab.contentItem
        x: tab.inset
        y: tab.headerItem ? tab.headerItem.y + tab.headerItem.cardTop : 0
        z: -1
        width: tab.width - 2 * tab.inset
        height: Math.max(0, (tab.footerItem ? tab.footerItem.y + tab.footerItem.cardEnd : y) - y)
    }

    header: Column {
        // Where the card starts, from the header's top.
        readonly property real cardTop: cardHead.y
        x: tab.inset
        width: tab.width - 2 * tab.inset
        topPadding: tab.inset
        spacing: tab.screen.s(20)

        Rectangle {
            objectName: "referral-earnings-summary"
            width: parent.width
            height: summary.implicitHeight + 2 * tab.screen.s(20)
            radius: tab.screen.s(16)
            color: "transparent"
            DiagonalWash {
                anchors.fill: parent
                radius: parent.radius
                startColor: "#159E9A"
                endColor: "#13795B"
            }
            Column {
                id: summary
                x: tab.screen.s(20)
                y: tab.screen.s(20)
                width: parent.width - 2 * tab.screen.s(20)
                spacing: tab.screen.s(12)
                RowLayout {
                    width: parent.width
                    Text {
                        Layout.fillWidth: true
                        text: tab.screen.text("earningsSummary", "Earnings Summary")
                        textFormat: Text.PlainText
                        font.pixelSize: tab.screen.f(15)
                        font.weight: Font.DemiBold
                        color: "white"
                    }
                    Basic.ComboBox {
                        id: period
                        objectName: "referral-earnings-period"
                        model: ["month", "year"]
                        currentIndex: tab.st.earningsPeriod === "year" ? 1 : 0
                        displayText: tab.periodLabel(currentValue)
                        implicitHeight: tab.screen.s(32)
                        onActivated: index => tab.st.earningsPeriod = model[index]
                        background: Rectangle {
                            radius: height / 2
                            color: Qt.rgba(1, 1, 1, 0.2)
                        }
                        // White on the card's gradient, like the rest of it.
                        indicator: AppIcon {
                            x: period.mirrored ? tab.screen.s(10) : period.width - width - tab.screen.s(10)
                            anchors.verticalCenter: parent.verticalCenter
                            codePoint: 0xF078
                            size: tab.screen.metrics.iconSize(11)
                            color: "white"
                        }
                        contentItem: Text {
                            leftPadding: tab.screen.s(period.mirrored ? 28 : 12)
                            rightPadding: tab.screen.s(period.mirrored ? 12 : 28)
                            verticalAlignment: Text.AlignVCenter
                            text: period.displayText
                            textFormat: Text.PlainText
                            font.pixelSize: tab.screen.f(13)
                            color: "white"
                        }
                        delegate: Basic.ItemDelegate {
                            required property string modelData
                            width: period.width
                            text: tab.periodLabel(modelData)
                        }
                    }
                }
                Text {
                    objectName: "referral-earnings-amount"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: tab.earnings.amount
                    textFormat: Text.PlainText
                    font.pixelSize: tab.screen.f(36)
                    font.bold: true
                    color: "white"
                }
                Column {
                    anchors.right: parent.right
                    Text {
                        anchors.right: parent.right
                        objectName: "referral-earnings-caption"
                        text: tab.earnings.caption
                        textFormat: Text.PlainText
                        font.pixelSize: tab.screen.f(12)
                        color: Qt.rgba(1, 1, 1, 0.85)
                    }
                    Text {
                        anchors.right: parent.right
                        text: tab.earnings.amount
                        textFormat: Text.PlainText
                        font.pixelSize: tab.screen.f(15)
                        font.bold: true
                        color: "white"
                    }
                }
            }
        }

        Column {
            id: cardHead
            // Inside the card's padding.
            x: history.padding
            width: parent.width - 2 * history.padding
            topPadding: history.padding
            // The gap to the first record; without any, the footer's.
            bottomPadding: tab.count > 0 ? history.spacing : 0
            spacing: history.spacing
            RowLayout {
                width: parent.width
                Text {
                    Layout.fillWidth: true
                    text: tab.screen.text("commissionHistory", "Commission History")
                    textFormat: Text.PlainText
                    font.pixelSize: tab.screen.f(16)
                    font.bold: true
                    color: tab.screen.onSurface
                }
                Rectangle {
                    implicitWidth: countText.implicitWidth + tab.screen.s(16)
                    implicitHeight: countText.implicitHeight + tab.screen.s(6)
                    radius: height / 2
                    color: Qt.rgba(0.298, 0.686, 0.314, 0.15)
                    Text {
                        id: countText
                        objectName: "referral-commission-count"
                        anchors.centerIn: parent
                        text: String(tab.earnings.count)
                        font.pixelSize: tab.screen.f(12)
                        font.bold: true
                        color: "#4CAF50"
                    }
                }
            }
            Text {
                objectName: "referral-commission-empty"
                visible: tab.count === 0
                width: parent.width
                topPadding: tab.screen.s(16)
                bottomPadding: tab.screen.s(16)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: tab.screen.text("noCommissionHistory", "No commission history yet")
                textFormat: Text.PlainText
                font.pixelSize: tab.screen.f(14)
                color: tab.screen.withAlpha(tab.screen.onSurface, 0.5)
            }
        }
    }

    delegate: RowLayout {
        id: record
        required property var modelData
        required property int index
        objectName: "referral-commission-row-" + index
        // Inside the card's padding.
        x: tab.inset + history.padding
        width: tab.width - 2 * (tab.inset + history.padding)
        spacing: tab.screen.s(12)
        Rectangle {
            implicitWidth: tab.screen.s(40)
            implicitHeight: tab.screen.s(40)
            radius: width / 2
            color: tab.screen.withAlpha(record.modelData.color, 0.1)
            Text {
                objectName: "referral-commission-badge-" + record.index
                anchors.centerIn: parent
                text: record.modelData.badge
                font.bold: true
                font.pixelSize: tab.screen.f(12)
                color: tab.screen.levelInk(record.modelData.color)
            }
        }
        Column {
            Layout.fillWidth: true
            Text {
                objectName: "referral-commission-title-" + record.index
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: tab.screen.text("referralCommission", "Referral Commission")
                textFormat: Text.PlainText
                font.pixelSize: tab.screen.f(14)
                font.weight: Font.DemiBold
                color: tab.screen.onSurface
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: record.modelData.date
                textFormat: Text.PlainText
                font.pixelSize: tab.screen.f(12)
                color: tab.screen.withAlpha(tab.screen.onSurface, 0.5)
            }
        }
        Text {
            objectName: "referral-commission-amount-" + record.index
            text: record.modelData.amount
            textFormat: Text.PlainText
            font.pixelSize: tab.screen.f(14)
            font.bold: true
            color: "#4CAF50"
        }
    }

    footer: Item {
        // Where the card ends, from the footer's top: the gap after the last
        // record (or the empty note), the card's closing space and its
        // padding.
        readonly property real cardEnd: history.spacing + tab.screen.s(12) + history.padding
        width: tab.width
        height: cardEnd + tab.inset
    }
}
