import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Referral

// The referral page: a header, four tabs (invite, tiers, team, earnings)
// that load their data the first time they are shown, and pull or the
// refresh button to reload the visible one.
PageBackdrop {
    id: screen
    objectName: "referral-screen"

    readonly property ReferralScreenState screenState: screenState
    readonly property var messages: LocalizationScope.messages
    readonly property var metrics: Responsive.metrics
    readonly property color primary: Theme.colors.primary
    // Ink on a primary fill: white on the light theme's teal, dark on the
    // dark theme's pale cyan. Not named "onPrimary": beside "primary" that
    // name stays unbound.
    readonly property color inkOnPrimary: Theme.colors.onPrimary
    readonly property color onSurface: Theme.colors.onSurface
    function s(x) { return metrics.scale(x) }
    function f(x) { return metrics.fontSize(x) }
    function text(name, fallback) { return messages ? messages[name] : fallback }
    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    // The level palette's dark greens as ink on a dark page: lightened so
    // that the figures stay readable.
    function levelInk(c) { return Theme.dark ? Qt.lighter(c, 2.4) : c }

    ReferralScreenState {
        id: screenState
    }

    onMessagesChanged: screenState.retranslate()
    Component.onCompleted: screenState.attach(screen)
    Component.onDestruction: screenState.dispose()

    // The app's router, set by the root navigator that shows this page;
    // this area may not name its type.
    property var router: null
    function goBack() {
        if (screen.router)
            screen.router.pop()
    }

    // The entrance of 500 ms is a fade only: over its first 60 % on the
    // ease-out curve (0, 0, 0.58, 1).
    property real entranceOpacity: 0
    NumberAnimation {
        target: screen
        property: "entranceOpacity"
        from: 0
        to: 1
        duration: 300
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.0, 0.0, 0.58, 1.0, 1.0, 1.0]
        running: true
    }

    ServiceUnavailableView {
        objectName: "referral-unavailable"
        anchors.fill: parent
        visible: !screenState.available
        text: screen.text("referralUnavailable", "Referral service is not available")
        onBackRequested: screen.goBack()
    }

    PullToRefresh {
        visible: screenState.available
        anchors.fill: parent
        refresh: function() { return new Promise(resolve => screenState.pullRefresh(resolve)) }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            RowLayout {
                objectName: "referral-header"
                Layout.fillWidth: true
                Layout.leftMargin: screen.s(20)
                Layout.rightMargin: screen.s(20)
                Layout.topMargin: screen.s(16)
                spacing: screen.s(16)

                Rectangle {
                    objectName: "referral-back-button"
                    implicitWidth: screen.s(40)
                    implicitHeight: screen.s(40)
                    radius: screen.s(12)
                    color: screen.withAlpha(screen.onSurface, 0.06)
                    AppIcon {
                        anchors.centerIn: parent
                        codePoint: screen.LayoutMirroring.enabled ? 0xF061 : 0xF060
                        size: screen.metrics.iconSize(18)
                        color: screen.onSurface
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: screen.goBack()
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: screen.text("referral", "Referral")
                    textFormat: Text.PlainText
                    font.pixelSize: screen.f(22)
                    font.bold: true
                    color: screen.onSurface
                    elide: Text.ElideRight
                }
                Basic.ToolButton {
                    objectName: "referral-refresh-button"
                    Basic.ToolTip.visible: hovered
                    Basic.ToolTip.text: screen.text("refresh", "Refresh")
                    contentItem: AppIcon {
                        codePoint: 0xF021
                        size: screen.metrics.iconSize(18)
                        color: screen.onSurface
                    }
                    background: Item {}
                    onClicked: screenState.refresh()
                }
            }

            Flickable {
                id: tabBar
                objectName: "referral-tab-bar"
                Layout.fillWidth: true
                Layout.topMargin: screen.s(12)
                Layout.leftMargin: screen.s(20)
                Layout.rightMargin: screen.s(20)
                implicitHeight: tabRow.implicitHeight
                contentWidth: tabRow.width
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                Row {
                    id: tabRow
                    objectName: "referral-tab-row"
                    // As wide as the bar at least: a mirrored row starts its
                    // tabs at the bar's right edge.
                    width: Math.max(implicitWidth, tabBar.width)
                    spacing: screen.s(8)
                    Repeater {
                        model: [screen.text("inviteTab", "Invite"), screen.text("tiersTab", "Tiers"),
                                screen.text("teamTab", "Team"), screen.text("earnings", "Earnings")]
                        delegate: Rectangle {
                            id: tab
                            required property string modelData
                            required property int index
                            readonly property bool selected: screenState.currentTab === tab.index
                            objectName: "referral-tab-" + tab.index
                            width: label.implicitWidth + screen.s(32)
                            height: label.implicitHeight + screen.s(16)
                            radius: screen.s(12)
                            color: tab.selected ? screen.primary : "transparent"
                            Text {
                                id: label
                                objectName: "referral-tab-label-" + tab.index
                                anchors.centerIn: parent
                                text: tab.modelData
                                textFormat: Text.PlainText
                                font.pixelSize: screen.f(14)
                                font.weight: tab.selected ? Font.DemiBold : Font.Medium
                                color: tab.selected ? screen.inkOnPrimary : screen.withAlpha(screen.onSurface, 0.6)
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: screenState.currentTab = tab.index
                            }
                        }
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                Item {
                    objectName: "referral-loading"
                    visible: !screenState.showTabs
                    anchors.fill: parent
                    LoadingSpinner {
                        objectName: "referral-loading-spinner"
                        anchors.centerIn: parent
                        size: screen.s(24)
                        strokeWidth: 2.5
                        color: screen.primary
                    }
                }

                StackLayout {
                    objectName: "referral-tabs"
                    visible: screenState.showTabs
                    anchors.fill: parent
                    currentIndex: screenState.currentTab

                    ReferralInviteTab {
                        screen: screen
                        opacity: screen.entranceOpacity
                    }
                    ReferralTiersTab {
                        screen: screen
                        opacity: screen.entranceOpacity
                    }
                    ReferralTeamTab { screen: screen }
                    ReferralEarningsTab { screen: screen }
                }
            }
        }
    }
}
