import QtQuick
import Quorval.Core
import Quorval.Ui
import Quorval.Connection

// The best latency of a test: a spinner while waiting, a red cellular-off
// icon when no server answered, else the signal and the time: one bar in
// red above 2000 ms, all bars in green.
Rectangle {
    id: badge
    objectName: "latency-badge"

    // A progress map {total, done, bestMs} or null.
    property var progress: null
    readonly property string kind: LatencyFormat.kind(progress)
    readonly property string text: LatencyFormat.text(progress)
    readonly property color tone: kind === "good" ? "#4CAF50" : kind === "waiting"
                                  ? Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g,
                                            Theme.colors.onSurface.b, 0.6) : "#F44336"

    implicitWidth: row.implicitWidth + 12
    implicitHeight: row.implicitHeight + 6
    radius: height / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.1)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        LoadingSpinner {
            objectName: "latency-spinner"
            visible: badge.kind === "waiting"
            size: Responsive.metrics.scale(12)
            strokeWidth: 2
            color: badge.tone
        }
        // The signal icon, drawn (the free icon face has neither a
        // cellular-off sign nor a single bar): four rising bars, the lit
        // ones in the badge's colour. Cellular-off when no server
        // answered (no bar lit, a slash over them), one bar when slow,
        // all four when good.
        Item {
            id: signal
            objectName: "latency-icon"
            visible: badge.kind !== "waiting"
            readonly property string glyph: badge.kind === "unreachable" ? "cellular-off"
                                            : badge.kind === "good" ? "full" : "one-bar"
            readonly property int lit: glyph === "full" ? 4 : glyph === "one-bar" ? 1 : 0
            width: 12
            height: 12
            anchors.verticalCenter: parent.verticalCenter

            Rectangle {
                x: 0; y: signal.height - height; width: 2; height: 3; radius: 0.5
                color: badge.tone
                opacity: signal.lit > 0 ? 1 : 0.3
            }
            Rectangle {
                x: 3; y: signal.height - height; width: 2; height: 6; radius: 0.5
                color: badge.tone
                opacity: signal.lit > 1 ? 1 : 0.3
            }
            Rectangle {
                x: 6; y: signal.height - height; width: 2; height: 9; radius: 0.5
                color: badge.tone
                opacity: signal.lit > 2 ? 1 : 0.3
            }
            Rectangle {
                x: 9; y: signal.height - height; width: 2; height: 12; radius: 0.5
                color: badge.tone
                opacity: signal.lit > 3 ? 1 : 0.3
            }
            Rectangle {
                visible: signal.glyph === "cellular-off"
                anchors.centerIn: parent
                width: 1.5
                height: Math.SQRT2 * signal.width
                rotation: -45
                radius: 0.75
                color: badge.tone
                antialiasing: true
            }
        }
        Text {
            objectName: "latency-text"
            visible: badge.text !== ""
            text: badge.text
            color: badge.tone
            font.pixelSize: 12
            font.weight: Font.Bold
            textFormat: Text.PlainText
        }
    }
}
