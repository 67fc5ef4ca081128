import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Shell
import Quorval.Support
import Quorval.Referral

// The app's root view. Everything below follows the settings store through
// bindings: a change of theme or language restyles the views in place.
Rectangle {
    id: root
    objectName: "root-app"
    color: Theme.scaffoldBackground

    readonly property AppConfiguration configuration: Providers.configuration

    // The support area's bell and legal dialogs on the other areas' pages,
    // which may not import it; the bell's way out goes to the router.
    Component {
        id: noticeBell
        NoticeBell {
            onNavigate: location => Router.push(location)
        }
    }
    Component.onCompleted: {
        AreaSeams.noticeBell = noticeBell
        AreaSeams.showTermsOfUse = item => LegalDocuments.openTermsOfUse(item)
        AreaSeams.showPrivacyPolicy = item => LegalDocuments.openPrivacyPolicy(item)
        AreaSeams.supportTickets = SupportTickets
        AreaSeams.openReferralShare = (item, bonus) => ReferralShare.openShareDialog(item, bonus)
    }

    // Every view below reads its texts from the active language's message
    // set; the window caption follows the application name.
    LocalizationScope {
        objectName: "root-app-localization"
        anchors.fill: parent
        locale: root.configuration ? root.configuration.localeCode : "en"
        LayoutMirroring.enabled: rightToLeft
        LayoutMirroring.childrenInherit: true

        WindowTitleSync {}

        // The pages of the app's router, from the landing screen on.
        AppNavigator {
            objectName: "root-navigator"
            anchors.fill: parent
        }

        // Snack bars and dialogs above every page; code without a view of
        // its own shows them here.
        MessengerLayer {
            objectName: "root-messenger"
            root: true
            anchors.fill: parent
            z: 100
        }
    }
}
