import QtQuick
import Quorval.Core

// A section heading: a short bar with a vertical gradient from secondary
// to primary, then the title in heavy type.
Row {
    id: heading
    objectName: "section-title"

    property string title

    readonly property var metrics: Responsive.metrics

    spacing: metrics.scale(8)

    Rectangle {
        objectName: "section-title-bar"
        anchors.verticalCenter: parent.verticalCenter
        width: heading.metrics.scale(4)
        height: heading.metrics.scale(18)
        radius: Math.min(width, height) / 2
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.colors.secondary }
            GradientStop { position: 1.0; color: Theme.colors.primary }
        }
    }

    Text {
        objectName: "section-title-text"
        anchors.verticalCenter: parent.verticalCenter
        // Only as wide as the title, but no wider than the parent allows.
        width: heading.parent ? Math.min(implicitWidth, Math.max(0, heading.parent.width - x)) : implicitWidth
        text: heading.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.onSurface
        font.pixelSize: 16
        font.weight: Font.ExtraBold
        font.letterSpacing: -0.1
    }
}
