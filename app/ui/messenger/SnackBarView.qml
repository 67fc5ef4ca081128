import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui

// The floating snack bar of a messenger host: one row of icon, message and
// the optional action, above the bottom edge. A new message takes the
// place of the one on show at once.
Item {
    id: view
    objectName: "snack-bar"

    required property MessengerHost host
    // What is drawn: kept while the bar fades out after its message went.
    property snackBar bar
    readonly property bool shown: host.snackBarShown

    readonly property responsiveMetrics metrics: Responsive.metrics
    readonly property edgeInsets margin: metrics.symmetricPadding(16, 8)
    readonly property edgeInsets actionPadding: metrics.symmetricPadding(12, 8)
    function s(x) { return metrics.scale(x) }

    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.leftMargin: margin.left
    anchors.rightMargin: margin.right
    anchors.bottomMargin: margin.bottom
    height: card.height
    visible: opacity > 0
    opacity: 0
    enabled: shown

    Connections {
        target: view.host
        function onSnackBarChanged() {
            if (!view.host.snackBarShown) {
                view.state = ""
                return
            }
            view.bar = view.host.snackBar
            view.state = ""
            view.state = "shown"
        }
    }

    states: State {
        name: "shown"
        PropertyChanges { view.opacity: 1 }
        PropertyChanges { slide.y: 0 }
    }
    transitions: [
        Transition {
            to: "shown"
            NumberAnimation { properties: "opacity,y"; duration: 250; easing.type: Easing.OutCubic }
        },
        Transition {
            to: ""
            NumberAnimation { properties: "opacity,y"; duration: 200; easing.type: Easing.InCubic }
        }
    ]

    Item {
        id: slide
        width: parent.width
        height: card.height
        y: view.s(12)

        ShadowBox {
            anchors.fill: card
            radius: card.radius
            strength: 0.22
            blur: 10
            offsetY: 3
        }

        Rectangle {
            id: card
            width: parent.width
            height: row.implicitHeight + 2 * view.s(14)
            radius: view.s(12)
            color: view.bar.background
            clip: true

            RowLayout {
                id: row
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: view.s(16)
                anchors.rightMargin: view.bar.hasAction ? view.s(8) : view.s(16)
                spacing: 0

                AppIcon {
                    objectName: "snack-bar-icon"
                    Layout.alignment: Qt.AlignVCenter
                    codePoint: view.bar.icon.codePoint
                    regular: view.bar.icon.regular
                    size: view.metrics.iconSize(20)
                    color: view.bar.foreground
                }

                Text {
                    objectName: "snack-bar-message"
                    Layout.fillWidth: true
                    Layout.leftMargin: view.s(12)
                    Layout.alignment: Qt.AlignVCenter
                    text: view.bar.message
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: view.metrics.bodyFontSize()
                    font.weight: Font.Medium
                    color: view.bar.foreground
                }

                Item {
                    id: action
                    objectName: "snack-bar-action"
                    visible: view.bar.hasAction
                    Layout.leftMargin: view.s(8)
                    Layout.alignment: Qt.AlignVCenter
                    implicitWidth: actionLabel.implicitWidth + view.actionPadding.left + view.actionPadding.right
                    implicitHeight: actionLabel.implicitHeight + view.actionPadding.top + view.actionPadding.bottom

                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: view.bar.foreground
                        opacity: actionArea.pressed ? 0.16 : actionArea.containsMouse ? 0.1 : 0
                    }

                    Text {
                        id: actionLabel
                        anchors.centerIn: parent
                        text: view.bar.actionLabel
                        textFormat: Text.PlainText
                        font.pixelSize: view.metrics.captionFontSize()
                        font.weight: Font.DemiBold
                        color: Qt.rgba(view.bar.foreground.r, view.bar.foreground.g, view.bar.foreground.b, 0.9)
                    }

                    MouseArea {
                        id: actionArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: view.host.runSnackBarAction()
                    }
                }
            }
        }
    }
}
