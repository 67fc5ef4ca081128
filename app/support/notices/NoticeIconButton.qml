import QtQuick
import QtQuick.Controls.Basic as Basic
import Quorval.Core
import Quorval.Ui

// A round icon button of the notices pages, with its tooltip as its
// accessible name.
Basic.AbstractButton {
    id: control

    property int codePoint: 0
    property bool regular: false
    // A small second glyph at the icon's upper end corner (the plus of "add
    // alert", which the icon font has no single glyph for); the main glyph
    // then moves to the lower start corner to make room.
    property int badgeCodePoint: 0
    property string tip
    property color ink: Theme.colors.onSurface

    readonly property var metrics: Responsive.metrics

    implicitWidth: metrics.scale(40)
    implicitHeight: metrics.scale(40)
    hoverEnabled: true

    Accessible.role: Accessible.Button
    Accessible.name: tip

    Basic.ToolTip.visible: hovered && tip !== ""
    Basic.ToolTip.text: tip
    Basic.ToolTip.delay: 500

    background: Rectangle {
        radius: width / 2
        color: control.ink
        opacity: control.down ? 0.14 : control.hovered ? 0.08 : 0
    }

    contentItem: Item {
        Item {
            anchors.centerIn: parent
            width: control.metrics.iconSize(20)
            height: width

            AppIcon {
                objectName: "notice-icon-glyph"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                codePoint: control.codePoint
                regular: control.regular
                size: control.badgeCodePoint > 0 ? parent.width * 0.85 : parent.width
                color: control.ink
            }
            AppIcon {
                objectName: "notice-icon-badge"
                visible: control.badgeCodePoint > 0
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.rightMargin: -parent.width * 0.1
                anchors.topMargin: -parent.width * 0.1
                codePoint: control.badgeCodePoint
                size: parent.width * 0.5
                color: control.ink
            }
        }
    }
}
