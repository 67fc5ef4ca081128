import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Connection

// The monthly usage while the provider warns: used and cap, in the error
// colour when over the quota; the info button explains the limit.
RowLayout {
    id: line
    objectName: "dashboard-usage-line"

    property DashboardScreenState dashboard
    property var messages
    signal infoRequested()

    visible: dashboard !== null && dashboard.showUsageWarning
    spacing: 6

    Text {
        objectName: "dashboard-usage-text"
        Layout.fillWidth: true
        text: line.messages && line.dashboard
              ? line.messages.monthlyUsageLimit(line.dashboard.monthUsageGb, line.dashboard.capGb) : ""
        color: line.dashboard && line.dashboard.isOverQuota ? Theme.colors.error : "#B3D4DE"
        font.pixelSize: 13
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }
    IconAction {
        objectName: "dashboard-usage-info"
        codePoint: 0xF05A
        size: 14
        color: "#E6F7FB"
        onActivated: line.infoRequested()
    }
}
