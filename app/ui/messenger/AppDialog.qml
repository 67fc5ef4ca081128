import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui

// The app's one dialog form: a panel with a drag handle, an icon and a
// title (with an optional small action beside it), the caller's content
// and a footer that holds the action (an AppDialogButton), left out when
// there is none. Shown by VmxMessenger.showAppDialog.
Rectangle {
    id: panel
    objectName: "app-dialog"

    property string title
    property iconGlyph icon
    // None (undefined) draws icon, handle and divider in the primary colour.
    property var accentColor
    property Component content
    property Component action
    property Component headerAction
    // The header, where the panel can be dragged down.
    readonly property Item header: header
    // The height that shows the header, the whole content and the footer.
    readonly property real fittedHeight: header.implicitHeight + contentLoader.implicitHeight + footer.implicitHeight

    readonly property color accent: accentColor !== undefined && accentColor !== null ? accentColor
                                                                                      : Theme.colors.primary

    readonly property responsiveMetrics metrics: Responsive.metrics
    readonly property edgeInsets footerPadding: metrics.padding(16)
    function s(x) { return metrics.scale(x) }

    color: Theme.scaffoldBackground
    radius: s(24)

    // Square bottom corners under the rounded top ones.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: parent.radius
        color: parent.color
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Column {
            id: header
            Layout.fillWidth: true
            topPadding: panel.s(12)

            Rectangle {
                objectName: "app-dialog-handle"
                anchors.horizontalCenter: parent.horizontalCenter
                width: panel.s(40)
                height: panel.s(4)
                radius: panel.s(4) / 2
                color: Qt.rgba(panel.accent.r, panel.accent.g, panel.accent.b, 0.3)
            }

            Item { width: 1; height: panel.s(20) }

            RowLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: panel.s(24)
                anchors.rightMargin: panel.s(24)
                spacing: panel.s(12)

                AppIcon {
                    objectName: "app-dialog-icon"
                    codePoint: panel.icon.codePoint
                    regular: panel.icon.regular
                    brand: panel.icon.brand
                    size: panel.metrics.iconSize(24)
                    color: panel.accent
                }

                Text {
                    objectName: "app-dialog-title"
                    Layout.fillWidth: true
                    text: panel.title
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font.pixelSize: panel.metrics.fontSize(22)
                    font.weight: Font.Bold
                    color: Theme.colors.onSurface
                }

                Loader {
                    objectName: "app-dialog-header-action"
                    active: panel.headerAction !== null
                    visible: active
                    sourceComponent: panel.headerAction
                }
            }

            Item { width: 1; height: panel.s(24) }

            Rectangle {
                objectName: "app-dialog-divider"
                width: parent.width
                height: 1
                color: Qt.rgba(panel.accent.r, panel.accent.g, panel.accent.b, 0.15)
            }
        }

        Loader {
            id: contentLoader
            objectName: "app-dialog-content"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            sourceComponent: panel.content
        }

        Rectangle {
            id: footer
            objectName: "app-dialog-footer"
            visible: panel.action !== null
            Layout.fillWidth: true
            implicitHeight: actionLoader.implicitHeight + panel.footerPadding.top + panel.footerPadding.bottom
            color: panel.color

            Rectangle {
                width: parent.width
                height: 1
                color: Qt.rgba(Theme.colors.outline.r, Theme.colors.outline.g, Theme.colors.outline.b, 0.1)
            }

            Loader {
                id: actionLoader
                anchors.fill: parent
                anchors.leftMargin: panel.footerPadding.left
                anchors.rightMargin: panel.footerPadding.right
                anchors.topMargin: panel.footerPadding.top
                anchors.bottomMargin: panel.footerPadding.bottom
                sourceComponent: panel.action
            }
        }
    }
}
