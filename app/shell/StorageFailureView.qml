import QtQuick

// Shown in place of the app when its local data cannot be opened. English
// only: the message tables may not be loaded at this point.
Rectangle {
    id: view
    objectName: "storage-failure"
    color: "#F2F7FB"

    required property string location
    property string reason: ""

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        spacing: 12

        Text {
            objectName: "storage-failure-title"
            width: parent.width
            text: "Quorval could not open its local data."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 22
            font.weight: Font.DemiBold
            color: "#102F46"
        }
        Text {
            objectName: "storage-failure-location"
            width: parent.width
            text: "It keeps its data in " + view.location
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            font.pixelSize: 15
            color: "#102F46"
        }
        Text {
            objectName: "storage-failure-reason"
            width: parent.width
            visible: view.reason.length > 0
            text: "Reason: " + view.reason
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: "#677F90"
        }
        Text {
            width: parent.width
            text: "Check that the folder exists, belongs to you and is not full, then start Quorval again."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: "#677F90"
        }
    }
}
