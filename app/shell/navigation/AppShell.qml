import QtQuick
import Quorval

// The frame around the dashboard, shop and profile tabs: a side rail from
// a width of 820, a bottom bar below it. The highlighted tab follows the
// location; the tab page is one item in either layout, so it keeps its
// state when the window crosses the breakpoint.
Rectangle {
    id: shell
    objectName: "app-shell"

    // Set by the navigator from the router's page.
    property string location: "/dashboard"
    property string tabScreen
    property var tabProperties: ({})
    property QtObject router: Router

    readonly property bool wide: shellState.wide(width)
    readonly property int selectedIndex: shellState.selectedIndex
    readonly property Item page: tabPage.page
    readonly property var messages: LocalizationScope.messages
    readonly property var labels: messages ? [messages.dashboard, messages.shop, messages.profile] : ["", "", ""]
    // Power symbol, shopping bag (outline), person (outline).
    readonly property var icons: [0xF011, 0xF290, 0xF007]
    readonly property var regularIcons: [false, true, true]

    color: Theme.scaffoldBackground

    AppShellState {
        id: shellState
        location: shell.location
        router: shell.router
    }

    AppShellRail {
        id: rail
        visible: shell.wide
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        // The landing's title: one application name on both.
        title: shell.messages ? shell.messages.appName : ""
        labels: shell.labels
        icons: shell.icons
        regularIcons: shell.regularIcons
        selectedIndex: shell.selectedIndex
        onTabPressed: index => shellState.selectTab(index)
    }

    TabNavigator {
        id: tabPage
        anchors.left: shell.wide ? rail.right : parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: shell.wide ? parent.bottom : bottomBar.top
        screen: shell.tabScreen
        screenProperties: shell.tabProperties
    }

    AppShellBottomBar {
        id: bottomBar
        visible: !shell.wide
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        labels: shell.labels
        icons: shell.icons
        regularIcons: shell.regularIcons
        selectedIndex: shell.selectedIndex
        onTabPressed: index => shellState.selectTab(index)
    }
}
