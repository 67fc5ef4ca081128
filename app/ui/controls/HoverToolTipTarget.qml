import QtQuick
import QtQuick.Controls.Basic as Basic

// What HoverToolTip loads: an item the size of the hovered one, carrying the
// style's shared tooltip.
Item {
    property string text
    property bool shown: false
    property int delay: 500

    Basic.ToolTip.visible: shown
    Basic.ToolTip.text: text
    Basic.ToolTip.delay: delay
}
