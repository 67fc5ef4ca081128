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
        AppIcon {
            anchors.centerIn: parent
            codePoint: control.codePoint
            regular: control.regular
            size: control.metrics.iconSize(20)
            color: control.ink
        }
    }
}
