import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui

// The frame of a list screen (the devices, the orders): the page
// background, pull to refresh with the logo, and the content fading and
// rising in once: the header row (back button, bold title, then a small
// spinner while `loading` or a refresh button), the summary card, and the
// body filling the rest. With `hasError` the body gives way to the error
// state: the error title, `errorText` and a retry button. The list run
// (`motion`) is started by the screen once its first load began; entries
// wrap themselves in StaggeredEntry with it.
PageBackdrop {
    id: frame

    property string title
    property bool loading: false
    property bool hasError: false
    property string errorText
    property string errorTitle
    property string retryLabel
    property string refreshLabel
    // Called by pull to refresh; may answer a promise.
    property var refresh: null
    property Item summary: null
    default property alias body: bodyHost.data
    readonly property alias motion: motion

    signal backRequested()
    signal refreshRequested()
    signal retryRequested()
    // The haptic request of the back button; a desktop has nothing to shake.
    signal feedbackRequested()

    readonly property var metrics: Responsive.metrics

    onSummaryChanged: {
        if (summary) {
            summary.parent = summaryHost
            summary.width = Qt.binding(() => summaryHost.width)
        }
    }

    ListScreenMotion {
        id: motion
        onListStartRequested: listRun.restart()
    }

    NumberAnimation {
        id: listRun
        objectName: "list-screen-run"
        target: motion
        property: "progress"
        from: 0
        to: 1
        duration: 1200
        running: false
    }

    PullToRefresh {
        id: pull
        objectName: "list-screen-pull"
        anchors.fill: parent
        refresh: frame.refresh
        logoAsset: "assets/logo.png"

        EntranceView {
            id: entrance

            Item {
                anchors.fill: parent

                Column {
                    id: top
                    x: frame.metrics.scale(16)
                    y: frame.metrics.scale(16)
                    width: parent.width - 2 * x
                    spacing: frame.metrics.scale(16)

                    RowLayout {
                        objectName: "list-screen-header"
                        width: parent.width
                        spacing: frame.metrics.scale(12)

                        AppBackButton {
                            objectName: "list-screen-back"
                            activeFocusOnTab: true
                            onFeedbackRequested: frame.feedbackRequested()
                            onPressed: frame.backRequested()
                            Keys.onReturnPressed: tap()
                            Keys.onSpacePressed: tap()
                        }

                        Text {
                            objectName: "list-screen-title"
                            Layout.fillWidth: true
                            text: frame.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.colors.onSurface
                            font.pixelSize: frame.metrics.fontSize(20)
                            font.weight: Font.Bold
                        }

                        LoadingSpinner {
                            objectName: "list-screen-spinner"
                            visible: frame.loading
                            form: "small"
                            color: Theme.colors.primary
                        }

                        AppButton {
                            objectName: "list-screen-refresh"
                            visible: !frame.loading
                            variant: "text"
                            text: frame.refreshLabel
                            icon.width: 0
                            // The glyph sits at the start edge; padding does
                            // not mirror by itself.
                            leftPadding: LayoutMirroring.enabled ? buttonStyle.paddingHorizontal
                                                                 : refreshGlyph.width + frame.metrics.scale(14)
                            rightPadding: LayoutMirroring.enabled ? refreshGlyph.width + frame.metrics.scale(14)
                                                                  : buttonStyle.paddingHorizontal
                            onClicked: frame.refreshRequested()

                            AppIcon {
                                id: refreshGlyph
                                anchors.left: parent.left
                                anchors.leftMargin: frame.metrics.scale(8)
                                anchors.verticalCenter: parent.verticalCenter
                                codePoint: 0xF021
                                size: frame.metrics.iconSize(16)
                                color: Theme.colors.primary
                            }
                        }
                    }

                    Item {
                        id: summaryHost
                        objectName: "list-screen-summary"
                        width: parent.width
                        height: frame.summary ? frame.summary.height : 0
                    }
                }

                Item {
                    id: bodyArea
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: top.bottom
                    anchors.topMargin: frame.metrics.scale(16)
                    anchors.bottom: parent.bottom

                    Item {
                        id: bodyHost
                        objectName: "list-screen-body"
                        anchors.fill: parent
                        visible: !frame.hasError
                    }

                    Column {
                        objectName: "list-screen-error"
                        anchors.centerIn: parent
                        width: Math.min(parent.width - 2 * frame.metrics.scale(24), frame.metrics.scale(420))
                        visible: frame.hasError
                        spacing: frame.metrics.scale(8)

                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: frame.metrics.scale(88)
                            height: width
                            radius: width / 2
                            color: Qt.rgba(Theme.colors.error.r, Theme.colors.error.g, Theme.colors.error.b, 0.1)

                            AppIcon {
                                anchors.centerIn: parent
                                codePoint: 0xF06A
                                size: frame.metrics.iconSize(48)
                                color: Theme.colors.error
                            }
                        }

                        Item { width: 1; height: frame.metrics.scale(8) }

                        Text {
                            objectName: "list-screen-error-title"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: frame.errorTitle
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Theme.colors.onSurface
                            font.pixelSize: frame.metrics.fontSize(18)
                            font.weight: Font.Bold
                        }

                        Text {
                            objectName: "list-screen-error-text"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: frame.errorText
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g,
                                Theme.colors.onSurface.b, 0.6)
                            font.pixelSize: frame.metrics.fontSize(14)
                        }

                        Item { width: 1; height: frame.metrics.scale(16) }

                        AppButton {
                            objectName: "list-screen-retry"
                            anchors.horizontalCenter: parent.horizontalCenter
                            variant: "elevated"
                            text: frame.retryLabel
                            leftPadding: LayoutMirroring.enabled ? buttonStyle.paddingHorizontal
                                                                 : retryGlyph.width + frame.metrics.scale(28)
                            rightPadding: LayoutMirroring.enabled ? retryGlyph.width + frame.metrics.scale(28)
                                                                  : buttonStyle.paddingHorizontal
                            onClicked: frame.retryRequested()

                            AppIcon {
                                id: retryGlyph
                                anchors.left: parent.left
                                anchors.leftMargin: frame.metrics.scale(16)
                                anchors.verticalCenter: parent.verticalCenter
                                codePoint: 0xF021
                                size: frame.metrics.iconSize(18)
                                color: Theme.colors.primary
                            }
                        }
                    }
                }
            }
        }
    }
}
