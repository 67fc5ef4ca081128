import QtQuick
import QtQuick.Controls.Basic as Basic
import Quorval.Core

// A text field in the theme's input style: filled, rounded, outlined.
Basic.TextField {
    id: field
    property bool hasError: false

    leftPadding: Theme.input.paddingHorizontal
    rightPadding: Theme.input.paddingHorizontal
    topPadding: Theme.input.paddingVertical
    bottomPadding: Theme.input.paddingVertical
    font.pixelSize: 15
    color: Theme.colors.onSurface
    placeholderTextColor: Theme.colors.onSurfaceVariant
    selectionColor: Theme.progress.trackColor
    selectedTextColor: Theme.colors.onSurface

    background: Rectangle {
        implicitWidth: 240
        radius: Theme.input.radius
        color: Theme.input.filled ? Theme.input.fillColor : "transparent"
        border.width: field.hasError ? Theme.input.errorBorderWidth
                    : field.activeFocus ? Theme.input.focusedBorderWidth : Theme.input.borderWidth
        border.color: field.hasError ? Theme.input.errorBorderColor
                    : field.activeFocus ? Theme.input.focusedBorderColor : Theme.input.borderColor
    }
}
