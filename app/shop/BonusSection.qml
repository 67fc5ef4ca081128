import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui

// The bonus section: a progress card while the bonuses load, the
// no-bonuses card, else one card per bonus, 12 apart.
Item {
    id: section

    required property var shop
    required property var host
    readonly property color accent: Theme.colors.primary

    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    height: implicitHeight
    implicitHeight: shop.bonusesLoading ? loadingCard.implicitHeight
                  : shop.bonuses.length === 0 ? emptyCard.implicitHeight : list.implicitHeight

    StatusCard {
        id: loadingCard
        objectName: "shop-bonuses-loading"
        width: parent.width
        visible: section.shop.bonusesLoading
        LoadingSpinner { width: parent.width; height: 40; form: "medium" }
    }
    StatusCard {
        id: emptyCard
        objectName: "shop-bonuses-empty"
        width: parent.width
        visible: !section.shop.bonusesLoading && section.shop.bonuses.length === 0
        Text {
            width: parent.width
            text: section.host.t("noBonusesAvailable")
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: section.withAlpha(Theme.colors.onSurface, 0.6)
        }
    }
    Column {
        id: list
        width: parent.width
        spacing: 12
        visible: !section.shop.bonusesLoading && section.shop.bonuses.length > 0

        Repeater {
            model: section.shop.bonusesLoading ? [] : section.shop.bonuses
            StatusCard {
                id: card
                required property var modelData
                readonly property bool signedIn: section.shop.signedIn
                readonly property string state_: modelData.state
                readonly property real strength: !signedIn || state_ === "available" ? 1 : state_ === "claimed" ? 0.7 : 0.5
                readonly property bool claiming: !!modelData.claiming
                readonly property bool tappable: !signedIn || state_ === "available"
                objectName: "shop-bonus-" + modelData.name
                width: list.width
                border.width: 1.25
                border.color: section.withAlpha(Qt.tint(section.accent, section.withAlpha(Theme.colors.secondary, 0.38)),
                                                !signedIn || state_ === "available" ? 0.5 : state_ === "claimed" ? 0.3 : 0.2)
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.tint(Theme.colors.surface, section.withAlpha(section.accent, card.tappable ? 0.15 : card.state_ === "claimed" ? 0.08 : 0.06)) }
                    GradientStop { position: 1; color: Qt.tint(Theme.colors.surface, section.withAlpha(section.accent, card.tappable ? 0.045 : card.state_ === "claimed" ? 0.024 : 0.018)) }
                }

                ColumnLayout {
                    width: parent.width
                    spacing: 10
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Rectangle {
                            Layout.preferredWidth: 48
                            Layout.preferredHeight: 48
                            radius: 24
                            color: section.withAlpha(section.accent, 0.2)
                            AppIcon {
                                anchors.centerIn: parent
                                size: 20
                                color: section.withAlpha(section.accent, card.strength)
                                codePoint: card.signedIn && card.state_ === "claimed" ? 0xF058
                                         : card.modelData.name === "welcome_bonus" ? 0xF5BB
                                         : card.modelData.share ? 0xF1E0 : 0xF4D8
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            Text {
                                Layout.fillWidth: true
                                text: card.modelData.title
                                textFormat: Text.PlainText
                                wrapMode: Text.WordWrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                font.pixelSize: 15
                                font.weight: 700
                                color: section.withAlpha(Theme.colors.onSurface, card.strength)
                            }
                            Rectangle {
                                implicitWidth: pill.implicitWidth + 16
                                implicitHeight: pill.implicitHeight + 6
                                radius: height / 2
                                color: section.withAlpha(section.accent, 0.12)
                                Text {
                                    id: pill
                                    anchors.centerIn: parent
                                    text: "+" + card.modelData.duration + " " + section.host.t("free")
                                    textFormat: Text.PlainText
                                    font.pixelSize: 12
                                    font.weight: 600
                                    color: section.withAlpha(section.accent, card.strength)
                                }
                            }
                        }
                        Rectangle {
                            objectName: "shop-bonus-chip-" + card.modelData.name
                            Layout.alignment: Qt.AlignTop
                            implicitWidth: chipRow.implicitWidth + 16
                            implicitHeight: chipRow.implicitHeight + 8
                            radius: height / 2
                            color: section.withAlpha(section.accent, card.strength)
                            Row {
                                id: chipRow
                                anchors.centerIn: parent
                                spacing: 4
                                // Its claim on its way: a spinner before the label.
                                LoadingSpinner {
                                    objectName: "shop-bonus-claiming-" + card.modelData.name
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: card.claiming
                                    size: 11
                                    strokeWidth: 1.5
                                    color: Theme.colors.onPrimary
                                }
                                AppIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: !card.claiming
                                    size: 11
                                    color: Theme.colors.onPrimary
                                    codePoint: !card.signedIn ? (card.modelData.name === "welcome_bonus" ? 0xF005 : 0xF1E0)
                                             : card.state_ === "available" ? (card.modelData.share ? 0xF1E0 : 0xF06B)
                                             : card.state_ === "claimed" ? 0xF00C : 0xF023
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    textFormat: Text.PlainText
                                    font.pixelSize: 11
                                    font.weight: 600
                                    color: Theme.colors.onPrimary
                                    text: !card.signedIn ? (card.modelData.name === "welcome_bonus" ? section.host.t("registerToClaim") : section.host.t("share"))
                                        : card.state_ === "available" ? (card.modelData.share ? section.host.t("share") : section.host.t("claimNow"))
                                        : card.state_ === "claimed" ? section.host.t("claimed") : section.host.t("bonusLocked")
                                }
                            }
                        }
                    }
                    Text {
                        visible: !card.signedIn
                        Layout.fillWidth: true
                        text: card.modelData.share ? section.host.t("signUpAndShareToClaim") : section.host.t("signUpNowToGetBonus")
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font.pixelSize: 13
                        color: section.withAlpha(Theme.colors.onSurface, 0.7)
                    }
                    Rectangle {
                        visible: !card.signedIn
                        Layout.fillWidth: true
                        Layout.preferredHeight: 40
                        radius: 12
                        color: section.accent
                        Row {
                            anchors.centerIn: parent
                            spacing: 8
                            AppIcon { anchors.verticalCenter: parent.verticalCenter; size: 14; color: "white"; codePoint: card.modelData.share ? 0xF1E0 : 0xF0A9 }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: section.host.t("createAccountNow")
                                textFormat: Text.PlainText
                                font.pixelSize: 14
                                font.weight: 700
                                color: "white"
                            }
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    // Its claim on its way: the card keeps its look but takes no tap.
                    enabled: card.tappable && !card.claiming
                    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: card.signedIn ? section.shop.onBonusTap(card.modelData.name)
                                             : section.shop.onSignedOutBonusTap(card.modelData.name)
                }
            }
        }
    }
}
