import QtQuick
import Quorval

// Wraps a scrolling list: pulled down at its top, a strip opens above the
// list and pushes it down, with the logo growing, brightening and turning
// as it opens. Released past the trigger, the strip holds, the logo spins
// and `refresh` runs; when it ends (a returned promise settles), the strip
// closes. The list keeps its own drag: the pointers are only watched.
Item {
    id: pull
    objectName: "pull-to-refresh"

    default property alias content: contentHost.data
    // The reload: a function; a returned promise keeps the strip open until
    // it settles.
    property var refresh
    property string logoAsset: "assets/logo.png"
    readonly property alias pullState: pullState

    readonly property var metrics: Responsive.metrics

    clip: true

    PullToRefreshState {
        id: pullState
        refresh: pull.refresh
        dark: Theme.dark
        primary: Theme.colors.primary
        secondary: Theme.colors.secondary
        tertiary: Theme.colors.tertiary
        logoBox: pull.metrics.scale(56)
    }

    PullPointerTracker {
        id: tracker
        anchors.fill: parent
        target: pullState

        Rectangle {
            id: strip
            objectName: "pull-to-refresh-strip"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: pullState.dragOffset
            clip: true
            gradient: Gradient {
                GradientStop { position: 0.0; color: pullState.dark ? "#0D0D0D" : "#F5F7FA" }
                GradientStop { position: 1.0; color: pullState.dark ? "#1A1A1A" : "#FFFFFF" }
            }

            Column {
                id: indicator
                objectName: "pull-to-refresh-indicator"
                anchors.centerIn: parent
                visible: pullState.indicatorVisible
                spacing: 8

                Item {
                    id: logoBox
                    objectName: "pull-to-refresh-logo"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: pullState.showsLogo
                    width: pullState.logoBox
                    height: pullState.logoBox
                    opacity: pullState.logoOpacity

                    Repeater {
                        model: pullState.shadows

                        BoxShadow {
                            required property var modelData
                            anchors.centerIn: parent
                            visible: modelData.shown
                            boxWidth: logoBox.width
                            boxHeight: logoBox.height
                            radius: logoBox.width / 2
                            color: modelData.color
                            offsetX: modelData.offsetX
                            offsetY: modelData.offsetY
                            blurRadius: modelData.blurRadius
                            spreadRadius: modelData.spreadRadius
                        }
                    }

                    RoundedImage {
                        objectName: "pull-to-refresh-logo-image"
                        anchors.centerIn: parent
                        width: pull.metrics.scale(44)
                        height: width
                        radius: width / 2
                        source: pull.logoAsset
                        scale: pullState.logoScale
                        rotation: pullState.logoRotationDegrees
                    }
                }

                Text {
                    objectName: "pull-to-refresh-label"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: pullState.showsLabel
                    text: pullState.label
                    textFormat: Text.PlainText
                    color: pullState.labelColor
                    opacity: pullState.labelOpacity
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
            }
        }

        Item {
            id: contentHost
            objectName: "pull-to-refresh-content"
            y: pullState.dragOffset
            width: tracker.width
            height: tracker.height

            onChildrenChanged: {
                for (let i = 0; i < children.length; ++i)
                    children[i].anchors.fill = contentHost
                tracker.watchScrollables()
            }
        }
    }
}
