import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Account

// The signed-out visitor's card: the avatar, the guest name and the
// sign-in prompt; a tap opens the sign-in page. While the sign-in guide
// runs, a ring of coloured arcs turns around the avatar and the card
// glows with the guide's value.
Item {
    id: card
    objectName: "profile-sign-in-card"

    required property ProfileScreenState screenState
    readonly property var messages: LocalizationScope.messages
    readonly property var metrics: Responsive.metrics
    readonly property bool guideShown: screenState.showLoginGuide
    property real guideValue: 0

    implicitHeight: frame.implicitHeight
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Keys.onReturnPressed: screenState.openSignIn()
    Keys.onSpacePressed: screenState.openSignIn()

    // Forward and back without end while the guide runs; it stands where
    // it was when stopped.
    SequentialAnimation {
        objectName: "profile-guide-clock"
        running: card.screenState.guideRunning && card.visible
        loops: Animation.Infinite
        NumberAnimation {
            target: card; property: "guideValue"; to: 1; duration: 1200
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
        NumberAnimation {
            target: card; property: "guideValue"; to: 0; duration: 1200
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
    }

    BoxShadow {
        objectName: "profile-guide-glow"
        visible: card.guideShown
        anchors.centerIn: frame
        boxWidth: frame.width
        boxHeight: frame.height
        radius: 16
        color: Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.3 * card.guideValue)
        blurRadius: 20
        spreadRadius: 1
    }

    Rectangle {
        id: frame
        anchors.left: parent.left
        anchors.right: parent.right
        implicitHeight: row.height + 2 * card.metrics.scale(16)
        height: implicitHeight
        radius: 12
        color: Theme.colors.surface
        border.width: card.activeFocus ? 2 : 1
        border.color: card.activeFocus ? Theme.colors.primary
            : Qt.rgba(Theme.colors.outline.r, Theme.colors.outline.g, Theme.colors.outline.b, 0.2)

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: card.screenState.openSignIn()
        }

        Row {
            id: row
            x: card.metrics.scale(16)
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 2 * x
            spacing: 12

            Item {
                width: 56
                height: 56
                anchors.verticalCenter: parent.verticalCenter

                Canvas {
                    id: ring
                    objectName: "profile-login-guide-ring"
                    anchors.fill: parent
                    visible: card.guideShown
                    readonly property real value: card.guideValue
                    onValueChanged: if (visible) requestPaint()
                    onVisibleChanged: if (visible) requestPaint()
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        const palette = ["#07527A", "#149B74", "#00AFC8", "#45DAE9", "#79D7CC", "#A7E8DE"]
                        const r = width / 2 - 4
                        ctx.lineWidth = 2.5
                        ctx.lineCap = "round"
                        for (let j = 0; j < 16; ++j) {
                            const c = Qt.color(palette[j % 6])
                            const phase = (j / 16 + value) % 1.0
                            ctx.strokeStyle = Qt.rgba(c.r, c.g, c.b, 0.7 + 0.3 * phase)
                            const start = j * 0.39 + value * 2 * 3.14159
                            ctx.beginPath()
                            ctx.arc(width / 2, height / 2, r, start, start + 0.15, false)
                            ctx.stroke()
                        }
                    }
                }

                Rectangle {
                    anchors.centerIn: parent
                    width: 48
                    height: 48
                    radius: 24
                    color: Theme.colors.primaryContainer
                    AppIcon {
                        anchors.centerIn: parent
                        codePoint: 0xF007
                        size: 24 * 0.8
                        color: Theme.colors.onPrimaryContainer
                    }
                }
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: row.width - 56 - chevron.width - 2 * row.spacing
                spacing: 2
                Text {
                    objectName: "profile-sign-in-name"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: card.messages ? card.messages.guest : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.colors.onSurface
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: card.messages ? card.messages.authenticationRequiredForFullAccess : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.6)
                    font.pixelSize: 13
                }
            }

            AppIcon {
                id: chevron
                anchors.verticalCenter: parent.verticalCenter
                codePoint: LayoutMirroring.enabled ? 0xF053 : 0xF054
                size: 12
                color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.4)
            }
        }
    }

    Rectangle {
        objectName: "profile-guide-outline"
        visible: card.guideShown
        anchors.fill: frame
        radius: 16
        color: "transparent"
        border.width: 2
        border.color: Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b,
            0.5 * card.guideValue)
    }
}
