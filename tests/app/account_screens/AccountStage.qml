import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Account
import Quorval.Support

// The profile tab, the account page, the devices, the registration or the sign-in screen in a
// language of their own over a messenger layer, with the legal dialogs, as the shell shows them.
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
            : stage.mode === "register" ? registerPage
            : stage.mode === "login" ? loginPage : profilePage
    }
    Component.onCompleted: {
        AreaSeams.showTermsOfUse = item => LegalDocuments.openTermsOfUse(item)
        AreaSeams.showPrivacyPolicy = item => LegalDocuments.openPrivacyPolicy(item)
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
    Component {
        id: loginPage
        LoginScreen {}
    }

    MessengerLayer {
        objectName: "stage-messenger"
        root: true
        anchors.fill: parent
        z: 100
    }
}
