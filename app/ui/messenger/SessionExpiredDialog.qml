import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Quorval.Core
import Quorval.L10n
import Quorval.Ui

// The dialog that tells the user the session has ended and offers to sign
// in again. Its buttons go through the dialog's state, which closes it and
// runs the root's action; Escape, back and the barrier close it without a
// result.
ModalRoute {
    id: route
    objectName: "session-expired-dialog"

    required property SessionExpiredDialogState dialog
    readonly property AppLocalizations messages: LocalizationScope.messages
    readonly property color onSurfaceVariant: Theme.colors.onSurfaceVariant.a > 0 ? Theme.colors.onSurfaceVariant
                                                                                  : Theme.colors.onSurface
    property bool entered: false

    readonly property responsiveMetrics metrics: Responsive.metrics
    function fontSize(x) { return metrics.fontSize(x) }
    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    exitDuration: 150
    Component.onCompleted: entered = true

    Rectangle {
        objectName: "session-expired-barrier"
        anchors.fill: parent
        color: "#DD000000"
        opacity: route.entered && route.open ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: route.dismiss()
    }

    Item {
        id: frame
        // The dialog's insets from the window's edges.
        anchors.fill: parent
        anchors.leftMargin: 40
        anchors.rightMargin: 40
        anchors.topMargin: 24
        anchors.bottomMargin: 24
        opacity: route.entered && route.open ? 1 : 0
        scale: route.entered && route.open ? 1 : 0.92
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }

        ShadowBox {
            anchors.fill: card
            radius: card.radius
            strength: 0.3
            blur: 20
            offsetY: 10
        }

        Rectangle {
            id: card
            objectName: "session-expired-card"
            width: Math.min(340, frame.width)
            height: column.implicitHeight
            anchors.centerIn: parent
            radius: 24
            color: Theme.dark ? "#1A1A1A" : "#FFFFFF"

            // Taps on the card stay on the card.
            MouseArea { anchors.fill: parent }

            ColumnLayout {
                id: column
                width: parent.width
                spacing: 0

                // Header on a soft wash of the error colour.
                Item {
                    Layout.fillWidth: true
                    implicitHeight: header.implicitHeight + 32 + 24

                    // Rounded like the card at the top, square below.
                    Shape {
                        id: wash
                        anchors.fill: parent
                        layer.enabled: true
                        layer.samples: 4
                        ShapePath {
                            strokeWidth: -1
                            fillGradient: LinearGradient {
                                x1: 0; y1: 0
                                x2: card.width; y2: wash.height
                                GradientStop { position: 0; color: route.withAlpha(Theme.colors.error, 0.15) }
                                GradientStop { position: 1; color: route.withAlpha(Theme.colors.error, 0.05) }
                            }
                            startX: 0; startY: card.radius
                            PathArc { x: card.radius; y: 0; radiusX: card.radius; radiusY: card.radius }
                            PathLine { x: card.width - card.radius; y: 0 }
                            PathArc { x: card.width; y: card.radius; radiusX: card.radius; radiusY: card.radius }
                            PathLine { x: card.width; y: wash.height }
                            PathLine { x: 0; y: wash.height }
                            PathLine { x: 0; y: card.radius }
                        }
                    }

                    ColumnLayout {
                        id: header
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.topMargin: 32
                        spacing: 16

                        Rectangle {
                            Layout.alignment: Qt.AlignHCenter
                            implicitWidth: 72
                            implicitHeight: 72
                            radius: 36
                            color: route.withAlpha(Theme.colors.error, 0.15)

                            // A lock with a clock: the session ran out.
                            AppIcon {
                                anchors.centerIn: parent
                                anchors.horizontalCenterOffset: -3
                                anchors.verticalCenterOffset: -2
                                codePoint: 0xF023
                                size: 36
                                color: Theme.colors.error
                            }
                            Rectangle {
                                x: 40
                                y: 38
                                width: 22
                                height: 22
                                radius: 11
                                color: card.color
                                AppIcon {
                                    anchors.centerIn: parent
                                    codePoint: 0xF017
                                    size: 16
                                    color: Theme.colors.error
                                }
                            }
                        }

                        Text {
                            objectName: "session-expired-title"
                            Layout.fillWidth: true
                            Layout.leftMargin: 24
                            Layout.rightMargin: 24
                            text: route.messages ? route.messages.sessionExpired : ""
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            font.pixelSize: route.fontSize(22)
                            font.weight: Font.Bold
                            color: Theme.colors.onSurface
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Layout.topMargin: 20
                    Layout.bottomMargin: 20
                    spacing: 8

                    Text {
                        objectName: "session-expired-message"
                        Layout.fillWidth: true
                        text: route.messages ? route.messages.sessionExpiredMessage : ""
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        // One and a half times the font size per line.
                        lineHeightMode: Text.FixedHeight
                        lineHeight: font.pixelSize * 1.5
                        font.pixelSize: route.fontSize(14)
                        color: route.onSurfaceVariant
                    }

                    Rectangle {
                        objectName: "session-expired-note"
                        Layout.fillWidth: true
                        implicitHeight: note.implicitHeight + 2 * 8
                        radius: 8
                        color: route.withAlpha(Theme.colors.surfaceContainerHighest.a > 0
                                               ? Theme.colors.surfaceContainerHighest : Theme.colors.surface, 0.5)

                        RowLayout {
                            id: note
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.leftMargin: 12
                            anchors.rightMargin: 12
                            spacing: 8

                            AppIcon {
                                Layout.alignment: Qt.AlignTop
                                codePoint: 0xF05A
                                size: 16
                                color: route.onSurfaceVariant
                            }
                            Text {
                                Layout.fillWidth: true
                                text: route.messages ? route.messages.sessionsExpireAfterInactivity : ""
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: 12
                                color: route.onSurfaceVariant
                            }
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Layout.bottomMargin: 24
                    spacing: 0

                    SessionDialogButton {
                        objectName: "session-expired-sign-in"
                        Layout.fillWidth: true
                        implicitHeight: 52
                        radius: 16
                        filled: true
                        iconCodePoint: 0xF2F6
                        label: route.messages ? route.messages.loginAgain : ""
                        labelSize: 16
                        labelWeight: Font.DemiBold
                        ink: Theme.colors.onPrimary
                        onClicked: route.dialog.signIn()
                    }

                    SessionDialogButton {
                        objectName: "session-expired-secondary"
                        visible: route.dialog.showSecondary
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        implicitHeight: 48
                        radius: 12
                        label: route.messages ? route.messages.logout : ""
                        labelSize: 15
                        labelWeight: Font.Medium
                        ink: route.onSurfaceVariant
                        onClicked: route.dialog.secondary()
                    }

                    SessionDialogButton {
                        objectName: "session-expired-skip"
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        implicitHeight: 40
                        radius: 12
                        label: "Skip"
                        labelSize: 14
                        labelWeight: Font.Normal
                        ink: route.withAlpha(route.onSurfaceVariant, 0.7)
                        onClicked: route.dialog.skip()
                    }
                }
            }
        }
    }
}
