import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Connection

// The dashboard tab: the connect button with the status card, the route
// mode and the server zone in the stage panel; the guest card and, once
// unlocked, the service log below. Everything it shows and does comes from
// its state.
TabPageScaffold {
    id: screen
    objectName: "dashboard-screen"

    readonly property var messages: LocalizationScope.messages
    readonly property alias screenState: dashboardState
    readonly property var hostWindow: Window.window
    readonly property real windowWidth: Window.width > 0 ? Window.width : width
    readonly property real windowHeight: Window.height > 0 ? Window.height : height
    readonly property string localeTag: messages ? messages.localeCode : "en"

    // The dialogs' Close, by file: made when the first dialog opens, as it
    // brings in QtQuick.Controls.
    property Component closeAction: null
    function dialogCloseAction() {
        if (!closeAction)
            closeAction = Qt.createComponent("dashboard/DialogCloseAction.qml", Component.PreferSynchronous, screen)
        return closeAction
    }

    function openRouteModeDialog() {
        VmxMessenger.showAppDialog(screen, messages.routingMode, 0xF005, routeModeContent, dialogCloseAction())
    }
    function openServerPicker() {
        VmxMessenger.showAppDialog(screen, messages.selectServerLocation, {codePoint: 0xF233, regular: false},
                                   zoneListContent, dialogCloseAction())
    }
    function showUsageLimitInfo() {
        VmxMessenger.showAppDialog(screen, messages.monthlyUsageLimitTitle, {codePoint: 0xF05A, regular: false},
                                   usageInfoContent, dialogCloseAction())
    }

    refresh: function() { return new Promise(resolve => dashboardState.pullRefresh(resolve)) }
    onMessagesChanged: dashboardState.retranslate()

    DashboardScreenState {
        id: dashboardState
        view: screen
        onServerPickerReady: screen.openServerPicker()
        onRouteModeDialogRequested: screen.openRouteModeDialog()
    }
    // The first frame starts the screen's work, once it is in a window.
    onHostWindowChanged: if (hostWindow) dashboardState.attachToWindow(hostWindow)
    Component.onCompleted: if (hostWindow) dashboardState.attachToWindow(hostWindow)
    Component.onDestruction: dashboardState.dispose()

    Component {
        id: routeModeContent
        RouteModeDialogContent {
            dashboard: dashboardState
        }
    }
    // The list by file: it compiles, and brings in QtQuick.Controls, when
    // the picker first opens rather than with the dashboard's first frame.
    Component {
        id: zoneListContent
        Loader {
            id: zoneList
            width: parent ? parent.width : 360
            height: parent ? parent.height : 480
            focus: true
            // Untyped: naming the list's type here would compile it with the
            // dashboard.
            readonly property var list: item
            onLoaded: list.usageInfoRequested.connect(screen.showUsageLimitInfo)
            Component.onCompleted: setSource(Qt.resolvedUrl("dashboard/ZoneListView.qml"),
                                             {dashboard: dashboardState, localeTag: screen.localeTag})

            Binding {
                target: zoneList.item
                property: "localeTag"
                value: screen.localeTag
                when: zoneList.status === Loader.Ready
            }
        }
    }
    Component {
        id: usageInfoContent
        Text {
            objectName: "usage-limit-info"
            padding: 20
            topPadding: 8
            width: parent ? parent.width : 340
            text: screen.messages ? screen.messages.monthlyUsageUsedUp : ""
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.pixelSize: 14
        }
    }

    SpacedColumn {
        id: content
        width: parent.width
        gap: 16

        PageHeader {
            objectName: "dashboard-header"
            title: screen.messages ? (dashboardState.showsDashboardTitle(screen.windowWidth)
                                      ? screen.messages.dashboard : screen.messages.appName) : ""
            subtitle: screen.messages ? screen.messages.tagline : ""

            Loader {
                objectName: "dashboard-notice-bell"
                sourceComponent: AreaSeams.noticeBell
            }
            IconAction {
                objectName: "dashboard-refresh"
                codePoint: 0xF2F9
                tooltip: screen.messages ? screen.messages.refresh : ""
                onActivated: dashboardState.startRefresh()
            }
        }

        Rectangle {
            id: stage
            objectName: "dashboard-connection-stage"
            readonly property real innerWidth: width - 2 * padding
            readonly property real padding: 20
            readonly property bool sideBySide: dashboardState.stageSideBySide(innerWidth)
            radius: 24
            color: Theme.dark ? "#0E2433" : "#12384D"
            height: stageGrid.implicitHeight + 2 * padding

            GridLayout {
                id: stageGrid
                x: stage.padding
                y: stage.padding
                width: stage.innerWidth
                height: implicitHeight
                columns: stage.sideBySide ? 2 : 1
                columnSpacing: 28
                rowSpacing: 14

                Item {
                    id: control
                    objectName: "dashboard-connection-control"
                    // 4 : 5 beside the column, the gap of 28 between.
                    Layout.preferredWidth: stage.sideBySide ? (stage.innerWidth - 28) * 4 / 9 : stage.innerWidth
                    Layout.alignment: Qt.AlignVCenter
                    Layout.preferredHeight: dashboardState.controlHeight(screen.windowHeight)

                    ConnectButton {
                        objectName: "dashboard-connect-button"
                        anchors.fill: parent
                        visible: dashboardState.hasTunnel
                        status: dashboardState.status
                        busy: dashboardState.buttonBusy
                        enabled: dashboardState.buttonEnabled
                        label: dashboardState.buttonLabel
                        subtitle: dashboardState.buttonSubtitle
                        onActivated: dashboardState.connectPressed()
                    }
                }

                SpacedColumn {
                    id: column
                    objectName: "dashboard-connection-column"
                    Layout.preferredWidth: stage.sideBySide ? (stage.innerWidth - 28) * 5 / 9 : stage.innerWidth
                    Layout.alignment: Qt.AlignVCenter
                    gap: 16

                    RowLayout {
                        spacing: 12
                        StatusCard {
                            Layout.fillWidth: true
                            dashboard: dashboardState
                            messages: screen.messages
                        }
                        RouteModeControl {
                            dashboard: dashboardState
                            messages: screen.messages
                            onOpenRequested: screen.openRouteModeDialog()
                        }
                    }
                    ZoneTile {
                        dashboard: dashboardState
                        messages: screen.messages
                        localeTag: screen.localeTag
                        onTapped: dashboardState.openServerPicker()
                    }
                    UsageLine {
                        dashboard: dashboardState
                        messages: screen.messages
                        onInfoRequested: screen.showUsageLimitInfo()
                    }
                }
            }
        }

        GuestAccountCard {
            objectName: "dashboard-guest-card"
            visible: dashboardState.showGuestCard
            messages: screen.messages
        }

        SectionTitle {
            objectName: "dashboard-logs-heading"
            visible: dashboardState.showServiceLogs
            title: screen.messages ? screen.messages.logs : ""
        }
        // Made once unlocked, and kept: hidden, it would still lay out its
        // texts before the first frame.
        Loader {
            id: serviceLog
            objectName: "dashboard-service-log-slot"
            readonly property bool unlocked: dashboardState.showServiceLogs
            active: false
            visible: unlocked
            onUnlockedChanged: if (unlocked) active = true
            Component.onCompleted: if (unlocked) active = true
            sourceComponent: ServiceLogSection {
                objectName: "dashboard-service-log"
            }

            Binding {
                target: serviceLog.item
                property: "dashboard"
                value: dashboardState
                when: serviceLog.status === Loader.Ready
            }
            Binding {
                target: serviceLog.item
                property: "messages"
                value: screen.messages
                when: serviceLog.status === Loader.Ready
            }
        }
    }
}
