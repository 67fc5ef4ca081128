import QtQuick
import Quorval.Core
import Quorval.Connection

// The status card: the caption, the headline and the status line.
Column {
    id: card
    objectName: "dashboard-status-card"

    property DashboardScreenState dashboard
    property var messages

    visible: dashboard !== null && dashboard.hasTunnel
    spacing: 4

    Text {
        width: card.width
        text: card.messages ? card.messages.status : ""
        color: "#B3E5F0"
        font.pixelSize: 12
        textFormat: Text.PlainText
    }
    Text {
        objectName: "dashboard-status-headline"
        width: card.width
        text: card.dashboard ? card.dashboard.headline : ""
        color: "#FFFFFF"
        font.pixelSize: 24
        font.weight: Font.Bold
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }
    Text {
        objectName: "dashboard-status-line"
        width: card.width
        text: card.dashboard ? card.dashboard.statusLine : ""
        color: "#CFE8EF"
        font.pixelSize: 13
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }
}
