import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Account

// The devices screen: the count against the account's limit, the devices
// (the one this app runs on marked), and a device's details with its
// serial to copy and, for the others, their removal. What it shows and
// does comes from its state.
Item {
    id: screen
    objectName: "devices-screen"

    readonly property var messages: LocalizationScope.messages
    readonly property alias screenState: devicesState
    readonly property var hostWindow: Window.window
    property var detailsRoute: null

    function t(name) { return messages ? messages[name] : "" }
    function faded(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    function showDeviceDetails(device) {
        detailsView.device = device
        detailsRoute = VmxMessenger.showAppDialog(screen, t("deviceDetails"),
            {codePoint: device.iconCodePoint, brand: device.iconBrand}, detailsContent,
            device.is_current ? closeAction : removeAction)
    }

    DevicesScreenState {
        id: devicesState
        view: screen
    }
    QtObject {
        id: detailsView
        property var device: ({})
    }
    Component.onCompleted: {
        devicesState.start()
        frame.motion.startList()
    }
    Component.onDestruction: devicesState.dispose()

    ServiceUnavailableView {
        objectName: "devices-unavailable"
        anchors.fill: parent
        visible: !devicesState.hasProvider
        text: screen.t("serviceUnavailable")
        onBackRequested: devicesState.back()
    }

    ListScreenFrame {
        id: frame
        anchors.fill: parent
        visible: devicesState.hasProvider
        title: screen.t("devices")
        loading: devicesState.loading
        hasError: devicesState.hasError
        errorText: devicesState.errorText
        errorTitle: screen.t("somethingWentWrong")
        retryLabel: screen.t("retry")
        refreshLabel: screen.t("refresh")
        refresh: function() { return new Promise(resolve => devicesState.refreshDevices(resolve)) }
        summary: countCard
        onBackRequested: devicesState.back()
        onRefreshRequested: devicesState.refreshDevices()
        onRetryRequested: devicesState.retry()

        ListView {
            id: list
            objectName: "devices-list"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            visible: count > 0
            clip: true
            model: devicesState.devices
            spacing: 12
            activeFocusOnTab: false
            delegate: StaggeredEntry {
                id: entry
                required property var modelData
                required property int index
                width: list.width
                height: deviceCard.height
                motion: frame.motion
                entryIndex: index
                DeviceCard {
                    id: deviceCard
                    width: entry.width
                    device: entry.modelData
                    currentLabel: screen.t("current")
                    onOpened: screen.showDeviceDetails(entry.modelData)
                }
            }
        }

        Column {
            objectName: "devices-empty"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            visible: list.count === 0
            spacing: 12
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 120
                height: 120
                radius: 60
                color: screen.faded(Theme.colors.primary, 0.05)
                AppIcon {
                    anchors.centerIn: parent
                    codePoint: 0xF3CF
                    size: 48
                    color: screen.faded(Theme.colors.primary, 0.3)
                }
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: screen.t("noDevicesFound")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.onSurface
                font.pixelSize: 17
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: screen.t("noDevicesConnected")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: screen.faded(Theme.colors.onSurface, 0.5)
                font.pixelSize: 14
            }
        }
    }

    Rectangle {
        id: countCard
        objectName: "devices-count-card"
        height: 80
        radius: 16
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: screen.faded(Theme.colors.primary, 0.08) }
            GradientStop { position: 1; color: screen.faded(Theme.colors.primary, 0.02) }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 10
            color: screen.faded(Theme.colors.primary, 0.12)
            AppIcon { anchors.centerIn: parent; codePoint: 0xF3CD; size: 20; color: Theme.colors.primary }
        }
        Column {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            Text {
                objectName: "devices-count"
                anchors.right: parent.right
                // Left to right in every language: "2 / 10".
                text: String.fromCharCode(0x2066) + devicesState.countText + String.fromCharCode(0x2069)
                textFormat: Text.PlainText
                color: Theme.colors.primary
                font.pixelSize: 22
                font.weight: Font.Bold
            }
            Text {
                anchors.right: parent.right
                text: screen.t("totalDevices")
                textFormat: Text.PlainText
                color: screen.faded(Theme.colors.onSurface, 0.6)
                font.pixelSize: 13
            }
        }
    }

    Component {
        id: detailsContent
        Flickable {
            objectName: "device-details"
            readonly property var device: detailsView.device
            width: parent ? parent.width : 320
            height: Math.min(contentHeight, 440)
            contentHeight: details.height + 16
            clip: true
            Column {
                id: details
                x: 16
                width: parent.width - 32
                spacing: 20
                InfoSection {
                    width: parent.width
                    title: screen.t("deviceInformation")
                    InfoRow { label: screen.t("name"); value: detailsView.device.name || "" }
                    InfoRow { label: screen.t("platformLabel"); value: detailsView.device.platformLabel || "" }
                    InfoRow {
                        label: screen.t("serialNumber")
                        valueView: Component {
                            Row {
                                objectName: "device-serial-row"
                                layoutDirection: Qt.RightToLeft
                                spacing: 8
                                width: parent ? parent.width : 200
                                Rectangle {
                                    objectName: "device-serial-copy"
                                    width: 24
                                    height: 24
                                    radius: 6
                                    color: activeFocus ? screen.faded(Theme.colors.primary, 0.15) : "transparent"
                                    activeFocusOnTab: true
                                    Keys.onReturnPressed: devicesState.copySerial(detailsView.device.serial || "")
                                    Keys.onSpacePressed: devicesState.copySerial(detailsView.device.serial || "")
                                    AppIcon { anchors.centerIn: parent; codePoint: 0xF0C5; regular: true; size: 16; color: Theme.colors.primary }
                                    MouseArea {
                                        anchors.fill: parent
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: devicesState.copySerial(detailsView.device.serial || "")
                                    }
                                }
                                Text {
                                    objectName: "device-serial"
                                    width: Math.min(implicitWidth, parent.width - 32)
                                    horizontalAlignment: Text.AlignLeft
                                    text: detailsView.device.maskedSerial || ""
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.family: "monospace"
                                    font.weight: Font.Medium
                                    font.pixelSize: 13
                                    color: Theme.colors.onSurface
                                }
                            }
                        }
                    }
                }
                InfoSection {
                    width: parent.width
                    title: screen.t("activityHistory")
                    InfoRow { label: screen.t("created"); value: detailsView.device.created_at || "" }
                    InfoRow { label: screen.t("updated"); value: detailsView.device.updated_at || "" }
                }
            }
        }
    }
    Component {
        id: closeAction
        AppDialogButton {
            objectName: "device-details-close"
            label: screen.t("close")
            isPrimary: true
            onClicked: ModalRoute.close()
        }
    }
    Component {
        id: removeAction
        AppDialogButton {
            objectName: "device-details-remove"
            label: screen.t("removeDevice")
            isDestructive: true
            onClicked: {
                const device = detailsView.device
                ModalRoute.close()
                devicesState.removeDevice(device)
            }
        }
    }
}
