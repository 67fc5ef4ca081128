import QtQuick
import QtQuick.Controls.Basic as Basic

// A bare check box of the forms (its label sits beside it), with the focus
// ring while the keyboard is on it.
Basic.CheckBox {
    id: box

    // Between the box and the control's edge, clear of the label beside it.
    FocusRing {
        anchors.margins: box.padding - 4
        corner: 4
    }
}
