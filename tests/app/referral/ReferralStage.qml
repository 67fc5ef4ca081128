import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Referral

// The referral page in a language of its own over a messenger layer, where
// its snack bars and the share sheet open.
LocalizationScope {
    id: stage

    readonly property Item view: screen

    locale: "en"
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: Theme.scaffoldBackground
    }

    ReferralScreen {
        id: screen
        anchors.fill: parent
    }

    MessengerLayer {
        objectName: "stage-messenger"
        root: true
        anchors.fill: parent
        z: 100
    }
}
