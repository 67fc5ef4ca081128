import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Support

// The user's support tickets: "My Tickets" and the "New Ticket" form under
// one header, and in their place the open ticket's conversation with the
// reply box. The state holds everything; this lays it out.
PageBackdrop {
    id: screen
    objectName: "support-screen"

    readonly property SupportScreenState screenState: screenState
    readonly property var messages: LocalizationScope.messages
    readonly property var metrics: Responsive.metrics
    readonly property color primary: Theme.colors.primary
    readonly property color ink: Theme.colors.onSurface
    property int tabIndex: 0
    function s(x) { return metrics.scale(x) }
    function text(name, fallback) { return messages ? messages[name] : fallback }
    function faded(alpha) { return Qt.rgba(ink.r, ink.g, ink.b, alpha) }
    function toneColor(tone) {
        return tone === "red" ? "#F44336" : tone === "orange" ? "#FF9800" : faded(0.5)
    }

    SupportScreenState {
        id: screenState
        view: screen
        onFormCleared: {
            FormRules.clearTextField(subjectField)
            FormRules.clearTextField(messageField)
        }
        onReplyCleared: FormRules.clearTextField(replyField)
        onTabRequested: index => screen.tabIndex = index
        onScrollToBottomRequested: scrollTimer.restart()
        onLeaveRequested: screen.goBack()
    }

    // After the next frame, when the new bubbles are laid out.
    Timer {
        id: scrollTimer
        interval: 0
        onTriggered: conversation.scrollToEnd()
    }

    Component.onCompleted: screenState.attach()
    Component.onDestruction: screenState.dispose()

    // The app's router, set by the root navigator that shows this page;
    // this area may not name its type.
    property var router: null
    function goBack() {
        if (screen.router)
            screen.router.pop()
    }

    NumberAnimation on opacity {
        from: 0; to: 1; duration: 500
        easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
    }

    ColumnLayout {
        id: page
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, screen.s(820))
        height: parent.height
        spacing: 0

        // Header: back, title (with the open ticket's subject), refresh.
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: screen.s(16)
            spacing: screen.s(12)

            Rectangle {
                objectName: "support-back-button"
                implicitWidth: screen.s(40)
                implicitHeight: screen.s(40)
                radius: screen.metrics.radius(12)
                color: backTap.pressed ? Qt.rgba(screen.primary.r, screen.primary.g, screen.primary.b, 0.15)
                                       : Qt.rgba(screen.primary.r, screen.primary.g, screen.primary.b, 0.08)
                Accessible.role: Accessible.Button
                Accessible.name: screen.text("backLabel", "Back")

                AppIcon {
                    anchors.centerIn: parent
                    codePoint: screen.LayoutMirroring.enabled ? 0xF061 : 0xF060
                    size: screen.metrics.iconSize(18)
                    color: screen.ink
                }
                TapHandler { id: backTap; onTapped: screenState.tapBack() }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: screen.s(2)

                Text {
                    objectName: "support-title"
                    Layout.fillWidth: true
                    text: screenState.hasOpenTicket ? screenState.shownTicket.title
                                                    : screen.text("supportTitle", "Support")
                    textFormat: Text.PlainText
                    // Mirrored with the layout, whatever the text's own direction.
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    font.pixelSize: screen.metrics.fontSize(22)
                    font.weight: Font.Bold
                    color: screen.ink
                }

                Text {
                    objectName: "support-open-subject"
                    visible: screenState.hasOpenTicket && screenState.shownTicket.hasSubject
                    Layout.fillWidth: true
                    text: screenState.hasOpenTicket ? screenState.shownTicket.subject : ""
                    textFormat: Text.PlainText
                    // Mirrored with the layout, whatever the text's own direction.
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: screen.metrics.fontSize(13)
                    color: screen.faded(0.6)
                }
            }

            Item {
                objectName: "support-refresh-button"
                implicitWidth: screen.s(40)
                implicitHeight: screen.s(40)
                Accessible.role: Accessible.Button
                Accessible.name: screen.text("refresh", "Refresh")
                Basic.ToolTip.visible: refreshHover.hovered
                Basic.ToolTip.text: screen.text("refresh", "Refresh")

                LoadingSpinner {
                    anchors.centerIn: parent
                    visible: screenState.refreshBusy
                    size: 20
                    strokeWidth: 2
                }
                AppIcon {
                    anchors.centerIn: parent
                    visible: !screenState.refreshBusy
                    codePoint: 0xF021
                    size: screen.metrics.iconSize(18)
                    color: screen.ink
                }
                HoverHandler { id: refreshHover }
                TapHandler {
                    enabled: !screenState.refreshBusy
                    onTapped: screenState.tapRefresh()
                }
            }
        }

        // Tab bar.
        Item {
            visible: !screenState.hasOpenTicket
            Layout.fillWidth: true
            Layout.leftMargin: screen.s(16)
            Layout.rightMargin: screen.s(16)
            implicitHeight: screen.s(44)

            Row {
                anchors.fill: parent

                Item {
                    objectName: "support-tab-my-tickets"
                    width: parent.width / 2
                    height: parent.height
                    Text {
                        anchors.centerIn: parent
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: screen.text("myTickets", "My Tickets")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: screen.metrics.fontSize(15)
                        font.weight: screen.tabIndex === 0 ? Font.DemiBold : Font.Normal
                        color: screen.tabIndex === 0 ? screen.primary : screen.faded(0.6)
                    }
                    TapHandler { onTapped: screen.tabIndex = 0 }
                }

                Item {
                    objectName: "support-tab-new-ticket"
                    width: parent.width / 2
                    height: parent.height
                    Text {
                        anchors.centerIn: parent
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: screen.text("newTicket", "New Ticket")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: screen.metrics.fontSize(15)
                        font.weight: screen.tabIndex === 1 ? Font.DemiBold : Font.Normal
                        color: screen.tabIndex === 1 ? screen.primary : screen.faded(0.6)
                    }
                    TapHandler { onTapped: screen.tabIndex = 1 }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: screen.faded(0.12)
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width / 2
                height: screen.s(3)
                radius: height / 2
                color: screen.primary
                x: (screen.LayoutMirroring.enabled ? 1 - screen.tabIndex : screen.tabIndex) * parent.width / 2
                Behavior on x {
                    NumberAnimation {
                        duration: 300
                        easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 0.1, 0.25, 1, 1, 1]
                    }
                }
            }
        }

        // The two tab views side by side; the tab index slides them.
        Item {
            id: tabs
            visible: !screenState.hasOpenTicket
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            Item {
                id: strip
                width: tabs.width * 2
                height: tabs.height
                x: -(screen.LayoutMirroring.enabled ? 1 - screen.tabIndex : screen.tabIndex) * tabs.width
                Behavior on x {
                    NumberAnimation {
                        duration: 300
                        easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 0.1, 0.25, 1, 1, 1]
                    }
                }

                // My Tickets.
                Item {
                    id: listTab
                    x: screen.LayoutMirroring.enabled ? tabs.width : 0
                    width: tabs.width
                    height: tabs.height

                    LoadingSpinner {
                        objectName: "support-loading"
                        anchors.centerIn: parent
                        visible: screenState.isLoading
                    }

                    Column {
                        objectName: screenState.showLoadError ? "support-load-error" : "support-empty-state"
                        visible: !screenState.isLoading && (screenState.showEmpty || screenState.showLoadError)
                        anchors.centerIn: parent
                        width: parent.width - 2 * screen.s(24)
                        spacing: screen.s(12)

                        AppIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            codePoint: screenState.showLoadError ? 0xF071 : 0xF590
                            size: screen.metrics.iconSize(56)
                            color: screenState.showLoadError ? Theme.colors.error : screen.faded(0.3)
                        }
                        Text {
                            objectName: "support-empty-title"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: screenState.showLoadError ? screen.text("somethingWentWrong", "Something went wrong")
                                                            : screen.text("noTicketsYet", "No tickets yet")
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: screen.metrics.fontSize(17)
                            font.weight: Font.DemiBold
                            color: screen.faded(0.75)
                        }
                        Text {
                            visible: screenState.showEmpty
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: screen.text("createTicketToGetHelp", "Create a ticket to get help")
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: screen.metrics.fontSize(14)
                            color: screen.faded(0.5)
                        }
                        Text {
                            objectName: "support-empty-new-ticket"
                            visible: screenState.showEmpty
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: screen.text("newTicket", "New Ticket")
                            textFormat: Text.PlainText
                            font.pixelSize: screen.metrics.fontSize(15)
                            font.weight: Font.DemiBold
                            color: screen.primary
                            TapHandler { onTapped: screen.tabIndex = 1 }
                        }
                    }

                    PullToRefresh {
                        visible: !screenState.isLoading && ticketList.count > 0
                        anchors.fill: parent
                        refresh: function() { return new Promise(resolve => screenState.pullRefresh(resolve)) }

                        ListView {
                            id: ticketList
                            objectName: "support-ticket-list"
                            model: screenState.tickets
                            spacing: screen.s(12)
                            topMargin: screen.s(16)
                            bottomMargin: screen.s(16)
                            boundsBehavior: Flickable.StopAtBounds
                            // The delegates reach the screen only through the list.
                            signal ticketTapped(int index)
                            onTicketTapped: index => screenState.tapTicket(index)
                            delegate: TicketCard {
                                required property int index
                                required property var modelData
                                ticket: modelData
                                x: metrics.scale(16)
                                width: ListView.view.width - 2 * metrics.scale(16)
                                onTapped: ListView.view.ticketTapped(index)
                            }
                        }
                    }
                }

                // New Ticket.
                Flickable {
                    id: formTab
                    objectName: "support-new-ticket-form"
                    x: screen.LayoutMirroring.enabled ? 0 : tabs.width
                    width: tabs.width
                    height: tabs.height
                    contentWidth: width
                    contentHeight: form.implicitHeight + 2 * screen.s(20)
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true

                    ColumnLayout {
                        id: form
                        x: screen.s(20)
                        y: screen.s(20)
                        width: formTab.width - 2 * screen.s(20)
                        spacing: 0

                        Item { implicitHeight: screen.s(4) }

                        RowLayout {
                            Layout.fillWidth: true
                            Text {
                                Layout.fillWidth: true
                                text: screen.text("subject", "Subject")
                                textFormat: Text.PlainText
                                font.pixelSize: screen.metrics.fontSize(15)
                                font.weight: Font.DemiBold
                                color: screen.ink
                            }
                            Text {
                                objectName: "support-subject-counter"
                                text: screenState.subjectCounter
                                textFormat: Text.PlainText
                                font.pixelSize: screen.metrics.fontSize(12)
                                color: screen.toneColor(screenState.subjectTone)
                            }
                        }
                        Item { implicitHeight: screen.s(8) }
                        AppTextField {
                            id: subjectField
                            objectName: "support-subject-field"
                            Layout.fillWidth: true
                            placeholderText: screen.text("enterSubject", "Enter subject")
                            // Room for the envelope at the field's start.
                            leftPadding: screen.LayoutMirroring.enabled ? Theme.input.paddingHorizontal : screen.s(40)
                            rightPadding: screen.LayoutMirroring.enabled ? screen.s(40) : Theme.input.paddingHorizontal
                            // The state holds the limit, in characters as they are
                            // seen; the field takes back what it kept.
                            onTextChanged: {
                                screenState.subject = text
                                if (screenState.subject !== text) {
                                    const caret = Math.min(cursorPosition, screenState.subject.length)
                                    text = screenState.subject
                                    cursorPosition = caret
                                }
                            }
                            onAccepted: messageField.forceActiveFocus()
                            Keys.onTabPressed: messageField.forceActiveFocus()
                            AppIcon {
                                x: screen.LayoutMirroring.enabled ? parent.width - width - screen.s(12) : screen.s(12)
                                anchors.verticalCenter: parent.verticalCenter
                                codePoint: 0xF0E0
                                regular: true
                                size: screen.metrics.iconSize(16)
                                color: screen.faded(0.5)
                            }
                        }

                        Item { implicitHeight: screen.s(24) }

                        RowLayout {
                            Layout.fillWidth: true
                            Text {
                                Layout.fillWidth: true
                                text: screen.text("message", "Message")
                                textFormat: Text.PlainText
                                font.pixelSize: screen.metrics.fontSize(15)
                                font.weight: Font.DemiBold
                                color: screen.ink
                            }
                            Text {
                                objectName: "support-message-counter"
                                text: screenState.messageCounter
                                textFormat: Text.PlainText
                                font.pixelSize: screen.metrics.fontSize(12)
                                color: screen.toneColor(screenState.messageTone)
                            }
                        }
                        Item { implicitHeight: screen.s(8) }
                        // 5 to 8 lines; a longer message scrolls inside.
                        Basic.ScrollView {
                            Layout.fillWidth: true
                            Layout.preferredHeight: Math.min(Math.max(messageField.contentHeight,
                                                                      5 * messageField.lineHeight),
                                                             8 * messageField.lineHeight)
                                                    + messageField.topPadding + messageField.bottomPadding
                            contentWidth: availableWidth
                            Basic.TextArea {
                                id: messageField
                                objectName: "support-message-field"
                                readonly property real lineHeight: font.pixelSize * 1.4
                                placeholderText: screen.text("describeYourIssue",
                                                             "Describe your issue or question in detail...")
                                wrapMode: TextEdit.Wrap
                                font.pixelSize: 15
                                color: Theme.colors.onSurface
                                placeholderTextColor: Theme.colors.onSurfaceVariant
                                padding: Theme.input.paddingHorizontal
                                onTextChanged: {
                                    // The input stops at the limit, a paste included,
                                    // never inside a character.
                                    screenState.message = text
                                    if (screenState.message !== text) {
                                        const caret = Math.min(cursorPosition, screenState.message.length)
                                        text = screenState.message
                                        cursorPosition = caret
                                    }
                                }
                                background: Rectangle {
                                    radius: Theme.input.radius
                                    color: Theme.input.filled ? Theme.input.fillColor : "transparent"
                                    border.width: messageField.activeFocus ? Theme.input.focusedBorderWidth
                                                                           : Theme.input.borderWidth
                                    border.color: messageField.activeFocus ? Theme.input.focusedBorderColor
                                                                           : Theme.input.borderColor
                                }
                            }
                        }

                        Item { implicitHeight: screen.s(32) }

                        PrimaryButton {
                            objectName: "support-submit-button"
                            Layout.fillWidth: true
                            label: screen.text("submitTicket", "Submit Ticket")
                            icon: 0xF1D8
                            isLoading: screenState.isSubmitting
                            onPressed: screenState.tapSubmit()
                        }

                        Item { implicitHeight: screen.s(24) }

                        Rectangle {
                            objectName: "support-response-time"
                            Layout.fillWidth: true
                            implicitHeight: infoRow.implicitHeight + 2 * screen.s(16)
                            radius: screen.metrics.radius(12)
                            color: Qt.rgba(screen.primary.r, screen.primary.g, screen.primary.b, 0.05)
                            border.width: 1
                            border.color: Qt.rgba(screen.primary.r, screen.primary.g, screen.primary.b, 0.2)

                            RowLayout {
                                id: infoRow
                                x: screen.s(16)
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 2 * screen.s(16)
                                spacing: screen.s(12)
                                AppIcon {
                                    codePoint: 0xF05A
                                    size: screen.metrics.iconSize(20)
                                    color: screen.primary
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: screen.s(2)
                                    Text {
                                        Layout.fillWidth: true
                                        text: screen.text("responseTime", "Response Time")
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        font.pixelSize: screen.metrics.fontSize(14)
                                        font.weight: Font.DemiBold
                                        color: screen.ink
                                    }
                                    Text {
                                        Layout.fillWidth: true
                                        text: screen.text("typicallyRespondWithin",
                                                          "We typically respond within 24-48 hours")
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        font.pixelSize: screen.metrics.fontSize(13)
                                        color: screen.faded(0.6)
                                    }
                                }
                            }
                        }
                        Item { implicitHeight: screen.s(16) }
                    }
                }
            }
        }

        // The open ticket.
        Item {
            objectName: "support-detail"
            visible: screenState.hasOpenTicket
            Layout.fillWidth: true
            Layout.fillHeight: true

            LoadingSpinner {
                anchors.centerIn: parent
                visible: screenState.isLoadingDetail
            }

            ColumnLayout {
                anchors.fill: parent
                visible: !screenState.isLoadingDetail
                spacing: 0

                Rectangle {
                    objectName: "support-detail-header"
                    Layout.fillWidth: true
                    Layout.leftMargin: screen.s(16)
                    Layout.rightMargin: screen.s(16)
                    implicitHeight: headerRow.implicitHeight + 2 * screen.s(12)
                    radius: screen.metrics.radius(12)
                    color: Qt.rgba(screen.primary.r, screen.primary.g, screen.primary.b, 0.05)
                    border.width: 1
                    border.color: Qt.rgba(screen.primary.r, screen.primary.g, screen.primary.b, 0.2)

                    RowLayout {
                        id: headerRow
                        x: screen.s(12)
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 2 * screen.s(12)
                        TicketStatusChip {
                            label: screenState.hasOpenTicket ? screenState.shownTicket.statusLabel : ""
                            tone: screenState.hasOpenTicket ? screenState.shownTicket.statusColor : "#9E9E9E"
                            icon: screenState.hasOpenTicket ? screenState.shownTicket.statusIcon : 0
                        }
                        Item { Layout.fillWidth: true }
                        Text {
                            text: screenState.hasOpenTicket ? screenState.shownTicket.created : ""
                            textFormat: Text.PlainText
                            font.pixelSize: screen.metrics.fontSize(12)
                            color: screen.faded(0.6)
                        }
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    Column {
                        anchors.centerIn: parent
                        visible: conversation.count === 0
                        spacing: screen.s(8)
                        AppIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            codePoint: 0xF590
                            size: screen.metrics.iconSize(48)
                            color: screen.faded(0.3)
                        }
                        Text {
                            text: screen.text("typeYourMessage", "Type your message...")
                            textFormat: Text.PlainText
                            color: screen.faded(0.5)
                        }
                    }

                    ListView {
                        id: conversation
                        objectName: "support-message-list"
                        anchors.fill: parent
                        anchors.leftMargin: screen.s(16)
                        anchors.rightMargin: screen.s(16)
                        topMargin: screen.s(16)
                        bottomMargin: screen.s(8)
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: screenState.messages
                        delegate: MessageBubble {
                            required property var modelData
                            message: modelData
                            width: ListView.view.width
                            maxBubbleWidth: ListView.view.width * 0.75
                        }

                        // A detail just shown is laid out after this frame.
                        property bool scrollWhenLaidOut: false
                        onHeightChanged: {
                            if (scrollWhenLaidOut && height > 0) {
                                scrollWhenLaidOut = false
                                scrollToEnd()
                            }
                        }
                        function scrollToEnd() {
                            if (!screenState.hasOpenTicket)
                                return
                            if (height <= 0) {
                                scrollWhenLaidOut = true
                                return
                            }
                            const from = contentY
                            // Builds the last bubbles; its offset overshoots
                            // a conversation shorter than the view.
                            positionViewAtEnd()
                            const top = originY - topMargin
                            const bottom = Math.max(top, originY + contentHeight + bottomMargin - height)
                            const to = Math.max(top, Math.min(contentY, bottom))
                            contentY = from
                            scrollAnimation.to = to
                            scrollAnimation.restart()
                        }
                        NumberAnimation {
                            id: scrollAnimation
                            target: conversation
                            property: "contentY"
                            duration: 300
                            easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
                        }
                    }
                }

                // The reply box.
                Rectangle {
                    objectName: "support-reply-box"
                    Layout.fillWidth: true
                    implicitHeight: replyColumn.implicitHeight + 2 * screen.s(12)
                    color: Theme.colors.surface

                    Rectangle {
                        anchors.bottom: parent.top
                        width: parent.width
                        height: screen.s(6)
                        gradient: Gradient {
                            GradientStop { position: 0; color: "transparent" }
                            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, Theme.dark ? 0.25 : 0.06) }
                        }
                    }

                    ColumnLayout {
                        id: replyColumn
                        x: screen.s(16)
                        y: screen.s(12)
                        width: parent.width - 2 * screen.s(16)
                        spacing: screen.s(4)

                        Text {
                            objectName: "support-reply-counter"
                            Layout.alignment: Qt.AlignRight
                            visible: screenState.replyCounter.length > 0
                            text: screenState.replyCounter
                            textFormat: Text.PlainText
                            font.pixelSize: screen.metrics.fontSize(11)
                            color: screen.toneColor(screenState.replyTone)
                        }

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: screen.s(8)

                            // 1 to 3 lines; a longer reply scrolls inside.
                            Basic.ScrollView {
                                Layout.fillWidth: true
                                Layout.preferredHeight: Math.min(Math.max(replyField.contentHeight,
                                                                          replyField.lineHeight),
                                                                 3 * replyField.lineHeight)
                                                        + replyField.topPadding + replyField.bottomPadding
                                contentWidth: availableWidth
                                Basic.TextArea {
                                    id: replyField
                                    objectName: "support-reply-field"
                                    readonly property real lineHeight: font.pixelSize * 1.4
                                    placeholderText: screen.text("typeYourMessage", "Type your message...")
                                    wrapMode: TextEdit.Wrap
                                    font.pixelSize: 15
                                    color: Theme.colors.onSurface
                                    placeholderTextColor: Theme.colors.onSurfaceVariant
                                    padding: screen.s(12)
                                    Keys.onReturnPressed: event => {
                                        if (event.modifiers & Qt.ShiftModifier) {
                                            event.accepted = false
                                            return
                                        }
                                        screenState.tapSendReply()
                                    }
                                    Keys.onEnterPressed: screenState.tapSendReply()
                                    onTextChanged: {
                                        screenState.reply = text
                                        if (screenState.reply !== text) {
                                            const caret = Math.min(cursorPosition, screenState.reply.length)
                                            text = screenState.reply
                                            cursorPosition = caret
                                        }
                                    }
                                    background: Rectangle {
                                        radius: screen.metrics.radius(20)
                                        color: Theme.input.filled ? Theme.input.fillColor : "transparent"
                                        border.width: replyField.activeFocus ? Theme.input.focusedBorderWidth
                                                                             : Theme.input.borderWidth
                                        border.color: replyField.activeFocus ? Theme.input.focusedBorderColor
                                                                             : Theme.input.borderColor
                                    }
                                }
                            }

                            Rectangle {
                                objectName: "support-send-button"
                                Layout.alignment: Qt.AlignBottom
                                implicitWidth: screen.s(48)
                                implicitHeight: screen.s(48)
                                radius: width / 2
                                color: screenState.isSending ? "#9E9E9E" : screen.primary
                                Accessible.role: Accessible.Button

                                LoadingSpinner {
                                    anchors.centerIn: parent
                                    visible: screenState.isSending
                                    size: 20
                                    strokeWidth: 2
                                    color: "white"
                                }
                                AppIcon {
                                    id: sendIcon
                                    anchors.centerIn: parent
                                    visible: !screenState.isSending
                                    codePoint: 0xF1D8
                                    size: screen.metrics.iconSize(18)
                                    color: "white"
                                    // The plane flies the way the text runs.
                                    transform: Scale {
                                        origin.x: sendIcon.width / 2
                                        xScale: screen.LayoutMirroring.enabled ? -1 : 1
                                    }
                                }
                                TapHandler {
                                    enabled: !screenState.isSending
                                    onTapped: screenState.tapSendReply()
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
