import QtQuick
import QtTest
import Quorval

Item {
    id: stage
    width: 640
    height: 400

    TestCase {
        name: "RootApp"
        when: windowShown

        function test_standsWithoutProvidersInTheLightTheme() {
            const component = Qt.createComponent("qrc:/Quorval/shell/RootApp.qml")
            compare(component.status, Component.Ready, component.errorString())
            const root = createTemporaryObject(component, stage, {width: stage.width, height: stage.height})
            verify(root)
            verify(findChild(root, "root-navigator"))
            verify(findChild(root, "root-messenger"))
            // Without a provider tree the views draw in the light theme.
            verify(Qt.colorEqual(root.color, Theme.scaffoldBackground))
            verify(Qt.colorEqual(root.color, "#F2F7FB"))
        }

        function test_theStorageFailureViewShowsWhereAsPlainText() {
            const component = Qt.createComponent("qrc:/Quorval/shell/StorageFailureView.qml")
            compare(component.status, Component.Ready, component.errorString())
            const view = createTemporaryObject(component, stage, {
                width: stage.width, height: stage.height,
                location: "/home/<b>u</b>/.config/com.brenmoor.quorval/preferences.sqlite",
                reason: "disk I/O error"
            })
            verify(view)
            const location = findChild(view, "storage-failure-detail")
            compare(location.textFormat, Text.PlainText)
            verify(location.text.indexOf("/home/<b>u</b>/.config/com.brenmoor.quorval/preferences.sqlite") >= 0)
            const reason = findChild(view, "storage-failure-reason")
            verify(reason.visible)
            verify(reason.text.indexOf("disk I/O error") >= 0)
        }
    }
}
