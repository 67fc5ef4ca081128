import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui

// The first section of the shop: the signed-out card, or the membership
// card in its loading, empty, expired, trial or active form. The card is
// drawn in a fixed dark palette whatever the theme.
Item {
    id: section
    objectName: "shop-membership-section"

    required property var shop
    required property var host
    readonly property var card: shop.membershipCard
    readonly property string form: card.state || ""
    readonly property color surfaceInk: "#0A2B43"
    readonly property color textInk: "#F0FBFF"
    readonly property color accent: "#75DCEB"
    readonly property color outlineInk: "#31536B"
    readonly property color errorInk: Theme.colors.error

    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    implicitHeight: shown.implicitHeight
    height: implicitHeight

    Loader {
        id: shown
        width: parent.width
        sourceComponent: !section.shop.signedIn ? signedOut
                       : section.form === "loading" ? loading
                       : section.form === "empty" ? empty
                       : section.form === "expired" ? expired
                       : section.form === "trial" || section.form === "active" ? full
                       : null
    }

    Component {
        id: signedOut
        StatusCard {
            objectName: "shop-membership-signed-out-state"
            border.color: section.withAlpha(Theme.colors.primary, 0.16)
            ColumnLayout {
                width: parent.width
                spacing: 12
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Rectangle {
                        Layout.preferredWidth: 40
                        Layout.preferredHeight: 40
                        radius: 10
                        color: section.withAlpha(Theme.colors.primary, 0.12)
                        AppIcon { anchors.centerIn: parent; codePoint: 0xF2C2; size: 18; color: Theme.colors.primary }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Text {
                            Layout.fillWidth: true
                            text: section.host.t("shopSignedOutTitle")
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            font.pixelSize: 15
                            font.weight: 600
                            color: Theme.colors.onSurface
                        }
                        Text {
                            Layout.fillWidth: true
                            text: section.host.t("shopSignedOutHint")
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            font.pixelSize: 13
                            color: section.withAlpha(Theme.colors.onSurface, 0.58)
                        }
                    }
                }
                AppButton {
                    objectName: "shop-sign-in"
                    Layout.fillWidth: true
                    text: section.host.t("signIn")
                    onClicked: section.shop.signIn()
                }
            }
        }
    }

    Component {
        id: loading
        StatusCard {
            objectName: "shop-membership-loading"
            color: section.surfaceInk
            border.color: section.outlineInk
            LoadingSpinner {
                width: parent.width
                height: 40
                form: "medium"
                color: section.accent
            }
        }
    }

    Component {
        id: empty
        StatusCard {
            objectName: "shop-membership-empty-state"
            color: section.surfaceInk
            border.color: section.outlineInk
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: section.host.t("noMembershipYet")
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: section.withAlpha(section.textInk, 0.5)
            }
        }
    }

    Component {
        id: expired
        StatusCard {
            objectName: "shop-membership-card"
            color: section.surfaceInk
            border.color: section.withAlpha(section.errorInk, 0.2)
            RowLayout {
                width: parent.width
                spacing: 12
                Rectangle {
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    radius: 10
                    color: section.withAlpha(section.errorInk, 0.1)
                    AppIcon { anchors.centerIn: parent; codePoint: 0xF071; size: 20; color: section.errorInk }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Text {
                        objectName: "shop-membership-title"
                        Layout.fillWidth: true
                        text: section.card.title || ""
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font.pixelSize: 15
                        font.weight: 600
                        color: section.textInk
                    }
                    Text {
                        objectName: "shop-membership-expiry"
                        Layout.fillWidth: true
                        text: section.card.expiryText || ""
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: section.withAlpha(section.textInk, 0.5)
                    }
                }
                AppButton {
                    objectName: "shop-renew"
                    variant: "text"
                    text: section.host.t("renewMembership")
                    onClicked: section.shop.onRenewTap()
                }
            }
        }
    }

    Component {
        id: full
        StatusCard {
            objectName: "shop-membership-card"
            readonly property bool trial: section.form === "trial"
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Qt.tint(section.surfaceInk, section.withAlpha(section.accent, 0.12)) }
                GradientStop { position: 1; color: Qt.tint(section.surfaceInk, section.withAlpha(section.accent, 0.04)) }
            }
            border.color: section.outlineInk
            border.width: trial ? 1.5 : 1
            ColumnLayout {
                width: parent.width
                spacing: 0
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Text {
                            objectName: "shop-membership-title"
                            Layout.fillWidth: true
                            text: section.card.title || ""
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            maximumLineCount: 4
                            elide: Text.ElideRight
                            font.pixelSize: 17
                            font.weight: 700
                            color: section.textInk
                        }
                        Text {
                            objectName: "shop-membership-subtitle"
                            Layout.fillWidth: true
                            text: section.card.subtitle || ""
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            color: section.withAlpha(section.textInk, 0.6)
                        }
                    }
                    Rectangle {
                        Layout.preferredWidth: 44
                        Layout.preferredHeight: 44
                        radius: 12
                        color: section.withAlpha(section.accent, 0.1)
                        AppIcon {
                            anchors.centerIn: parent
                            codePoint: trial ? 0xF1DA : 0xF058
                            size: 24
                            color: section.accent
                        }
                    }
                }
                Item { Layout.preferredHeight: 10 }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 3
                    radius: 1.5
                    color: section.withAlpha(section.accent, 0.1)
                    Rectangle {
                        objectName: "shop-membership-progress"
                        width: parent.width * (section.card.progress || 0)
                        height: parent.height
                        radius: 1.5
                        color: section.accent
                    }
                }
                Item { Layout.preferredHeight: 8 }
                Text {
                    Layout.fillWidth: true
                    text: section.card.expiryText || ""
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: section.withAlpha(section.textInk, 0.5)
                }
                Text {
                    objectName: "shop-membership-time-left"
                    Layout.fillWidth: true
                    Layout.topMargin: 2
                    visible: text !== ""
                    text: section.card.timeLeftText || ""
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: 500
                    color: section.card.urgency === "error" ? section.errorInk
                         : section.card.urgency === "warning" ? "#FF9800" : section.accent
                }
                Rectangle {
                    objectName: "shop-upgrade"
                    visible: trial
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    Layout.preferredHeight: 44
                    radius: 12
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: "#2196F3" }
                        GradientStop { position: 1; color: "#00BCD4" }
                    }
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        AppIcon { codePoint: 0xF0AA; size: 16; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: section.host.t("upgradeMembership")
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                            font.weight: 600
                            color: "white"
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: section.shop.onUpgradeTap()
                    }
                }
            }
        }
    }
}
