import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Referral

// The referral poster: the app's name, the slogan, the code, the bonus
// days and a QR code of the link under the logo. Every length is a share
// of the width it is given; the white area is what gets captured.
Rectangle {
    id: poster
    objectName: "referral-poster"

    property string link
    property string code
    property real days: 1
    // The capture boundary, handed to the screen while shown.
    readonly property Item captureArea: capture
    signal saveRequested()

    readonly property color teal: "#3BBFB2"
    readonly property color darkTeal: "#13795B"
    readonly property color darkGrey: "#616161"
    readonly property color grey: "#757575"
    readonly property real w: width
    readonly property var messages: LocalizationScope.messages
    function text(name, fallback) { return messages ? messages[name] : fallback }
    function f(x) { return Responsive.metrics.fontSize(x) }

    implicitHeight: capture.height + 4
    radius: 16
    border.width: 2
    border.color: Qt.rgba(darkTeal.r, darkTeal.g, darkTeal.b, 0.2)
    gradient: Gradient {
        GradientStop { position: 0; color: "white" }
        GradientStop { position: 1; color: Qt.rgba(poster.teal.r, poster.teal.g, poster.teal.b, 0.03) }
    }

    Rectangle {
        id: capture
        objectName: "referral-poster-capture"
        x: 2
        y: 2
        width: poster.width - 4
        height: column.implicitHeight + 2 * 0.05 * poster.w
        radius: 14
        color: "white"

        Column {
            id: column
            x: 0.05 * poster.w
            y: 0.05 * poster.w
            width: capture.width - 2 * 0.05 * poster.w

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: poster.text("appName", "Quorval")
                textFormat: Text.PlainText
                font.pixelSize: poster.f(22)
                font.weight: Font.Black
                font.letterSpacing: 1.5
                color: poster.darkTeal
            }
            Item { width: 1; height: 0.005 * poster.w }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                // The slogan is the brand's and stays in English.
                text: "Move quietly. Stay protected."
                textFormat: Text.PlainText
                font.pixelSize: poster.f(10)
                font.weight: Font.DemiBold
                font.letterSpacing: 0.8
                color: poster.grey
            }
            Item { width: 1; height: 0.02 * poster.w }
            Rectangle {
                x: 0.05 * poster.w
                width: parent.width - 0.1 * poster.w
                height: 1
                color: Qt.rgba(poster.darkTeal.r, poster.darkTeal.g, poster.darkTeal.b, 0.2)
            }
            Item { width: 1; height: 0.02 * poster.w }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 0
                Text {
                    anchors.baseline: codeText.baseline
                    text: poster.text("referralCodeLabel", "Referral Code:") + " "
                    textFormat: Text.PlainText
                    font.pixelSize: poster.f(13)
                    font.weight: Font.DemiBold
                    color: poster.darkGrey
                }
                Text {
                    id: codeText
                    objectName: "referral-poster-code"
                    text: poster.code
                    textFormat: Text.PlainText
                    font.family: "monospace"
                    font.pixelSize: poster.f(15)
                    font.weight: Font.Black
                    font.letterSpacing: 1.5
                    color: poster.darkTeal
                }
            }
            Item { width: 1; height: 0.008 * poster.w }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                // Three runs of one line, each with its own size and colour:
                // styled text would drop the spans' styles. The parts are
                // the app's own texts, escaped.
                textFormat: Text.RichText
                readonly property string lead: poster.text("usingCodeForExtra", "Using Code for Extra")
                readonly property string daysText: poster.messages
                    ? poster.messages.posterBonusDays(Math.trunc(poster.days)) : String(Math.trunc(poster.days))
                readonly property string tail: poster.text("daysFree", "Days Free")
                function esc(t) { return t.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;") }
                text: "<span style=\"font-size:" + poster.f(11) + "px; color:" + poster.grey + "\">" + esc(lead)
                      + " </span><b><span style=\"font-size:" + poster.f(13) + "px; color:" + poster.darkTeal + "\">"
                      + esc(daysText) + "</span></b><span style=\"font-size:" + poster.f(11) + "px; color:"
                      + poster.grey + "\"> " + esc(tail) + "</span>"
            }
            Item { width: 1; height: 0.025 * poster.w }
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 0.55 * poster.w
                height: width

                QrCodeView {
                    objectName: "referral-poster-qr"
                    anchors.fill: parent
                    text: poster.link
                    level: QrCodeView.High
                    circles: true
                    quietZone: 0
                    foreground: poster.darkTeal
                    background: "white"
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 0.1 * poster.w + 2 * 0.015 * poster.w
                    height: width
                    radius: 8
                    color: "white"
                    border.width: 1
                    border.color: "#14000000"
                    RoundedImage {
                        anchors.centerIn: parent
                        width: 0.1 * poster.w
                        height: width
                        radius: 12
                        source: "assets/logo.png"
                    }
                }
            }
        }
    }

    // A long press saves; a plain tap does nothing.
    MouseArea {
        anchors.fill: parent
        pressAndHoldInterval: 600
        onPressAndHold: poster.saveRequested()
    }
}
