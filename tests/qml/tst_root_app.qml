import QtQuick
import QtTest

Item {
    id: stage
    width: 640
    height: 400

    TestCase {
        name: "RootApp"
        when: windowShown

        function test_showsTheProductName() {
            const component = Qt.createComponent("qrc:/Quorval/shell/RootApp.qml")
            compare(component.status, Component.Ready, component.errorString())
            const root = createTemporaryObject(component, stage, {width: stage.width, height: stage.height})
            verify(root)
            const title = findChild(root, "root-app-title")
            verify(title)
            compare(title.text, "Quorval")
            compare(title.textFormat, Text.PlainText)
        }
    }
}
