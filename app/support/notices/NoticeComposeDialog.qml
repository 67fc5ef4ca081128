import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Support

// The administrators' compose dialog. Send checks both fields and
// publishes while the dialog stays open; the screen closes it once the
// notice went out. Cancel, Escape and a tap beside it close it and send
// nothing, but not while a notice goes out: the form would go with the
// dialog, and with it the word whether the notice reached everyone.
ModalRoute {
    id: route
    objectName: "notice-compose-route"

    required property NoticeComposeFormState form

    dismissible: !form.publishing

    readonly property var messages: LocalizationScope.messages
    readonly property var metrics: Responsive.metrics
    readonly property color onSurface: Theme.colors.onSurface
    property bool entered: false

    function s(x) { return metrics.scale(x) }
    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    function text(name, fallback) { return messages ? messages[name] : fallback }
    // The fields' icons stand at the start of the line, right in a
    // right-to-left language.
    readonly property bool mirrored: LayoutMirroring.enabled
    readonly property real iconInset: s(40)

    exitDuration: 150
    Component.onCompleted: {
        entered = true
        titleField.forceActiveFocus()
    }

    Rectangle {
        anchors.fill: parent
        color: "#8A000000"
        opacity: route.entered && route.open ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: route.dismiss()
    }

    Rectangle {
        id: card
        objectName: "notice-compose-dialog"
        anchors.centerIn: parent
        width: Math.min(route.s(480) + 2 * route.s(24), route.width - route.s(32))
        height: Math.min(column.implicitHeight, route.height - route.s(32))
        radius: route.s(24)
        color: Theme.dark ? "#1A1A1A" : "#FFFFFF"
        opacity: route.entered && route.open ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }

        MouseArea { anchors.fill: parent }

        ColumnLayout {
            id: column
            anchors.fill: parent
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: route.s(24)
                Layout.bottomMargin: route.s(16)
                spacing: route.s(12)

                AppIcon {
                    codePoint: 0xF0A1
                    size: route.metrics.iconSize(22)
                    color: Theme.colors.primary
                }
                Text {
                    objectName: "notice-compose-heading"
                    Layout.fillWidth: true
                    text: route.text("newNotice", "New notice")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: route.metrics.fontSize(20)
                    font.weight: Font.Bold
                    color: route.onSurface
                }
            }

            Flickable {
                id: scroller
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: fields.implicitHeight
                clip: true
                contentWidth: width
                contentHeight: fields.implicitHeight
                boundsBehavior: Flickable.StopAtBounds

                ColumnLayout {
                    id: fields
                    x: route.s(24)
                    width: scroller.width - 2 * route.s(24)
                    spacing: route.s(4)

                    Text {
                        text: route.text("title", "Title")
                        textFormat: Text.PlainText
                        font.pixelSize: route.metrics.fontSize(13)
                        font.weight: Font.DemiBold
                        color: route.withAlpha(route.onSurface, 0.7)
                    }
                    AppTextField {
                        id: titleField
                        objectName: "notice-compose-title"
                        Layout.fillWidth: true
                        leftPadding: route.mirrored ? Theme.input.paddingHorizontal : route.iconInset
                        rightPadding: route.mirrored ? route.iconInset : Theme.input.paddingHorizontal
                        hasError: route.form.titleError
                        text: route.form.title
                        onTextChanged: {
                            route.form.title = text
                            if (text !== route.form.title)
                                text = route.form.title
                        }
                        Keys.onReturnPressed: contentField.forceActiveFocus()
                        Keys.onEnterPressed: contentField.forceActiveFocus()
                        KeyNavigation.tab: contentField

                        AppIcon {
                            anchors.left: parent.left
                            anchors.leftMargin: route.s(12)
                            anchors.verticalCenter: parent.verticalCenter
                            codePoint: 0xF1DC
                            size: route.metrics.iconSize(16)
                            color: route.withAlpha(route.onSurface, 0.6)
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            objectName: "notice-compose-title-error"
                            Layout.fillWidth: true
                            visible: route.form.titleError
                            text: route.text("noticeLengthRule",
                                             "Use 5–100 characters for the title and at least 10 for the message.")
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: route.metrics.fontSize(12)
                            color: Theme.colors.error
                        }
                        Item { Layout.fillWidth: !route.form.titleError }
                        Text {
                            objectName: "notice-compose-title-counter"
                            text: route.form.titleLength + "/" + route.form.titleMax
                            font.pixelSize: route.metrics.fontSize(12)
                            color: route.withAlpha(route.onSurface, 0.5)
                        }
                    }

                    Item { implicitHeight: route.s(8) }

                    Text {
                        text: route.text("composeMessageLabel", "Message")
                        textFormat: Text.PlainText
                        font.pixelSize: route.metrics.fontSize(13)
                        font.weight: Font.DemiBold
                        color: route.withAlpha(route.onSurface, 0.7)
                    }
                    Basic.ScrollView {
                        id: contentBox
                        Layout.fillWidth: true
                        readonly property real lineHeight: contentField.font.pixelSize * 1.3
                        Layout.preferredHeight: Math.max(4 * lineHeight,
                                                         Math.min(8 * lineHeight, contentField.contentHeight))
                                                + contentField.topPadding + contentField.bottomPadding

                        Basic.TextArea {
                            id: contentField
                            objectName: "notice-compose-content"
                            leftPadding: route.mirrored ? Theme.input.paddingHorizontal : route.iconInset
                            rightPadding: route.mirrored ? route.iconInset : Theme.input.paddingHorizontal
                            topPadding: Theme.input.paddingVertical
                            bottomPadding: Theme.input.paddingVertical
                            wrapMode: TextEdit.Wrap
                            font.pixelSize: 15
                            color: Theme.colors.onSurface
                            selectionColor: Theme.progress.trackColor
                            text: route.form.content
                            onTextChanged: {
                                route.form.content = text
                                if (text !== route.form.content)
                                    text = route.form.content
                            }
                            KeyNavigation.backtab: titleField
                            background: Rectangle {
                                radius: Theme.input.radius
                                color: Theme.input.filled ? Theme.input.fillColor : "transparent"
                                border.width: route.form.contentError ? Theme.input.errorBorderWidth
                                            : contentField.activeFocus ? Theme.input.focusedBorderWidth
                                                                       : Theme.input.borderWidth
                                border.color: route.form.contentError ? Theme.input.errorBorderColor
                                            : contentField.activeFocus ? Theme.input.focusedBorderColor
                                                                       : Theme.input.borderColor

                                AppIcon {
                                    x: route.mirrored ? parent.width - width - route.s(12) : route.s(12)
                                    y: contentField.topPadding + route.s(2)
                                    codePoint: 0xF036
                                    size: route.metrics.iconSize(16)
                                    color: route.withAlpha(route.onSurface, 0.6)
                                }
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            objectName: "notice-compose-content-error"
                            Layout.fillWidth: true
                            visible: route.form.contentError
                            text: route.text("noticeLengthRule",
                                             "Use 5–100 characters for the title and at least 10 for the message.")
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: route.metrics.fontSize(12)
                            color: Theme.colors.error
                        }
                        Item { Layout.fillWidth: !route.form.contentError }
                        Text {
                            objectName: "notice-compose-content-counter"
                            text: route.form.contentLength + "/" + route.form.contentMax
                            font.pixelSize: route.metrics.fontSize(12)
                            color: route.withAlpha(route.onSurface, 0.5)
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: route.s(20)
                spacing: route.s(8)

                Item { Layout.fillWidth: true }
                AppButton {
                    objectName: "notice-compose-cancel"
                    variant: "text"
                    enabled: !route.form.publishing
                    text: route.text("cancel", "Cancel")
                    onClicked: route.close()
                }
                AppButton {
                    id: send
                    objectName: "notice-compose-submit"
                    enabled: !route.form.publishing
                    // A narrow window shortens the label rather than the card.
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    leftPadding: buttonStyle.paddingHorizontal + (route.mirrored ? 0 : route.s(22))
                    rightPadding: buttonStyle.paddingHorizontal + (route.mirrored ? route.s(22) : 0)
                    text: route.text("sendToAllUsers", "Send to all users")
                    onClicked: route.form.submit()

                    Item {
                        x: route.mirrored ? send.width - width - send.buttonStyle.paddingHorizontal
                                          : send.buttonStyle.paddingHorizontal
                        anchors.verticalCenter: parent.verticalCenter
                        width: route.s(16)
                        height: route.s(16)

                        AppIcon {
                            anchors.centerIn: parent
                            visible: !route.form.publishing
                            codePoint: 0xF1D8
                            size: route.metrics.iconSize(14)
                            color: send.foreground
                        }
                        LoadingSpinner {
                            objectName: "notice-compose-busy"
                            anchors.centerIn: parent
                            visible: route.form.publishing
                            size: route.s(16)
                            strokeWidth: 2
                            color: send.foreground
                        }
                    }
                }
            }
        }
    }
}
