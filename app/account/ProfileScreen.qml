import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Account

// The profile tab: the account card (sign-in card, or the member card
// with its shortcut tiles), the shortcut section for a signed-out
// visitor, the theme and language cards, the general and help sections
// and, when signed in, the logout row. What it shows and does comes from
// its state.
Item {
    id: screen
    objectName: "profile-screen"

    // Set by the route when the query's showLoginGuide is "true".
    property bool showLoginGuide: false

    readonly property var messages: LocalizationScope.messages
    readonly property alias screenState: profileState
    readonly property var metrics: Responsive.metrics
    readonly property var hostWindow: Window.window
    property var logoutRoute: null
    property var languageRoute: null

    function t(name) { return messages ? messages[name] : "" }
    function faded(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    ProfileScreenState {
        id: profileState
        view: screen
        showLoginGuide: screen.showLoginGuide
        supportTickets: AreaSeams.supportTickets
        onLogoutDialogRequested: guest => {
            screen.logoutRoute = VmxMessenger.showAppDialog(screen, screen.t("logout"),
                {codePoint: 0xF2F5, regular: false}, guest ? guestLogoutText : memberLogoutText, logoutActions,
                "#CCF44336")
            // A question and two buttons: the sheet is as tall as they are.
            if (screen.logoutRoute)
                screen.logoutRoute.fitContent = true
        }
        onLogoutDialogCloseRequested: if (screen.logoutRoute) screen.logoutRoute.close()
        onLanguageSheetRequested: {
            screen.languageRoute = VmxMessenger.showAppDialog(screen, screen.t("selectLanguage"),
                {codePoint: 0xF1AB, regular: false}, languageRows, languageClose)
        }
        onLanguageSheetCloseRequested: if (screen.languageRoute) screen.languageRoute.close()
        onTermsRequested: if (AreaSeams.showTermsOfUse) AreaSeams.showTermsOfUse(screen)
        onPrivacyRequested: if (AreaSeams.showPrivacyPolicy) AreaSeams.showPrivacyPolicy(screen)
    }
    Component.onCompleted: profileState.attachProviders()
    Component.onDestruction: profileState.dispose()

    // --- No provider -------------------------------------------------------
    PageBackdrop {
        anchors.fill: parent
        visible: profileState.visitor === "none"

        Text {
            objectName: "profile-unavailable"
            anchors.centerIn: parent
            text: screen.t("serviceUnavailable")
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.pixelSize: 16
        }
    }

    // --- The tab -------------------------------------------------------------
    TabPageScaffold {
        id: page
        objectName: "profile-page"
        anchors.fill: parent
        visible: profileState.visitor !== "none"
        refresh: function() { return new Promise(resolve => profileState.refresh(resolve)) }

        SpacedColumn {
            gap: 16

            RowLayout {
                objectName: "profile-header"
                spacing: 8

                PageHeader {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    title: screen.t("profile")
                }
                Loader {
                    Layout.alignment: Qt.AlignTop
                    sourceComponent: AreaSeams.noticeBell
                }
                Rectangle {
                    objectName: "profile-refresh-button"
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: screen.metrics.scale(40)
                    Layout.preferredHeight: screen.metrics.scale(40)
                    radius: width / 2
                    color: refreshTouch.pressed || activeFocus ? screen.faded(Theme.colors.primary, 0.12) : "transparent"
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: screen.t("refresh")
                    Keys.onReturnPressed: profileState.refresh()
                    Keys.onSpacePressed: profileState.refresh()
                    AppIcon {
                        anchors.centerIn: parent
                        codePoint: 0xF021
                        size: screen.metrics.iconSize(20) * 0.8
                        color: Theme.colors.onSurface
                    }
                    MouseArea {
                        id: refreshTouch
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: profileState.refresh()
                    }
                    HoverToolTip {
                        objectName: "profile-refresh-tooltip"
                        shown: refreshTouch.containsMouse
                        text: screen.t("refresh")
                    }
                }
            }

            ProfileBody {
                id: body
                head: accountColumn
                second: preferences
                paneA: generalSection
                paneB: helpSection
                aside: profileState.visitor === "guest" || profileState.visitor === "member" ? logoutRow : null
            }
        }
    }

    // --- Account column ------------------------------------------------------
    SpacedColumn {
        id: accountColumn
        objectName: "profile-account-column"
        gap: 16

        ProfileSignInCard {
            visible: profileState.visitor === "signedOut"
            height: visible ? implicitHeight : 0
            screenState: profileState
        }

        ProfileMemberCard {
            visible: profileState.visitor === "guest" || profileState.visitor === "member"
            height: visible ? implicitHeight : 0
            screenState: profileState
        }

        Column {
            id: quickAccess
            objectName: "profile-quick-access"
            visible: profileState.visitor === "signedOut"
            height: visible ? implicitHeight : 0
            spacing: 12
            readonly property bool oneRow: width >= 600

            SectionTitle { title: screen.t("userInfo") }

            Grid {
                objectName: "profile-quick-access-grid"
                width: parent.width
                columns: quickAccess.oneRow ? 4 : 2
                spacing: 10
                readonly property real cell: (width - (columns - 1) * spacing) / columns

                Repeater {
                    model: [
                        {key: "profile-wallet-entry", accent: "#149B74", icon: 0xF555, label: "walletShortcut", to: "/wallet"},
                        {key: "profile-orders-entry", accent: "#00AFC8", icon: 0xF145, label: "orders", to: "/order"},
                        {key: "profile-devices-entry", accent: "#45DAE9", icon: 0xF3FA, label: "devices", to: "/device"},
                        {key: "profile-referral-entry", accent: "#07527A", icon: 0xF234, label: "referral", to: "/referral"}
                    ]
                    ProfileShortcutTile {
                        required property var modelData
                        objectName: modelData.key
                        width: parent.cell
                        accent: modelData.accent
                        icon: modelData.icon
                        label: screen.t(modelData.label)
                        value: screen.t("viewDetails")
                        onTapped: profileState.openShortcut(modelData.to)
                    }
                }
            }
        }
    }

    // --- Preferences ---------------------------------------------------------
    Column {
        id: preferences
        objectName: "profile-preferences"
        spacing: 12

        SectionTitle { title: screen.t("preferencesSection") }

        Row {
            id: preferenceCards
            width: parent.width
            spacing: 12
            readonly property real cardWidth: (width - spacing) / 2
            readonly property real cardHeight: Math.max(themeCard.implicitHeight, languageCard.implicitHeight)

            ProfileThemeCard {
                id: themeCard
                width: preferenceCards.cardWidth
                height: preferenceCards.cardHeight
                screenState: profileState
            }
            ProfileLanguageCard {
                id: languageCard
                width: preferenceCards.cardWidth
                height: preferenceCards.cardHeight
                screenState: profileState
            }
        }
    }

    // --- General -------------------------------------------------------------
    Column {
        id: generalSection
        objectName: "profile-general-section"
        spacing: 12

        SectionTitle { title: screen.t("generalSection") }

        ProfileMenuItem {
            objectName: "profile-rate-speed-entry"
            visible: profileState.visitor === "guest" || profileState.visitor === "member"
            height: visible ? implicitHeight : 0
            width: parent.width
            icon: 0xF625
            title: screen.t("rateTheSpeed")
            onTapped: profileState.showRatingDialog()
        }
        ProfileMenuItem {
            objectName: "profile-homepage-entry"
            width: parent.width
            icon: 0xF0AC
            title: screen.t("homepage")
            onTapped: profileState.openWebsite()
        }
        ExpandableTile {
            objectName: "profile-about-entry"
            width: parent.width
            icon: 0xF3ED
            boxedIcon: true
            iconKey: "profile-about-icon-box"
            title: screen.messages ? screen.messages.aboutApp(screen.messages.appName) : ""
            isExpanded: profileState.aboutExpanded
            activeFocusOnTab: true
            Keys.onReturnPressed: profileState.onVersionTap()
            Keys.onSpacePressed: profileState.onVersionTap()
            onTap: profileState.onVersionTap()
            body: Component {
                Column {
                    objectName: "profile-about-body"
                    spacing: 16
                    width: parent ? parent.width : 300
                    Row {
                        spacing: 12
                        RoundedImage {
                            width: 40
                            height: 40
                            radius: 12
                            source: "assets/logo.png"
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                text: screen.t("appName")
                                textFormat: Text.PlainText
                                color: Theme.colors.onSurface
                                font.weight: Font.DemiBold
                                font.pixelSize: 15
                            }
                            Text {
                                objectName: "profile-about-version"
                                visible: profileState.appVersion !== ""
                                text: screen.t("version") + " " + profileState.appVersion
                                textFormat: Text.PlainText
                                color: screen.faded(Theme.colors.onSurface, 0.6)
                                font.pixelSize: 13
                            }
                        }
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: screen.messages ? screen.messages.aboutDescription(screen.messages.appName) : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        lineHeight: 1.5
                        color: Theme.colors.onSurface
                        font.pixelSize: 14
                    }
                }
            }
        }
    }

    // --- Help ----------------------------------------------------------------
    Column {
        id: helpSection
        objectName: "profile-help-section"
        spacing: 12

        SectionTitle { title: screen.t("privacyAndSupport") }

        ProfileMenuItem {
            objectName: "profile-terms-entry"
            width: parent.width
            icon: 0xF02D
            title: screen.t("termsOfUse")
            onTapped: profileState.openTermsOfUse()
        }
        ProfileMenuItem {
            objectName: "profile-privacy-entry"
            width: parent.width
            icon: 0xF3ED
            title: screen.t("privacyPolicy")
            onTapped: profileState.openPrivacyPolicy()
        }
        ProfileMenuItem {
            objectName: "profile-support-entry"
            width: parent.width
            icon: 0xF590
            title: screen.t("supportMenuItem")
            trailing: profileState.unreadTicketReply ? supportDot : null
            onTapped: profileState.openSupport()
        }
    }

    Component {
        id: supportDot
        Row {
            spacing: 8
            Rectangle {
                objectName: "profile-support-dot"
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: Theme.colors.error
            }
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                codePoint: LayoutMirroring.enabled ? 0xF053 : 0xF054
                size: 12
                color: screen.faded(Theme.colors.onSurface, 0.35)
            }
        }
    }

    // --- Logout --------------------------------------------------------------
    ProfileMenuItem {
        id: logoutRow
        objectName: "profile-logout-entry"
        visible: profileState.visitor === "guest" || profileState.visitor === "member"
        icon: 0xF2F5
        title: screen.t("logout")
        iconColor: "#CCF44336"
        titleColor: "#CCF44336"
        onTapped: profileState.tapLogout()
    }

    Component {
        id: guestLogoutText
        Text {
            objectName: "profile-logout-guest-warning"
            width: parent ? parent.width : 320
            horizontalAlignment: Text.AlignLeft
            padding: 20
            topPadding: 16
            text: screen.t("guestDataWarning")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.onSurface
            font.pixelSize: 14
        }
    }
    Component {
        id: memberLogoutText
        Text {
            objectName: "profile-logout-confirmation"
            width: parent ? parent.width : 320
            horizontalAlignment: Text.AlignLeft
            padding: 20
            topPadding: 16
            text: screen.t("confirmLogout")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.onSurface
            font.pixelSize: 14
        }
    }
    Component {
        id: logoutActions
        Row {
            spacing: 12
            width: parent ? parent.width : 320
            AppDialogButton {
                objectName: "profile-logout-cancel"
                width: (parent.width - parent.spacing) / 2
                label: screen.t("cancel")
                activeFocusOnTab: true
                onClicked: ModalRoute.close()
            }
            AppDialogButton {
                objectName: "profile-logout-confirm"
                width: (parent.width - parent.spacing) / 2
                label: screen.t("logout")
                isPrimary: true
                color: "#CCF44336"
                activeFocusOnTab: true
                onClicked: profileState.confirmLogout()
            }
        }
    }

    // --- Language sheet ------------------------------------------------------
    Component {
        id: languageRows
        Flickable {
            objectName: "profile-language-sheet"
            width: parent ? parent.width : 320
            height: Math.min(contentHeight, 420)
            contentHeight: rows.height
            clip: true
            Column {
                id: rows
                width: parent.width
                Repeater {
                    model: profileState.languageOptions
                    Rectangle {
                        required property var modelData
                        objectName: "profile-language-option-" + modelData.code
                        width: rows.width
                        height: 48
                        radius: 8
                        color: optionTouch.pressed || activeFocus ? screen.faded(Theme.colors.primary, 0.1) : "transparent"
                        activeFocusOnTab: true
                        Keys.onReturnPressed: profileState.selectLanguage(modelData.code)
                        Keys.onSpacePressed: profileState.selectLanguage(modelData.code)
                        Text {
                            anchors.left: parent.left
                            anchors.leftMargin: 20
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.name
                            textFormat: Text.PlainText
                            color: Theme.colors.onSurface
                            font.pixelSize: 15
                            font.weight: modelData.selected ? Font.DemiBold : Font.Normal
                        }
                        AppIcon {
                            objectName: "profile-language-check"
                            visible: modelData.selected
                            anchors.right: parent.right
                            anchors.rightMargin: 20
                            anchors.verticalCenter: parent.verticalCenter
                            codePoint: 0xF00C
                            size: 16
                            color: Theme.colors.primary
                        }
                        MouseArea {
                            id: optionTouch
                            anchors.fill: parent
                            enabled: profileState.hasSettings
                            cursorShape: Qt.PointingHandCursor
                            onClicked: profileState.selectLanguage(modelData.code)
                        }
                    }
                }
            }
        }
    }
    Component {
        id: languageClose
        AppDialogButton {
            objectName: "profile-language-close"
            label: screen.t("close")
            isPrimary: true
            onClicked: ModalRoute.close()
        }
    }
}
