import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Referral

// The wallet page in a language of its own over a messenger layer, where
// its withdrawal form opens.
LocalizationScope {
    id: stage

    locale: "en"
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: Theme.scaffoldBackground
    }

    WalletScreen {
        anchors.fill: parent
    }

    MessengerLayer {
        objectName: "stage-messenger"
        root: true
        anchors.fill: parent
        z: 100
    }
}
