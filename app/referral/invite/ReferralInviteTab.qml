import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui
import Quorval.Referral

// The invite tab: the code card with the tier badge and the link rows,
// and beside it (stacked under the test harness) the poster card.
Flickable {
    id: tab
    objectName: "referral-invite-tab"

    required property var screen
    readonly property var st: screen.screenState
    readonly property real inset: screen.s(20)
    readonly property bool wide: st.useWideInviteLayout
    readonly property bool posterShown: st.bonusDays > 0

    contentWidth: width
    contentHeight: body.height + 2 * inset
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    GridLayout {
        id: body
        x: tab.inset
        y: tab.inset
        width: tab.width - 2 * tab.inset
        columns: tab.wide ? 2 : 1
        columnSpacing: tab.screen.s(16)
        rowSpacing: tab.screen.s(16)

        ReferralCard {
            objectName: "referral-code-card"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            padding: tab.screen.s(20)
            spacing: tab.screen.s(20)

            RowLayout {
                width: parent.width
                spacing: tab.screen.s(16)

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: tab.screen.s(8)
                    Text {
                        text: tab.screen.text("yourReferralCode", "Your Referral Code")
                        textFormat: Text.PlainText
                        font.pixelSize: tab.screen.f(14)
                        color: tab.screen.withAlpha(tab.screen.onSurface, 0.7)
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        // A code reads left to right in every language: its
                        // box keeps that order, the copy icon at its end.
                        LayoutMirroring.enabled: false
                        LayoutMirroring.childrenInherit: true
                        implicitHeight: codeRow.implicitHeight + 2 * tab.screen.s(12)
                        radius: tab.screen.s(12)
                        color: tab.screen.withAlpha(tab.screen.primary, 0.08)
                        RowLayout {
                            id: codeRow
                            anchors.fill: parent
                            anchors.margins: tab.screen.s(12)
                            Text {
                                objectName: "referral-code-text"
                                Layout.fillWidth: true
                                text: tab.st.code
                                textFormat: Text.PlainText
                                horizontalAlignment: Text.AlignLeft
                                font.family: "monospace"
                                font.bold: true
                                font.letterSpacing: 3
                                font.pixelSize: tab.screen.f(22)
                                maximumLineCount: 2
                                wrapMode: Text.WrapAnywhere
                                elide: Text.ElideRight
                                color: tab.screen.onSurface
                            }
                            AppIcon {
                                objectName: "referral-code-copy"
                                codePoint: 0xF0C5
                                regular: true
                                size: tab.screen.metrics.iconSize(20)
                                color: tab.screen.primary
                                MouseArea {
                                    anchors.fill: parent
                                    anchors.margins: -6
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: tab.st.copyCode()
                                }
                            }
                        }
                    }
                }
                Rectangle {
                    objectName: "referral-tier-badge"
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: tab.screen.s(80)
                    implicitHeight: tab.screen.s(80)
                    radius: width / 2
                    color: tab.st.tierBadge.color
                    Column {
                        anchors.centerIn: parent
                        spacing: tab.screen.s(2)
                        AppIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            codePoint: tab.st.tierBadge.icon
                            size: tab.screen.metrics.iconSize(32)
                            color: "white"
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: tab.screen.text(String(tab.st.tierBadge.name).toLowerCase(),
                                                  tab.st.tierBadge.name)
                            textFormat: Text.PlainText
                            font.pixelSize: tab.screen.f(10)
                            font.bold: true
                            color: "white"
                        }
                    }
                }
            }

            ReferralLinkRow {
                objectName: "referral-short-link-row"
                visible: tab.st.shortLink !== ""
                width: parent.width
                screen: tab.screen
                keyPrefix: "referral-short-link"
                link: tab.st.shortLink
                title: tab.screen.text("yourBlockingResistantShortLink", "Your Blocking-Resistant Referral Short Link")
                subtitle: tab.screen.text("sameReferralLinkOnSpareDomain", "Same referral link on a spare domain.")
            }
            ReferralLinkRow {
                objectName: "referral-main-link-row"
                visible: tab.st.mainLink !== ""
                width: parent.width
                screen: tab.screen
                keyPrefix: "referral-main-link"
                link: tab.st.mainLink
                title: tab.screen.text("yourReferralLink", "Your Referral Link")
                subtitle: tab.screen.text("permanentOfficialWebsiteLink", "Permanent official website link.")
            }
        }

        ReferralCard {
            id: posterCard
            objectName: "referral-poster-card"
            visible: tab.posterShown
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: !tab.wide
            Layout.preferredWidth: tab.wide ? Math.min(tab.screen.s(360), body.width * 0.45) : -1
            padding: tab.screen.s(20)
            spacing: tab.screen.s(20)

            Text {
                width: parent.width
                text: tab.screen.text("yourReferralPoster", "Your Referral Poster")
                textFormat: Text.PlainText
                font.pixelSize: tab.screen.f(16)
                font.bold: true
                color: tab.screen.onSurface
            }
            ReferralPoster {
                id: poster
                width: parent.width
                link: tab.st.posterLink
                code: tab.st.code
                days: tab.st.bonusDays
                onSaveRequested: tab.st.tapSavePoster()
                Component.onCompleted: tab.st.poster = poster.captureArea
                Component.onDestruction: if (tab.st.poster === poster.captureArea) tab.st.poster = null
            }
            Rectangle {
                id: shareButton
                objectName: "referral-share-poster"
                width: parent.width
                height: tab.screen.s(48)
                radius: tab.screen.s(12)
                color: tab.screen.primary
                Row {
                    anchors.centerIn: parent
                    spacing: tab.screen.s(8)
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        codePoint: 0xF1E0
                        size: tab.screen.metrics.iconSize(16)
                        color: tab.screen.inkOnPrimary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: tab.screen.text("sharePoster", "Share Poster")
                        textFormat: Text.PlainText
                        font.pixelSize: tab.screen.f(15)
                        font.bold: true
                        color: tab.screen.inkOnPrimary
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: tab.st.tapSharePoster(shareButton)
                }
            }
        }
    }
}
