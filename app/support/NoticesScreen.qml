import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Support

// The notices of the signed-in user as cards, newest as the backend sends
// them: a tap marks one read, the header marks all, a pull reloads, and
// administrators compose a notice for all users.
PageBackdrop {
    id: screen
    objectName: "notices-screen"

    readonly property NoticesScreenState screenState: screenState
    readonly property var messages: LocalizationScope.messages
    readonly property var metrics: Responsive.metrics
    readonly property color primary: Theme.colors.primary
    function s(x) { return metrics.scale(x) }
    function text(name, fallback) { return messages ? messages[name] : fallback }

    NoticesScreenState {
        id: screenState
        localeCode: LocalizationScope.locale
    }

    Component.onCompleted: screenState.attach(screen)
    Component.onDestruction: screenState.dispose()

    // The app's router, set by the root navigator that shows this page;
    // this area may not name its type.
    property var router: null

    function goBack() {
        if (screen.router)
            screen.router.pop()
    }

    ServiceUnavailableView {
        objectName: "notice-not-available"
        anchors.fill: parent
        visible: !screenState.available
        text: screen.text("contentNotAvailable", "Not available")
        onBackRequested: screen.goBack()
    }

    PullToRefresh {
        visible: screenState.available
        anchors.fill: parent
        refresh: function() { return new Promise(resolve => screenState.pullRefresh(resolve)) }

        // Only the cards in view exist; the header scrolls with them.
        ListView {
            id: list
            objectName: "notice-list"
            // The column of the page: centred, at most 760 wide.
            readonly property real bodyWidth: Math.min(width - 2 * screen.s(20), screen.s(760))
            readonly property real bodyX: Math.max(screen.s(20), (width - bodyWidth) / 2)
            boundsBehavior: Flickable.StopAtBounds
            spacing: screen.s(12)
            model: screenState.notices
            // A list view whose own direction changes drops its rows and
            // goes back to the top; its rows still mirror with the page.
            LayoutMirroring.enabled: false

            header: ColumnLayout {
                x: list.bodyX
                width: list.bodyWidth
                spacing: 0

                Item {
                    Layout.fillWidth: true
                    implicitHeight: screen.s(20)
                }

                RowLayout {
                    objectName: "notice-header"
                    Layout.fillWidth: true
                    spacing: screen.s(8)

                    NoticeIconButton {
                        objectName: "notice-back-button"
                        Layout.alignment: Qt.AlignTop
                        codePoint: screen.LayoutMirroring.enabled ? 0xF061 : 0xF060
                        tip: screen.text("backLabel", "Back")
                        onClicked: screen.goBack()
                    }

                    PageTitleHeader {
                        Layout.fillWidth: true
                        title: screen.text("notice", "Notice")
                        subtitle: screen.text("announcementsAndServiceUpdates",
                                              "Announcements and service updates from Quorval")
                    }

                    NoticeIconButton {
                        objectName: "notice-compose-button"
                        visible: screenState.isAdmin
                        Layout.alignment: Qt.AlignTop
                        // "Add alert": the bell with a plus.
                        codePoint: 0xF0F3
                        badgeCodePoint: 0xF067
                        ink: screen.primary
                        tip: screen.text("newNotice", "New notice")
                        onClicked: screenState.tapCompose()
                    }

                    NoticeIconButton {
                        objectName: "notice-mark-all-read"
                        visible: screenState.hasUnread
                        Layout.alignment: Qt.AlignTop
                        codePoint: 0xF560
                        ink: screen.primary
                        tip: screen.text("markAllAsRead", "Mark all as read")
                        onClicked: screenState.tapMarkAll()
                    }
                }

                Item {
                    Layout.fillWidth: true
                    implicitHeight: FormRules.responsiveGap(screen.metrics)
                }

                Item {
                    objectName: "notice-loading"
                    visible: screenState.showSpinner
                    Layout.fillWidth: true
                    implicitHeight: visible ? screen.s(24) + 2 * screen.s(80) : 0

                    LoadingSpinner {
                        anchors.centerIn: parent
                        size: screen.s(24)
                        strokeWidth: 2.5
                    }
                }

                Rectangle {
                    objectName: screenState.showLoadError ? "notice-load-error" : "notice-empty-state"
                    visible: screenState.showEmpty || screenState.showLoadError
                    Layout.fillWidth: true
                    implicitHeight: visible ? emptyColumn.implicitHeight + 2 * screen.s(28) : 0
                    radius: screen.s(20)
                    color: Qt.rgba(Theme.colors.surface.r, Theme.colors.surface.g, Theme.colors.surface.b, 0.8)
                    border.width: 1
                    border.color: Qt.rgba(Theme.colors.outlineVariant.r, Theme.colors.outlineVariant.g,
                                          Theme.colors.outlineVariant.b, 0.2)

                    Column {
                        id: emptyColumn
                        anchors.centerIn: parent
                        width: parent.width - 2 * screen.s(24)
                        spacing: screen.s(10)

                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: screen.s(52)
                            height: screen.s(52)
                            radius: width / 2
                            color: Qt.rgba(screen.primary.r, screen.primary.g, screen.primary.b, 0.1)

                            AppIcon {
                                anchors.centerIn: parent
                                codePoint: screenState.showLoadError ? 0xF071 : 0xF0F3
                                regular: !screenState.showLoadError
                                size: screen.metrics.iconSize(22)
                                color: screenState.showLoadError ? Theme.colors.error : screen.primary
                            }
                        }

                        Text {
                            objectName: "notice-empty-title"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: screenState.showLoadError
                                  ? screen.text("unableToRefreshNotices", "Unable to refresh notices.")
                                  : screen.text("noNotices", "No notices")
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: screen.metrics.fontSize(16)
                            font.weight: Font.Bold
                            color: Theme.colors.onSurface
                        }

                        Text {
                            visible: !screenState.showLoadError
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: screen.text("newAnnouncementsAppearHere",
                                              "New company announcements will appear here.")
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: screen.metrics.fontSize(14)
                            color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g,
                                           Theme.colors.onSurface.b, 0.6)
                        }
                    }
                }
            }

            footer: Item {
                width: list.width
                height: screen.s(20)
            }

            delegate: NoticeCard {
                required property var modelData
                x: list.bodyX
                width: list.bodyWidth
                noticeId: modelData.id
                noticeTitle: modelData.title
                noticeContent: modelData.content
                timestamp: modelData.timestamp
                isRead: modelData.isRead
                onTapped: screenState.tapCard(noticeId)
            }
        }
    }
}
