import QtQuick
import QtQuick.Controls.Basic as Basic
import Quorval.Core

// A button in one of the theme's four button styles: "filled" (the
// default), "elevated", "outlined" or "text".
Basic.Button {
    id: control
    property string variant: "filled"

    readonly property var buttonStyle: variant === "outlined" ? Theme.outlinedButton
                                     : variant === "text" ? Theme.textButton
                                     : variant === "elevated" ? Theme.elevatedButton
                                     : Theme.filledButton
    readonly property color foreground: enabled ? buttonStyle.foreground
                                                : Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g,
                                                          Theme.colors.onSurface.b, 0.38)

    leftPadding: buttonStyle.paddingHorizontal
    rightPadding: buttonStyle.paddingHorizontal
    topPadding: buttonStyle.paddingVertical
    bottomPadding: buttonStyle.paddingVertical
    implicitWidth: Math.max(buttonStyle.minimumWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(buttonStyle.minimumHeight, implicitContentHeight + topPadding + bottomPadding)
    font.pixelSize: 15
    font.weight: buttonStyle.fontWeight
    // Space presses a button of its own; Return and Enter too, as on the
    // forms' other buttons.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.foreground
        textFormat: Text.PlainText
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        radius: control.buttonStyle.radius
        color: !control.enabled && (control.variant === "filled" || control.variant === "elevated")
               ? Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.12)
               : control.buttonStyle.background
        border.width: control.buttonStyle.borderWidth
        // A disabled outline fades like the label, or it still reads as live.
        border.color: control.enabled ? control.buttonStyle.borderColor
                                      : Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g,
                                                Theme.colors.onSurface.b, 0.12)

        // The pressed and hovered state as a veil of the label's colour.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.foreground
            opacity: control.down ? 0.12 : control.hovered ? 0.08 : 0
        }

        // A text button has room inside its own edge; the others ring it
        // outside, clear of their fill.
        FocusRing {
            target: control
            anchors.margins: control.variant === "text" ? 0 : -4
            corner: control.buttonStyle.radius
        }
    }
}
