import QtQuick
import Quorval.Core
import Quorval.Ui

// A titled information card: the header (optional icon, title in the
// primary colour), a thin divider and the rows. An empty title without an
// icon leaves the header and its divider out.
Rectangle {
    id: section
    objectName: "info-section"

    property string title
    // A glyph of the icon font; 0 for none.
    property int icon: 0
    property bool iconRegular: false
    default property alias rows: body.data

    readonly property var metrics: Responsive.metrics
    readonly property bool hasHeader: title !== "" || icon > 0

    implicitWidth: 320
    implicitHeight: column.height
    color: Theme.colors.surface
    radius: metrics.radius(16)
    border.width: 1
    border.color: Qt.rgba(Theme.colors.outline.r, Theme.colors.outline.g, Theme.colors.outline.b, 0.1)

    Column {
        id: column
        width: parent.width

        Item {
            id: header
            objectName: "info-section-header"
            readonly property var insets: section.metrics.paddingOnly(16, 16, 16, 12)
            visible: section.hasHeader
            width: parent.width
            height: visible ? headerRow.height + insets.top + insets.bottom : 0

            Row {
                id: headerRow
                x: header.insets.left
                y: header.insets.top
                width: header.width - header.insets.left - header.insets.right
                spacing: section.icon > 0 ? section.metrics.scale(8) : 0

                AppIcon {
                    id: headerIcon
                    objectName: "info-section-icon"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: section.icon > 0
                    width: visible ? size : 0
                    codePoint: section.icon
                    regular: section.iconRegular
                    size: section.metrics.iconSize(18)
                    color: Theme.colors.primary
                }

                Text {
                    objectName: "info-section-title"
                    anchors.verticalCenter: parent.verticalCenter
                    // Not from x: a mirrored row places the title by its
                    // width, and the two would chase each other.
                    width: headerRow.width - (headerIcon.visible ? headerIcon.width + headerRow.spacing : 0)
                    text: section.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.colors.primary
                    font.pixelSize: section.metrics.fontSize(16)
                    font.weight: Font.DemiBold
                }
            }
        }

        Rectangle {
            visible: section.hasHeader
            width: parent.width
            height: 1
            color: Qt.rgba(Theme.colors.outline.r, Theme.colors.outline.g, Theme.colors.outline.b, 0.1)
        }

        Item {
            readonly property real inset: section.metrics.padding(16).left
            width: parent.width
            height: body.childrenRect.height + 2 * inset

            Column {
                id: body
                objectName: "info-section-body"
                x: parent.inset
                y: parent.inset
                width: parent.width - 2 * parent.inset
            }
        }
    }
}
