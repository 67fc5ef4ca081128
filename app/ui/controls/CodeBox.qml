import QtQuick
import QtQuick.Controls.Basic as Basic
import Quorval.Core

// One box of a VerificationCodeInput: a one-digit field whose every edit
// goes to the input's state, which answers what the box shows.
Basic.TextField {
    id: field

    // The VerificationCodeInput the box belongs to.
    required property var owner
    required property int index

    // The separator sits between the two groups of three.
    readonly property bool startsGroup: index % 3 === 0
    readonly property bool separated: index > 0 && startsGroup
    readonly property var metrics: owner.metrics
    readonly property real lead: separated ? metrics.scale(8) * 2 + metrics.scale(20)
                                           : startsGroup ? 0 : metrics.scale(2)

    objectName: "code-box-" + index
    width: metrics.scale(42) + lead
    height: metrics.scale(56)
    leftPadding: lead
    rightPadding: 0
    topPadding: 0
    bottomPadding: 0
    horizontalAlignment: TextInput.AlignHCenter
    verticalAlignment: TextInput.AlignVCenter
    inputMethodHints: Qt.ImhDigitsOnly
    font.pixelSize: metrics.textSize(24, 1.3)
    font.weight: Font.Bold
    color: Theme.colors.onSurface
    selectByMouse: false
    activeFocusOnTab: true

    onTextEdited: {
        const shown = owner.codeState.boxInput(index, text, cursorPosition)
        if (text !== shown) {
            text = shown
            cursorPosition = shown.length
        }
    }
    Keys.onReturnPressed: owner.codeState.submitInBox(index)
    Keys.onEnterPressed: owner.codeState.submitInBox(index)

    background: Item {
        Rectangle {
            objectName: "code-box-separator"
            visible: field.separated
            x: field.metrics.scale(8)
            width: field.metrics.scale(20)
            height: field.metrics.scale(3)
            radius: 1.5
            // A little above the middle.
            y: (parent.height - height) / 2 * 0.85
            color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.3)
        }
        Rectangle {
            x: field.lead
            width: parent.width - field.lead
            height: parent.height
            radius: field.metrics.radius(12)
            color: Qt.rgba(Theme.colors.surface.r, Theme.colors.surface.g, Theme.colors.surface.b, 0.8)
            border.width: field.owner.hasError || field.activeFocus ? 2 : 1
            border.color: field.owner.hasError ? Theme.colors.error
                        : field.activeFocus ? field.owner.focusColor
                        : Qt.rgba(Theme.colors.outline.r, Theme.colors.outline.g, Theme.colors.outline.b, 0.2)
        }
    }
}
