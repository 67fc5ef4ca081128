import QtQuick
import Quorval.Core
import Quorval.Ui

// A bordered tile that opens to show a body. It does not open by itself:
// the caller flips `isExpanded` in `tap`. Border, chevron and body
// animate over 200 ms, from wherever they are, so a quick second tap
// turns back smoothly.
Rectangle {
    id: tile
    objectName: "expandable-tile"

    property int icon: 0
    property bool iconRegular: false
    property string title
    property bool isExpanded: false
    property Component body: null
    // Shown instead of the chevron while expanded.
    property Component trailing: null
    property bool boxedIcon: false
    property string iconKey

    signal tap()

    readonly property var metrics: Responsive.metrics
    readonly property real inset: metrics.padding(16).left

    function faded(c, alpha) {
        return Qt.rgba(c.r, c.g, c.b, alpha)
    }

    implicitHeight: content.height + 2 * inset
    color: Theme.colors.surface
    radius: metrics.radius(14)
    border.width: 1
    border.color: isExpanded ? faded(Theme.colors.primary, 0.3) : faded(Theme.colors.outline, 0.1)
    clip: true

    Behavior on border.color { ColorAnimation { duration: 200 } }

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: Theme.colors.onSurface
        opacity: touch.pressed ? 0.06 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.tap()
    }

    Column {
        id: content
        x: tile.inset
        y: tile.inset
        width: tile.width - 2 * tile.inset

        Item {
            id: header
            width: parent.width
            height: Math.max(iconHolder.height, titleText.implicitHeight, end.height)

            Item {
                id: iconHolder
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: tile.boxedIcon ? box.width : bare.width
                height: tile.boxedIcon ? box.height : bare.height

                Rectangle {
                    id: box
                    objectName: tile.iconKey
                    visible: tile.boxedIcon
                    width: tile.metrics.scale(34)
                    height: width
                    radius: tile.metrics.radius(10)
                    color: tile.faded(Theme.colors.primary, 0.1)
                    border.width: 1
                    border.color: tile.faded(Theme.colors.secondary, 0.28)

                    AppIcon {
                        anchors.centerIn: parent
                        codePoint: tile.icon
                        regular: tile.iconRegular
                        size: tile.metrics.iconSize(16)
                        color: Theme.colors.primary
                    }
                }

                AppIcon {
                    id: bare
                    objectName: "expandable-tile-icon"
                    visible: !tile.boxedIcon
                    codePoint: tile.icon
                    regular: tile.iconRegular
                    size: tile.metrics.iconSize(15)
                    color: tile.isExpanded ? Theme.colors.primary : tile.faded(Theme.colors.onSurface, 0.6)
                }
            }

            Text {
                id: titleText
                objectName: "expandable-tile-title"
                anchors.left: iconHolder.right
                anchors.leftMargin: tile.metrics.scale(12)
                anchors.right: end.left
                anchors.verticalCenter: parent.verticalCenter
                text: tile.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.colors.onSurface
                font.pixelSize: 14
                font.weight: Font.Medium
            }

            Item {
                id: end
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                readonly property bool showsTrailing: tile.isExpanded && tile.trailing !== null
                width: showsTrailing ? trailingView.width : chevron.width
                height: showsTrailing ? trailingView.height : chevron.height

                Loader {
                    id: trailingView
                    objectName: "expandable-tile-trailing"
                    active: end.showsTrailing
                    sourceComponent: tile.trailing
                }

                AppIcon {
                    id: chevron
                    objectName: "expandable-tile-chevron"
                    visible: !end.showsTrailing
                    codePoint: 0xF078
                    size: tile.metrics.iconSize(15)
                    color: tile.faded(Theme.colors.onSurface, 0.5)
                    rotation: tile.isExpanded ? 180 : 0
                    Behavior on rotation { NumberAnimation { duration: 200 } }
                }
            }
        }

        // The body grows open and shrinks closed, clipped to its box.
        Item {
            id: bodyBox
            objectName: "expandable-tile-body"
            width: parent.width
            height: tile.isExpanded ? bodyView.height : 0
            clip: true
            visible: height > 0

            Behavior on height { NumberAnimation { duration: 200 } }

            Loader {
                id: bodyView
                width: parent.width
                active: tile.isExpanded || bodyBox.height > 0
                sourceComponent: tile.body
            }
        }
    }
}
