import QtQuick
import QtQuick.Controls
import QtTest
import Quorval.L10n

Item {
    id: stage
    width: 480
    height: 320

    Component {
        id: mountedView
        LocalizationScope {
            id: scope
            anchors.fill: parent
            property alias dialog: dialog

            Column {
                Text {
                    objectName: "tab-label"
                    text: LocalizationScope.messages ? LocalizationScope.messages.dashboard : ""
                    textFormat: Text.PlainText
                }
                Text {
                    objectName: "servers"
                    text: LocalizationScope.messages ? LocalizationScope.messages.serversAvailable(3) : ""
                    textFormat: Text.PlainText
                }
                Text {
                    objectName: "locale"
                    text: LocalizationScope.locale
                }
            }
            Popup {
                id: dialog
                Text {
                    objectName: "popup-label"
                    text: LocalizationScope.messages ? LocalizationScope.messages.cancel : ""
                }
            }
        }
    }

    Component {
        id: outsideView
        Text {
            text: LocalizationScope.messages ? LocalizationScope.messages.dashboard : "none"
        }
    }

    TestCase {
        name: "Localization"
        when: windowShown

        function test_switchingTheLanguageChangesAMountedView() {
            const scope = createTemporaryObject(mountedView, stage)
            verify(scope)
            const label = findChild(scope, "tab-label")
            const servers = findChild(scope, "servers")
            compare(label.text, "Dashboard")
            compare(servers.text, "3 servers available")

            scope.locale = "ru"
            compare(label.text, "Панель")
            compare(servers.text, "3 сервера доступно")
            compare(findChild(scope, "locale").text, "ru")

            scope.locale = "zh_SG"
            compare(label.text, "仪表盘")
            compare(findChild(scope, "locale").text, "zh_SG")

            scope.locale = "ar"
            compare(servers.text, "3 خوادم متاحة")
        }

        function test_popupContentBelongsToItsScope() {
            const scope = createTemporaryObject(mountedView, stage)
            scope.dialog.open()
            const label = findChild(scope.dialog.contentItem, "popup-label")
            verify(label)
            compare(label.text, "Cancel")
            scope.locale = "de"
            compare(label.text, "Abbrechen")
            scope.dialog.close()
        }

        function test_viewsOutsideTheScopeHaveNoMessages() {
            const view = createTemporaryObject(outsideView, stage)
            compare(view.text, "none")
        }
    }
}
