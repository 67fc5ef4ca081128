import QtQuick
import Quorval.Core

// One label-and-value row of an InfoSection: the label takes two parts of
// the width and wraps there, the value three parts, aligned to the end. A
// value view replaces the value text.
Item {
    id: row
    objectName: "info-row"

    property string label
    property string value
    property Component valueView: null

    readonly property var metrics: Responsive.metrics
    readonly property real gap: metrics.scale(16)
    readonly property real share: Math.max(0, width - gap) / 5

    width: parent ? parent.width : implicitWidth
    implicitWidth: 320
    implicitHeight: Math.max(labelText.height, valueHolder.height) + metrics.paddingOnly(0, 0, 0, 8).bottom

    Text {
        id: labelText
        objectName: "info-row-label"
        // Anchored, not placed by x: a mirrored layout then puts the label
        // at the start and the value at the end in either direction.
        anchors.left: parent.left
        width: 2 * row.share
        text: row.label
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        color: Theme.colors.onSurfaceVariant
        font.pixelSize: 14
    }

    Item {
        id: valueHolder
        anchors.right: parent.right
        width: 3 * row.share
        height: row.valueView ? custom.height : valueText.height

        Text {
            id: valueText
            objectName: "info-row-value"
            visible: !row.valueView
            width: parent.width
            text: row.value
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignRight
            color: Theme.colors.onSurface
            font.pixelSize: 14
            font.weight: Font.Medium
        }

        Loader {
            id: custom
            objectName: "info-row-value-view"
            width: parent.width
            active: row.valueView !== null
            sourceComponent: row.valueView
        }
    }
}
