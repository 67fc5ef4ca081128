import QtQuick
import Quorval.Core
import Quorval.Ui
import Quorval.Connection

// The best latency of a test: a spinner while waiting, a red icon when no
// server answered, else the time in red above 2000 ms or green.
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
            size: 12
            strokeWidth: 2
            color: badge.tone
        }
        AppIcon {
            objectName: "latency-icon"
            visible: badge.kind !== "waiting"
            // No signal (a ban sign: the free face has no signal-off), else the
            // signal bars; the colour tells slow from good.
            codePoint: badge.kind === "unreachable" ? 0xF05E : 0xF012
            size: 12
            color: badge.tone
            anchors.verticalCenter: parent.verticalCenter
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
