import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui
import Quorval.Referral

// The tiers tab: the first-payment commission, one card per level the tier
// unlocks, and how close the next tier is by members or by earnings.
Flickable {
    id: tab
    objectName: "referral-tiers-tab"

    required property var screen
    readonly property var tiers: screen.screenState.tiers
    readonly property real inset: screen.s(20)
    readonly property color green: "#4CAF50"
    // Green 700 on the light page; lightened on the dark one to stay
    // readable.
    readonly property color green700: Theme.dark ? Qt.lighter("#388E3C", 1.45) : "#388E3C"

    contentWidth: width
    contentHeight: body.implicitHeight + 2 * inset
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: body
        x: tab.inset
        y: tab.inset
        width: tab.width - 2 * tab.inset
        spacing: tab.screen.s(12)

        // The first-commission card keeps 16 to what follows: the
        // column's 12 and 4 of its own.
        Item {
            visible: tab.tiers.firstPercent !== undefined && tab.tiers.firstPercent !== null
            width: parent.width
            height: firstCommission.height + tab.screen.s(4)

            ReferralCard {
                id: firstCommission
                objectName: "referral-first-commission"
                width: parent.width
                RowLayout {
                    width: parent.width
                    spacing: tab.screen.s(12)
                    AppIcon {
                        codePoint: 0xF79F
                        size: tab.screen.metrics.iconSize(22)
                        color: tab.screen.primary
                    }
                    Text {
                        Layout.fillWidth: true
                        text: tab.screen.text("firstPaymentBonus", "First-Payment Bonus")
                        textFormat: Text.PlainText
                        font.pixelSize: tab.screen.f(16)
                        font.bold: true
                        color: tab.screen.onSurface
                    }
                    Rectangle {
                        implicitWidth: chip.implicitWidth + tab.screen.s(16)
                        implicitHeight: chip.implicitHeight + tab.screen.s(8)
                        radius: height / 2
                        color: tab.screen.withAlpha(tab.screen.primary, 0.12)
                        Text {
                            id: chip
                            anchors.centerIn: parent
                            text: String(tab.tiers.firstPercent) + "%"
                            textFormat: Text.PlainText
                            font.pixelSize: tab.screen.f(14)
                            font.bold: true
                            color: tab.screen.primary
                        }
                    }
                }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: tab.screen.messages && tab.tiers.firstPercent !== undefined && tab.tiers.firstPercent !== null
                          ? tab.screen.messages.referralEarnUpTo(tab.tiers.firstPercent) : ""
                    textFormat: Text.PlainText
                    font.pixelSize: tab.screen.f(13)
                    color: tab.screen.withAlpha(tab.screen.onSurface, 0.7)
                }
            }
        }

        Text {
            objectName: "referral-no-tier-rules"
            visible: !tab.tiers.hasRules
            width: parent.width
            topPadding: tab.screen.s(32)
            bottomPadding: tab.screen.s(32)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: tab.screen.text("noTierRulesAvailable", "Tier rules are not available yet")
            textFormat: Text.PlainText
            font.pixelSize: tab.screen.f(14)
            color: tab.screen.withAlpha(tab.screen.onSurface, 0.6)
        }

        Repeater {
            model: tab.tiers.hasRules ? tab.tiers.levels : []
            delegate: ReferralCard {
                required property var modelData
                required property int index
                objectName: "referral-level-card-" + index
                width: body.width
                borderWidth: index === 0 ? 2 : 1
                borderColor: index === 0 ? tab.screen.withAlpha(modelData.color, 0.3)
                                         : tab.screen.withAlpha(tab.screen.onSurface, 0.1)
                RowLayout {
                    width: parent.width
                    spacing: tab.screen.s(12)
                    Rectangle {
                        implicitWidth: tab.screen.s(40)
                        implicitHeight: tab.screen.s(40)
                        radius: width / 2
                        color: tab.screen.withAlpha(modelData.color, 0.1)
                        AppIcon {
                            anchors.centerIn: parent
                            codePoint: modelData.icon
                            size: tab.screen.metrics.iconSize(18)
                            color: tab.screen.levelInk(modelData.color)
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: modelData.name
                        textFormat: Text.PlainText
                        font.pixelSize: tab.screen.f(15)
                        font.bold: true
                        elide: Text.ElideRight
                        color: tab.screen.onSurface
                    }
                    Rectangle {
                        implicitWidth: rate.implicitWidth + tab.screen.s(16)
                        implicitHeight: rate.implicitHeight + tab.screen.s(8)
                        radius: height / 2
                        color: tab.screen.withAlpha(modelData.color, 0.1)
                        Text {
                            id: rate
                            anchors.centerIn: parent
                            text: String(modelData.commissionRate) + "%"
                            textFormat: Text.PlainText
                            font.pixelSize: tab.screen.f(13)
                            font.bold: true
                            color: tab.screen.levelInk(modelData.color)
                        }
                    }
                }
                RowLayout {
                    width: parent.width
                    Repeater {
                        model: [
                            { icon: 0xF0C0, value: String(modelData.members), caption: tab.screen.text("members", "Members"), ink: tab.screen.onSurface },
                            { icon: 0xF234, value: "+" + modelData.newThisMonth, caption: tab.screen.text("newThisMonth", "New This Month"), ink: tab.green },
                            { icon: 0xF155, value: modelData.commission, caption: tab.screen.text("commission", "Commission"), ink: tab.screen.onSurface }
                        ]
                        delegate: Column {
                            required property var modelData
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            spacing: tab.screen.s(4)
                            AppIcon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                codePoint: modelData.icon
                                size: tab.screen.metrics.iconSize(16)
                                color: tab.screen.withAlpha(tab.screen.onSurface, 0.5)
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: modelData.value
                                textFormat: Text.PlainText
                                font.pixelSize: tab.screen.f(15)
                                font.bold: true
                                color: modelData.ink
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: modelData.caption
                                textFormat: Text.PlainText
                                font.pixelSize: tab.screen.f(11)
                                color: tab.screen.withAlpha(tab.screen.onSurface, 0.55)
                            }
                        }
                    }
                }
            }
        }

        ReferralCard {
            id: nextCard
            objectName: "referral-next-tier"
            readonly property var next: tab.tiers.next
            visible: tab.tiers.hasRules === true && next !== undefined && next !== null
            width: parent.width
            borderColor: visible ? tab.screen.withAlpha(next.color, 0.3) : "transparent"

            RowLayout {
                visible: nextCard.visible
                width: parent.width
                spacing: tab.screen.s(12)
                Rectangle {
                    implicitWidth: tab.screen.s(44)
                    implicitHeight: tab.screen.s(44)
                    radius: width / 2
                    color: nextCard.visible ? tab.screen.withAlpha(nextCard.next.color, 0.1) : "transparent"
                    AppIcon {
                        anchors.centerIn: parent
                        codePoint: nextCard.visible ? nextCard.next.icon : 0
                        size: tab.screen.metrics.iconSize(22)
                        color: nextCard.visible ? nextCard.next.color : "transparent"
                    }
                }
                Column {
                    Layout.fillWidth: true
                    Text {
                        objectName: "referral-next-tier-name"
                        width: parent.width
                        text: nextCard.visible ? nextCard.next.name : ""
                        textFormat: Text.PlainText
                        font.pixelSize: tab.screen.f(16)
                        font.bold: true
                        color: nextCard.visible ? nextCard.next.color : "transparent"
                    }
                    Text {
                        width: parent.width
                        text: tab.screen.text("nextTier", "Next Tier")
                        textFormat: Text.PlainText
                        font.pixelSize: tab.screen.f(12)
                        color: tab.screen.withAlpha(tab.screen.onSurface, 0.5)
                    }
                }
            }

            Repeater {
                model: nextCard.visible ? [0, 1, 2] : []
                delegate: Loader {
                    required property int modelData
                    width: nextCard.width - 2 * nextCard.padding
                    sourceComponent: modelData === 1 ? orRow : requirement
                    property int which: modelData
                }
            }

            Component {
                id: orRow
                RowLayout {
                    spacing: tab.screen.s(8)
                    Rectangle { Layout.fillWidth: true; height: 1; color: tab.screen.withAlpha(tab.screen.onSurface, 0.15) }
                    Text {
                        text: tab.screen.text("orSeparator", "OR")
                        textFormat: Text.PlainText
                        font.pixelSize: tab.screen.f(12)
                        font.bold: true
                        color: tab.screen.withAlpha(tab.screen.onSurface, 0.6)
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: tab.screen.withAlpha(tab.screen.onSurface, 0.15) }
                }
            }

            Component {
                id: requirement
                Rectangle {
                    id: box
                    readonly property bool members: parent.which === 0
                    readonly property bool met: members ? nextCard.next.membersMet : nextCard.next.commissionMet
                    readonly property color ink: met ? tab.green : (members ? nextCard.next.color : tab.green700)
                    objectName: members ? "referral-members-requirement" : "referral-commission-requirement"
                    implicitHeight: reqColumn.implicitHeight + 2 * tab.screen.s(12)
                    radius: tab.screen.s(12)
                    color: met ? tab.screen.withAlpha(tab.green, 0.1) : tab.screen.withAlpha(tab.screen.onSurface, 0.05)
                    border.width: met ? 1 : 0
                    border.color: tab.screen.withAlpha(tab.green, 0.3)
                    Column {
                        id: reqColumn
                        x: tab.screen.s(12)
                        y: tab.screen.s(12)
                        width: parent.width - 2 * tab.screen.s(12)
                        spacing: tab.screen.s(6)
                        Row {
                            // Its full width: a mirrored row starts at the
                            // right edge.
                            width: parent.width
                            spacing: tab.screen.s(6)
                            AppIcon {
                                visible: met
                                codePoint: 0xF00C
                                size: tab.screen.metrics.iconSize(14)
                                color: tab.green
                            }
                            Text {
                                text: members ? tab.screen.text("totalMembers", "Total Members")
                                              : tab.screen.text("commissionEarned", "Commission Earned")
                                textFormat: Text.PlainText
                                font.pixelSize: tab.screen.f(13)
                                color: met ? tab.green : tab.screen.withAlpha(tab.screen.onSurface, 0.7)
                            }
                        }
                        Text {
                            objectName: box.members ? "referral-members-figure" : "referral-commission-figure"
                            width: parent.width
                            // At the start of the box; the figure itself
                            // has no right-to-left letters and reads left to
                            // right.
                            horizontalAlignment: Text.AlignLeft
                            text: members ? nextCard.next.membersFigure : nextCard.next.commissionFigure
                            textFormat: Text.PlainText
                            font.pixelSize: tab.screen.f(16)
                            font.bold: true
                            color: ink
                        }
                        Rectangle {
                            objectName: "referral-requirement-bar"
                            readonly property real progress: members ? nextCard.next.memberProgress
                                                                     : nextCard.next.commissionProgress
                            width: parent.width
                            height: tab.screen.s(6)
                            radius: height / 2
                            color: tab.screen.withAlpha(tab.screen.onSurface, 0.1)
                            Rectangle {
                                width: parent.width * parent.progress
                                height: parent.height
                                radius: height / 2
                                color: members && !met ? tab.screen.withAlpha(nextCard.next.color, 0.7) : tab.green
                            }
                        }
                    }
                }
            }
        }
    }
}
