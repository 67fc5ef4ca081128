import QtQuick
import Quorval.L10n
import Quorval.Connection
import Quorval.Shell

// The landing screen in a language of its own, without the router.
LocalizationScope {
    id: stage

    property alias screen: landing

    locale: "en"
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    LandingScreen {
        id: landing
        anchors.fill: parent
        followsRouter: false
    }

    // The dashboard's button as it rests until its screen arrives.
    ConnectButton {
        objectName: "idle-connect-button"
        width: 120
        height: 120
        status: "STOPPED"
        label: "Connect"
        visible: landing.landingState.exitFade >= 1
    }
}
