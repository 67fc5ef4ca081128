import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Account
import Quorval.Referral
import Quorval.Shop
import Quorval.Support

// One list screen at a time in a language of its own over a messenger
// layer, as the shell shows it: `screen` names it ("notices", "orders",
// "wallet", "devices", "support"); empty shows none. Setting it creates the
// screen at once, so the time from setting it to the next frame is the
// screen's opening.
LocalizationScope {
    id: stage

    property string screen
    readonly property Item view: loader.item

    locale: "en"

    Rectangle {
        anchors.fill: parent
        color: Theme.scaffoldBackground
    }

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: stage.screen === "notices" ? noticesPage
            : stage.screen === "orders" ? ordersPage
            : stage.screen === "wallet" ? walletPage
            : stage.screen === "devices" ? devicesPage
            : stage.screen === "support" ? supportPage : null
    }

    Component {
        id: noticesPage
        NoticesScreen {}
    }
    Component {
        id: ordersPage
        OrdersScreen {}
    }
    Component {
        id: walletPage
        WalletScreen {}
    }
    Component {
        id: devicesPage
        DevicesScreen {}
    }
    Component {
        id: supportPage
        SupportScreen {}
    }

    MessengerLayer {
        objectName: "stage-messenger"
        root: true
        anchors.fill: parent
        z: 100
    }
}
