import QtQuick
import Quorval.Core
import Quorval.Ui

// One row of the profile's lists: a card with the icon in a 34 x 34 box
// tinted with the primary colour, the title (one line, cut with an
// ellipsis) and, at the end, the trailing view or a faint chevron. A tap
// shows the ink on the whole card, asks for the haptic cue, then runs
// `tapped`. The row's key is its objectName.
Item {
    id: item

    property int icon: 0
    property bool iconRegular: false
    property string title
    property Component trailing: null
    // Defaults: the theme's primary colour and text colour.
    property var iconColor: undefined
    property var titleColor: undefined

    signal tapped()
    // The haptic request before `tapped`; a desktop has nothing to shake.
    signal feedbackRequested()

    readonly property var metrics: Responsive.metrics
    readonly property color iconInk: iconColor !== undefined && iconColor !== null ? iconColor : Theme.colors.primary
    readonly property color titleInk: titleColor !== undefined && titleColor !== null ? titleColor
        : Theme.colors.onSurface

    function tap() {
        feedbackRequested()
        tapped()
    }

    implicitWidth: 320
    implicitHeight: row.height + 2 * metrics.scale(14)
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: tap()
    Keys.onReturnPressed: tap()
    Keys.onEnterPressed: tap()
    Keys.onSpacePressed: tap()

    BoxShadow {
        anchors.centerIn: frame
        boxWidth: frame.width
        boxHeight: frame.height
        radius: frame.radius
        color: Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.06)
        offsetY: item.metrics.scale(2)
        blurRadius: item.metrics.scale(10)
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: item.metrics.radius(12)
        color: Theme.colors.surface
        border.width: item.activeFocus ? 2 : 1
        border.color: item.activeFocus ? Theme.colors.primary
            : Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.12)

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.colors.primary
            opacity: touch.pressed ? 0.08 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: item.tap()
    }

    Row {
        id: row
        objectName: "profile-menu-item-row"
        x: item.metrics.scale(14)
        anchors.verticalCenter: parent.verticalCenter
        width: item.width - 2 * x
        spacing: item.metrics.scale(12)

        Rectangle {
            id: iconBox
            width: item.metrics.scale(34)
            height: width
            radius: item.metrics.radius(10)
            color: Qt.rgba(item.iconInk.r, item.iconInk.g, item.iconInk.b, 0.1)

            AppIcon {
                anchors.centerIn: parent
                codePoint: item.icon
                regular: item.iconRegular
                size: item.metrics.iconSize(16)
                color: item.iconInk
            }
        }

        Text {
            objectName: "profile-menu-item-title"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, row.width - iconBox.width - trailingHolder.width - 2 * row.spacing)
            horizontalAlignment: Text.AlignLeft
            text: item.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: item.titleInk
            font.pixelSize: item.metrics.fontSize(15)
            font.weight: Font.Medium
        }

        Item {
            id: trailingHolder
            anchors.verticalCenter: parent.verticalCenter
            width: item.trailing ? custom.width : chevron.width
            height: item.trailing ? custom.height : chevron.height

            Loader {
                id: custom
                objectName: "profile-menu-item-trailing"
                active: item.trailing !== null
                sourceComponent: item.trailing
            }

            AppIcon {
                id: chevron
                visible: item.trailing === null
                codePoint: LayoutMirroring.enabled ? 0xF053 : 0xF054
                size: item.metrics.iconSize(12)
                color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.35)
            }
        }
    }
}
