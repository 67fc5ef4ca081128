import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Shell

// The first location: the product's hero with the four boot checks, which
// fades out and goes to the dashboard once the checks are through.
Item {
    id: screen

    readonly property LandingScreenState landingState: landing
    readonly property var messages: LocalizationScope.messages
    readonly property SettingsProvider settings: Providers.settings
    // Off in views that are shown without the router.
    property bool followsRouter: true

    // Where the screen leaves for, after the fade.
    signal navigate(string location)

    objectName: "landing-screen"

    LandingScreenState {
        id: landing
        onNavigate: location => {
            screen.navigate(location)
            if (screen.followsRouter)
                Router.go(location)
        }
    }

    Component.onCompleted: landing.attachToWindow(Window.window)
    Window.onWindowChanged: landing.attachToWindow(Window.window)
    Component.onDestruction: landing.dispose()

    LandingHero {
        objectName: "landing-view"
        anchors.fill: parent
        opacity: 1 - landing.exitFade
        title: screen.messages ? screen.messages.appName : "Quorval"
        subtitle: screen.messages ? screen.messages.tagline : ""
        versionText: screen.settings ? screen.settings.versionLabel : ""
        checks: LandingStatusPanel {
            landingState: landing
            messages: screen.messages
        }
    }
}
