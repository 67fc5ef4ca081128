import QtQuick
import QtQuick.Layouts
import Quorval.Core

// A page's heading: the title and, 4 below it, the subtitle, taking the
// free width, then the action views in their order.
RowLayout {
    id: header

    property string title: ""
    property string subtitle: ""
    default property alias actions: actionRow.data

    spacing: 8

    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        spacing: 4
        visible: header.title !== "" || header.subtitle !== ""

        Text {
            objectName: "page-header-title"
            Layout.fillWidth: true
            visible: header.title !== ""
            text: header.title
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: header.Responsive.metrics.fontSize(22)
            font.weight: 700
            color: Theme.colors.onSurface
        }
        Text {
            objectName: "page-header-subtitle"
            Layout.fillWidth: true
            visible: header.subtitle !== ""
            text: header.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: header.Responsive.metrics.fontSize(14)
            color: Theme.colors.onSurfaceVariant
        }
    }
    Item {
        Layout.fillWidth: true
        visible: header.title === "" && header.subtitle === ""
    }
    Row {
        id: actionRow
        Layout.alignment: Qt.AlignVCenter
        spacing: 8
    }
}
