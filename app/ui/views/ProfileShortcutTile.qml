import QtQuick
import Quorval.Core
import Quorval.Ui

// A shortcut tile: a rounded card, at least 74 high, in the surface
// colour with a faint border and shade in the accent colour; the icon in
// a tinted 26 x 26 box with a small chevron at the far end, then the label
// and the value (two lines each at most). A tap shows the ink, asks for
// the haptic cue and runs `tapped`. The tile's key is its objectName.
Item {
    id: tile

    property color accent: Theme.colors.primary
    property int icon: 0
    property string label
    property string value

    signal tapped()
    // The haptic request before `tapped`; a desktop has nothing to shake.
    signal feedbackRequested()

    readonly property var metrics: Responsive.metrics
    readonly property real inset: metrics.scale(12)
    // The icon's and the value's colour: the accent, lightened in the dark
    // theme when it is too dark to read on the dark surface (the referral
    // tile's navy).
    readonly property color ink: Theme.dark && 0.2126 * accent.r + 0.7152 * accent.g + 0.0722 * accent.b < 0.35
        ? Qt.lighter(accent, 2.2) : accent

    function tap() {
        feedbackRequested()
        tapped()
    }

    implicitWidth: 160
    implicitHeight: Math.max(metrics.scale(74), column.height + 2 * inset)
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: tap()
    Keys.onReturnPressed: tap()
    Keys.onEnterPressed: tap()
    Keys.onSpacePressed: tap()

    BoxShadow {
        anchors.centerIn: frame
        boxWidth: frame.width
        boxHeight: frame.height
        radius: frame.radius
        color: Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.08)
        offsetY: tile.metrics.scale(2)
        blurRadius: tile.metrics.scale(8)
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: tile.metrics.radius(14)
        color: Theme.colors.surface
        border.width: tile.activeFocus ? 2 : 1
        border.color: tile.activeFocus ? tile.accent : Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.18)

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: tile.accent
            opacity: touch.pressed ? 0.08 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.tap()
    }

    Column {
        id: column
        x: tile.inset
        y: tile.inset
        width: tile.width - 2 * tile.inset

        Item {
            width: parent.width
            height: iconBox.height

            Rectangle {
                id: iconBox
                anchors.left: parent.left
                width: tile.metrics.scale(26)
                height: width
                radius: tile.metrics.radius(10)
                color: Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.1)

                AppIcon {
                    anchors.centerIn: parent
                    codePoint: tile.icon
                    size: tile.metrics.iconSize(17) * 0.8
                    color: tile.ink
                }
            }

            AppIcon {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                codePoint: LayoutMirroring.enabled ? 0xF053 : 0xF054
                size: tile.metrics.iconSize(10)
                color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.35)
            }
        }

        Item { width: 1; height: tile.metrics.scale(8) }

        Text {
            objectName: "shortcut-tile-label"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: tile.label
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.78)
            font.pixelSize: tile.metrics.textSize(11, 1.15)
            font.weight: Font.Bold
        }

        Item { width: 1; height: tile.metrics.scale(2) }

        Text {
            objectName: "shortcut-tile-value"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: tile.value
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Qt.rgba(tile.ink.r, tile.ink.g, tile.ink.b, 0.9)
            font.pixelSize: tile.metrics.textSize(10, 1.1)
            font.weight: Font.DemiBold
        }
    }
}
