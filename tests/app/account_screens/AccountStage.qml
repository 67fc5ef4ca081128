import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Account

// The profile tab, the account page, the devices or the registration screen in a language of
// their own over a messenger layer, as the shell shows them.
LocalizationScope {
    id: stage

    property string mode: "profile"
    property bool showLoginGuide: false
    readonly property Item view: loader.item

    locale: "en"
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: Theme.scaffoldBackground
    }

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: stage.mode === "account" ? accountPage
            : stage.mode === "devices" ? devicesPage
            : stage.mode === "register" ? registerPage : profilePage
    }

    Component {
        id: profilePage
        ProfileScreen {
            showLoginGuide: stage.showLoginGuide
        }
    }
    Component {
        id: accountPage
        AccountScreen {}
    }
    Component {
        id: devicesPage
        DevicesScreen {}
    }
    Component {
        id: registerPage
        RegisterScreen {}
    }

    MessengerLayer {
        objectName: "stage-messenger"
        root: true
        anchors.fill: parent
        z: 100
    }
}
