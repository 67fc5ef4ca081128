import QtQuick
import Quorval.Core
import Quorval.Ui

// A page's title block: the title in a large heading, a short bar in the
// theme's gradient, and the subtitle. Left-aligned.
Column {
    id: header
    objectName: "page-title-header"

    property string title
    property string subtitle

    readonly property var metrics: Responsive.metrics

    spacing: metrics.scale(8)

    Text {
        objectName: "page-title-header-title"
        width: parent.width
        text: header.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: header.metrics.fontSize(28)
        font.weight: Font.ExtraBold
        font.letterSpacing: -0.45
        color: Theme.colors.onSurface
    }

    Rectangle {
        objectName: "page-title-header-bar"
        // A column places no child at its mirrored side by itself.
        x: header.LayoutMirroring.enabled ? header.width - width : 0
        width: header.metrics.scale(34)
        height: header.metrics.scale(3)
        radius: height / 2
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.colors.secondary }
            GradientStop { position: 1; color: Theme.colors.primary }
        }
    }

    Text {
        objectName: "page-title-header-subtitle"
        width: parent.width
        text: header.subtitle
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: header.metrics.fontSize(14)
        color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.6)
    }
}
