import QtQuick
import QtQuick.Controls
import QtTest
import Quorval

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
                // Starts with its placeholder in Persian and Urdu.
                Text {
                    objectName: "promo"
                    width: 400
                    text: LocalizationScope.messages ? LocalizationScope.messages.promoApplied("SAVE20", 20) : ""
                    textFormat: Text.PlainText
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

        // A text of the active language takes its direction, whatever its
        // first letter: Qt Quick aligns a text by its paragraph direction.
        function test_textsLayOutInTheLanguagesDirection() {
            const scope = createTemporaryObject(mountedView, stage)
            const promo = findChild(scope, "promo")
            compare(promo.effectiveHorizontalAlignment, Text.AlignLeft)
            for (const code of ["fa", "ur", "ar"]) {
                scope.locale = code
                compare(promo.effectiveHorizontalAlignment, Text.AlignRight, code)
                verify(promo.text.indexOf("SAVE20") >= 0, code)
            }
            scope.locale = "en"
            compare(promo.effectiveHorizontalAlignment, Text.AlignLeft)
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
