import QtQuick
import QtQuick.Controls.Basic as Basic
import Quorval.Core

// The action of an AppDialog: a full-width button, filled in the primary
// colours, tonal in the error colours when destructive, tonal otherwise.
// Its click closes the dialog when it should: ModalRoute.close(value).
Basic.Button {
    id: control

    property string label
    // A background of the caller's; undefined leaves the kind's own.
    property var color
    property bool isPrimary: false
    // Wins over isPrimary.
    property bool isDestructive: false

    readonly property responsiveMetrics metrics: Responsive.metrics
    function s(x) { return metrics.scale(x) }

    readonly property bool hasColor: color !== undefined && color !== null
    readonly property color fill: isDestructive ? (hasColor ? color : withAlpha(Theme.colors.error, 0.1))
                                      : isPrimary ? (hasColor ? color : Theme.colors.primary)
                                      : (hasColor ? color : Theme.colors.secondaryContainer)
    readonly property color ink: isDestructive ? Theme.colors.error
                                      : isPrimary ? Theme.colors.onPrimary
                                      : Theme.colors.onSecondaryContainer

    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    text: label
    implicitWidth: parent ? parent.width : 200
    implicitHeight: s(52)
    font.pixelSize: 14
    font.weight: Font.Bold

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.enabled ? control.ink : control.withAlpha(Theme.colors.onSurface, 0.38)
        textFormat: Text.PlainText
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        radius: control.s(12)
        color: control.enabled ? control.fill : control.withAlpha(Theme.colors.onSurface, 0.12)

        // Pressed and hovered as a veil of the label's colour.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.ink
            opacity: control.down ? 0.12 : control.hovered ? 0.08 : 0
        }
    }
}
