import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui

// A form field of the sign-in and registration screens: the themed field
// with its icon at the start, an optional eye toggle for a password, and
// the field's message under it.
Column {
    id: box

    property string label: ""
    property int icon: 0
    property string errorText: ""
    property string hint: ""
    // A password field: masked while `hidden`, with the eye toggle.
    property bool secret: false
    property bool hidden: true
    property alias text: input.text
    property alias inputMethodHints: input.inputMethodHints
    readonly property alias field: input
    property string fieldName: ""

    // Enter in the field.
    signal submitted()
    signal toggleHidden()

    readonly property var metrics: Responsive.metrics
    // The language's direction places the icon and the eye; set here, not
    // by mirrored anchors, so the paddings follow the same rule.
    readonly property bool rightToLeft: Qt.locale(LocalizationScope.locale).textDirection === Qt.RightToLeft
    spacing: 4

    AppTextField {
        id: input
        objectName: box.fieldName
        width: box.width
        placeholderText: box.label
        hasError: box.errorText.length > 0
        echoMode: box.secret && box.hidden ? TextInput.Password : TextInput.Normal
        // The icon sits at the start and the eye at the end, in either
        // writing direction.
        readonly property real startPadding: box.metrics.scale(44)
        readonly property real endPadding: box.secret ? box.metrics.scale(44) : box.metrics.scale(16)
        leftPadding: box.rightToLeft ? endPadding : startPadding
        rightPadding: box.rightToLeft ? startPadding : endPadding
        Accessible.name: box.label
        onAccepted: box.submitted()

        AppIcon {
            LayoutMirroring.enabled: false
            x: box.rightToLeft ? parent.width - width - box.metrics.scale(16) : box.metrics.scale(16)
            anchors.verticalCenter: parent.verticalCenter
            codePoint: box.icon
            size: box.metrics.iconSize(16)
            color: Theme.colors.onSurfaceVariant
        }

        Item {
            objectName: box.fieldName + "-eye"
            visible: box.secret
            LayoutMirroring.enabled: false
            x: box.rightToLeft ? 0 : parent.width - width
            anchors.verticalCenter: parent.verticalCenter
            width: box.metrics.scale(44)
            height: parent.height
            activeFocusOnTab: box.secret
            Accessible.role: Accessible.Button
            Accessible.onPressAction: box.toggleHidden()
            Keys.onSpacePressed: box.toggleHidden()
            Keys.onReturnPressed: box.toggleHidden()
            Keys.onEnterPressed: box.toggleHidden()

            AppIcon {
                anchors.centerIn: parent
                codePoint: box.hidden ? 0xF06E : 0xF070
                size: box.metrics.iconSize(16)
                color: parent.activeFocus ? Theme.colors.primary : Theme.colors.onSurfaceVariant
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: box.toggleHidden()
            }
            // Inside the field's own edge, which it would hide otherwise.
            FocusRing {
                anchors.margins: box.metrics.scale(6)
                corner: 6
            }
        }
    }

    Text {
        objectName: box.fieldName + "-error"
        visible: box.errorText.length > 0
        width: box.width
        text: box.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.error
        font.pixelSize: box.metrics.fontSize(12)
        leftPadding: box.metrics.scale(12)
    }

    Text {
        visible: box.hint.length > 0 && box.errorText.length === 0
        width: box.width
        text: box.hint
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.onSurfaceVariant
        font.pixelSize: box.metrics.fontSize(12)
        leftPadding: box.metrics.scale(12)
    }
}
