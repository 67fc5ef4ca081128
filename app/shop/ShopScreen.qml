import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Api
import Quorval.Connection
import Quorval.Shop

// The shop tab: the membership card, the plans and the bonuses. What it
// shows and does comes from its state; the view only lays it out.
Item {
    id: screen
    objectName: "shop-screen"

    readonly property var messages: LocalizationScope.messages
    readonly property alias screenState: shopState
    readonly property var hostWindow: Window.window
    readonly property color primary: Theme.colors.primary
    readonly property color onSurface: Theme.colors.onSurface

    function t(name) { return messages ? messages[name] : "" }
    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    function openShareBonusDialog(bonus) {
        shareDialog.bonus = bonus
        VmxMessenger.showAppDialog(screen, shopState.bonusTitleOf(bonus), {codePoint: 0xF1E0, regular: false},
                                   shareBonusContent, shareBonusAction, primary)
    }

    ShopScreenState {
        id: shopState
        view: screen
        messages: screen.messages
        onShareBonusDialogRequested: bonus => screen.openShareBonusDialog(bonus)
    }
    // The first frame starts the tab's work.
    property bool started: false
    onHostWindowChanged: startOnce()
    Component.onCompleted: startOnce()
    Component.onDestruction: shopState.dispose()
    function startOnce() {
        if (started || !hostWindow)
            return
        started = true
        Qt.callLater(() => shopState.onFirstFrame())
    }

    QtObject {
        id: shareDialog
        property var bonus: ({})
    }
    Component {
        id: shareBonusContent
        ColumnLayout {
            objectName: "share-bonus-content"
            width: parent ? parent.width : 360
            spacing: 20
            InfoSection {
                Layout.fillWidth: true
                title: screen.t("rewardDetails")
                icon: 0xF05A
                InfoRow { label: screen.t("rewardLabel"); value: screen.t("free") }
                InfoRow { label: screen.t("duration"); value: shopState.bonusDurationOf(shareDialog.bonus) }
            }
            InfoSection {
                Layout.fillWidth: true
                title: screen.t("features")
                icon: 0xF058
                Repeater {
                    model: screen.messages ? Catalogue.featureLines(screen.messages) : []
                    RowLayout {
                        required property string modelData
                        width: parent ? parent.width : 300
                        spacing: 10
                        AppIcon { codePoint: 0xF00C; size: 18; color: screen.primary }
                        Text {
                            Layout.fillWidth: true
                            text: modelData
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            color: Theme.colors.onSurface
                            font.pixelSize: 14
                        }
                    }
                }
            }
        }
    }
    Component {
        id: shareBonusAction
        AppDialogButton {
            objectName: "share-bonus-share"
            label: screen.t("share")
            isPrimary: true
            onClicked: {
                ModalRoute.close()
                if (typeof AreaSeams.openReferralShare === "function")
                    AreaSeams.openReferralShare(screen, shareDialog.bonus)
            }
        }
    }

    // Without a provider: only the backdrop and a spinner.
    PageBackdrop {
        objectName: "shop-no-provider"
        anchors.fill: parent
        visible: !shopState.hasProvider
        LoadingSpinner {
            anchors.centerIn: parent
            form: "medium"
        }
    }

    TabPageScaffold {
        id: page
        anchors.fill: parent
        visible: shopState.hasProvider
        refresh: function() { return new Promise(resolve => shopState.startPullToRefresh(resolve)) }

        SpacedColumn {
            id: content
            width: parent.width
            gap: 16

            PageHeader {
                objectName: "shop-header"
                title: screen.t("shop")

                Loader {
                    objectName: "shop-notice-bell"
                    sourceComponent: AreaSeams.noticeBell
                }
                IconAction {
                    objectName: "shop-refresh"
                    codePoint: 0xF2F9
                    tooltip: screen.t("refresh")
                    onActivated: shopState.startPullToRefresh()
                }
            }

            ShopBody {
                lead: MembershipSection { shop: shopState; host: screen }
                first: CollapsibleSection {
                    objectName: "shop-plans-section"
                    title: screen.t("shopPlansTitle")
                    open: shopState.plansExpanded
                    onToggled: shopState.togglePlans()
                    body: PlansSection { shop: shopState; host: screen }
                }
                second: CollapsibleSection {
                    objectName: "shop-bonus-section"
                    title: screen.t("shopBonusesTitle")
                    open: shopState.bonusesExpanded
                    onToggled: shopState.toggleBonuses()
                    body: BonusSection { shop: shopState; host: screen }
                }
            }
        }
    }
}
