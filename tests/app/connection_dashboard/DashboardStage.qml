import QtQuick
import Quorval.L10n
import Quorval.Connection

// The dashboard in a language of its own, without the shell.
LocalizationScope {
    id: stage

    property alias screen: dashboard

    locale: "en"
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    DashboardScreen {
        id: dashboard
        anchors.fill: parent
    }
}
