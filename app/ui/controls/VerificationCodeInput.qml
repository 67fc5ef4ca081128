import QtQuick
import Quorval.Core
import Quorval.Ui

// A row of one-digit boxes for a mailed code: three, a separator, three.
// Typing moves along the boxes, a whole code pasted into any box spreads
// over them from the first, and the code reads left to right in every
// language. The state (`codeState`) holds the boxes; its operations are
// the input's.
Item {
    id: input

    // Every screen passes 6; the layout is that of six boxes.
    property int length: 6
    // The focused box's border; unset gives the primary colour.
    property var activeColor: undefined
    property bool hasError: false
    readonly property alias codeState: codeModel

    // After every change of the boxes by the user.
    signal edited(string code)
    signal completed(string code)
    // Tap feedback on each change; a desktop has nothing to shake.
    signal feedbackRequested()

    readonly property var metrics: Responsive.metrics
    readonly property real inset: metrics.symmetricPadding(16).left
    readonly property color focusColor: activeColor !== undefined && activeColor !== null ? activeColor
                                                                                          : Theme.colors.primary

    function code() { return codeModel.code() }
    function clear() { codeModel.clear() }
    function focusFirstBox() { codeModel.focusFirstBox() }
    readonly property list<Item> boxes: [box0, box1, box2, box3, box4, box5]
    function box(index) { return index >= 0 && index < boxes.length ? boxes[index] : null }

    implicitWidth: row.implicitWidth + 2 * inset
    implicitHeight: row.implicitHeight * row.scale

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    VerificationCodeState {
        id: codeModel
        length: input.length
        onEdited: code => input.edited(code)
        onCompleted: code => input.completed(code)
        onFeedbackRequested: input.feedbackRequested()
        onFocusRequested: index => {
            const target = input.box(index)
            if (target)
                target.forceActiveFocus(Qt.OtherFocusReason)
        }
        onBoxesChanged: {
            for (let i = 0; i < input.boxes.length; ++i) {
                const field = input.box(i)
                if (field && field.text !== codeModel.boxes[i]) {
                    field.text = codeModel.boxes[i]
                    field.cursorPosition = field.text.length
                }
            }
        }
    }

    Row {
        id: row
        anchors.horizontalCenter: parent.horizontalCenter
        // Shrinks to the width there is, never grows.
        scale: Math.min(1, Math.max(0, input.width - 2 * input.inset) / Math.max(1, implicitWidth))
        transformOrigin: Item.Top
        layoutDirection: Qt.LeftToRight

        CodeBox { id: box0; owner: input; index: 0 }
        CodeBox { id: box1; owner: input; index: 1 }
        CodeBox { id: box2; owner: input; index: 2 }
        CodeBox { id: box3; owner: input; index: 3 }
        CodeBox { id: box4; owner: input; index: 4 }
        CodeBox { id: box5; owner: input; index: 5 }
    }
}
