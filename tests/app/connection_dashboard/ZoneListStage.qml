import QtQuick
import Quorval.L10n
import Quorval.Ui
import Quorval.Connection

// The server picker's sheet panel alone, filling the window, over a
// dashboard state of its own; opened by the test once the state has found
// its providers, as the dashboard opens it after its first frame.
LocalizationScope {
    id: stage

    property alias dashboard: dashboardState
    property alias open: picker.active

    locale: "en"
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    DashboardScreenState {
        id: dashboardState
        view: stage
    }
    Loader {
        id: picker
        anchors.fill: parent
        active: false
        sourceComponent: AppDialog {
            title: "Select Server Location"
            content: Component {
                ZoneListView {
                    dashboard: dashboardState
                    localeTag: stage.locale
                }
            }
        }
    }
}
