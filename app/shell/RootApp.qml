import QtQuick

// The app's root view; for now it only shows the product's name.
Rectangle {
    id: root
    objectName: "root-app"
    color: "#F5F7FB"

    Text {
        objectName: "root-app-title"
        anchors.centerIn: parent
        text: "Quorval"
        textFormat: Text.PlainText
        font.pixelSize: 32
        font.weight: Font.DemiBold
        color: "#1B2340"
    }
}
