import QtQuick

// Shown in place of the app when it cannot start: what failed, where, and
// why. English only, and QtQuick alone: the message tables and the app's
// own components may be what failed.
Rectangle {
    id: view
    objectName: key
    color: "#F2F7FB"

    required property string key
    required property string title
    property string detail: ""
    property string reason: ""
    property string advice: ""

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        spacing: 12

        Text {
            objectName: view.key + "-title"
            width: parent.width
            text: view.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 22
            font.weight: Font.DemiBold
            color: "#102F46"
        }
        Text {
            objectName: view.key + "-detail"
            width: parent.width
            visible: view.detail.length > 0
            text: view.detail
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            font.pixelSize: 15
            color: "#102F46"
        }
        Text {
            objectName: view.key + "-reason"
            width: parent.width
            visible: view.reason.length > 0
            text: "Reason: " + view.reason
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: "#677F90"
        }
        Text {
            objectName: view.key + "-advice"
            width: parent.width
            visible: view.advice.length > 0
            text: view.advice
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: "#677F90"
        }
    }
}
