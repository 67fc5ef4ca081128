import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Account

// The rating dialog: a panel rising from the bottom with the title, the
// close button and five stars; the current rating loads first, a tap on a
// star submits it at once. While a submit runs, a bar runs under the stars
// and neither the stars nor the close button take taps. A tap beside the
// panel or Escape closes it.
ModalRoute {
    id: route
    objectName: "rating-dialog-route"

    readonly property var messages: LocalizationScope.messages
    readonly property var metrics: Responsive.metrics
    property bool entered: false

    exitDuration: 200
    Component.onCompleted: {
        entered = true
        ratingState.loadCurrentRating()
        firstStar.forceActiveFocus()
    }
    Component.onDestruction: ratingState.dispose()

    RatingDialogState {
        id: ratingState
        view: panel
        onCloseRequested: route.close()
    }

    Rectangle {
        anchors.fill: parent
        color: "#8A000000"
        opacity: route.entered && route.open ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: route.dismiss()
    }

    Rectangle {
        id: panel
        objectName: "rating-dialog"
        width: Math.min(route.width, 560)
        height: column.height + 24 + 16
        anchors.horizontalCenter: parent.horizontalCenter
        y: route.entered && route.open ? route.height - height : route.height
        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
        radius: 24
        color: Theme.colors.surface

        // Only the top corners are rounded.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }

        MouseArea { anchors.fill: parent }

        Column {
            id: column
            x: 24
            y: 12
            width: parent.width - 48
            spacing: 16

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 40
                height: 4
                radius: 2
                color: Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.3)
            }

            Row {
                width: parent.width
                spacing: 12
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    codePoint: 0xF625
                    size: route.metrics.iconSize(22)
                    color: Theme.colors.primary
                }
                Text {
                    objectName: "rating-dialog-title"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - closeButton.width - route.metrics.iconSize(22) - 2 * parent.spacing
                    horizontalAlignment: Text.AlignLeft
                    text: route.messages ? route.messages.rateTheSpeed : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.colors.onSurface
                    font.pixelSize: route.metrics.fontSize(22)
                    font.weight: Font.DemiBold
                }
                Rectangle {
                    id: closeButton
                    objectName: "rating-dialog-close"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    radius: 20
                    enabled: !ratingState.submitting
                    opacity: enabled ? 1 : 0.4
                    color: closeTouch.pressed || activeFocus ? Qt.rgba(Theme.colors.onSurface.r,
                        Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.1) : "transparent"
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Keys.onReturnPressed: if (enabled) route.close()
                    Keys.onSpacePressed: if (enabled) route.close()
                    AppIcon { anchors.centerIn: parent; codePoint: 0xF00D; size: 18; color: Theme.colors.onSurface }
                    MouseArea {
                        id: closeTouch
                        anchors.fill: parent
                        enabled: parent.enabled
                        onClicked: route.close()
                    }
                }
            }

            Item {
                width: parent.width
                height: 56

                LoadingSpinner {
                    objectName: "rating-dialog-loading"
                    anchors.centerIn: parent
                    visible: ratingState.loading
                    form: "medium"
                }

                Row {
                    objectName: "rating-dialog-stars"
                    anchors.centerIn: parent
                    visible: !ratingState.loading
                    spacing: 8

                    Repeater {
                        model: 5
                        Rectangle {
                            required property int index
                            id: starButton
                            objectName: "rating-star-" + (index + 1)
                            readonly property bool filled: ratingState.stars >= index + 1
                            width: 52
                            height: 52
                            radius: 26
                            enabled: !ratingState.submitting
                            color: activeFocus ? Qt.rgba(1, 0.76, 0.03, 0.15) : "transparent"
                            activeFocusOnTab: true
                            Accessible.role: Accessible.Button
                            Keys.onReturnPressed: ratingState.submit(index + 1)
                            Keys.onSpacePressed: ratingState.submit(index + 1)
                            Component.onCompleted: if (index === 0) firstStar.target = starButton
                            AppIcon {
                                anchors.centerIn: parent
                                codePoint: 0xF005
                                regular: !starButton.filled
                                size: route.metrics.iconSize(40) * 0.8
                                color: starButton.filled ? "#FFC107" : Qt.rgba(Theme.colors.onSurface.r,
                                    Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.4)
                            }
                            MouseArea {
                                anchors.fill: parent
                                enabled: parent.enabled
                                cursorShape: Qt.PointingHandCursor
                                onClicked: ratingState.submit(starButton.index + 1)
                            }
                        }
                    }
                }
            }

            AppProgressBar {
                objectName: "rating-dialog-progress"
                visible: ratingState.submitting
                width: parent.width
            }
        }
    }

    QtObject {
        id: firstStar
        property Item target: null
        function forceActiveFocus() { if (target) target.forceActiveFocus() }
    }
}
