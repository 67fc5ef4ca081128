import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui

// One field of the withdrawal form: its bold label above a text box with a
// hint and a leading icon, and the message a refused submission left.
ColumnLayout {
    id: item

    property string label
    property string hint
    property int icon: 0
    // The icon from the brands face (the Alipay mark).
    property bool iconBrand: false
    property string error
    property int inputHints: Qt.ImhNone
    property alias text: input.text
    readonly property alias field: input
    // Bank and account texts read left to right in every language.
    property bool leftToRight: false

    readonly property var metrics: Responsive.metrics
    readonly property bool mirrored: LayoutMirroring.enabled && !leftToRight
    readonly property real iconInset: metrics.scale(40)

    spacing: metrics.scale(6)

    Text {
        Layout.fillWidth: true
        text: item.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: item.metrics.fontSize(13)
        font.weight: Font.Bold
        color: Theme.colors.onSurface
    }
    AppTextField {
        id: input
        objectName: item.objectName + "-input"
        Layout.fillWidth: true
        placeholderText: item.hint
        hasError: item.error.length > 0
        inputMethodHints: item.inputHints
        LayoutMirroring.enabled: !item.leftToRight && item.LayoutMirroring.enabled
        horizontalAlignment: item.leftToRight ? TextInput.AlignLeft : undefined
        leftPadding: item.mirrored ? Theme.input.paddingHorizontal : item.iconInset
        rightPadding: item.mirrored ? item.iconInset : Theme.input.paddingHorizontal

        AppIcon {
            x: item.mirrored ? parent.width - width - item.metrics.scale(12) : item.metrics.scale(12)
            anchors.verticalCenter: parent.verticalCenter
            codePoint: item.icon
            brand: item.iconBrand
            size: item.metrics.iconSize(16)
            color: Theme.colors.onSurfaceVariant
        }
    }
    Text {
        objectName: item.objectName + "-error"
        visible: item.error.length > 0
        Layout.fillWidth: true
        text: item.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: item.metrics.fontSize(12)
        color: Theme.colors.error
    }
}
