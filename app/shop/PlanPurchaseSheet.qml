import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Api
import Quorval.Ui
import Quorval.Shop

// The plan sheet: one plan, its details and features, how many periods to
// buy, and the totals. Confirming closes it with the quantity; the close
// button, a tap beside it and a drag down close it without one.
ModalRoute {
    id: route
    objectName: "plan-purchase-sheet"

    property var plan: ({})
    readonly property var messages: LocalizationScope.messages
    readonly property color planColor: sheet.planColor === "transparent" || sheet.planColor === "#00000000"
                                       ? Theme.colors.primary : sheet.planColor
    property real dragOffset: 0
    property bool entered: false

    function t(name) { return messages ? messages[name] : "" }
    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    function durationText(days) { return messages ? Catalogue.periodDuration(messages, days) : "" }
    function totalDurationText(days) { return messages ? Catalogue.totalDuration(messages, days) : "" }

    exitDuration: 200
    Component.onCompleted: entered = true

    PlanPurchaseSheetState {
        id: sheet
        plan: route.plan
    }

    Rectangle {
        anchors.fill: parent
        color: "#8A000000"
        opacity: route.entered && route.open ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: route.dismiss()
    }

    Rectangle {
        id: panel
        objectName: "plan-sheet-panel"
        width: Math.min(route.width, 640)
        height: Math.min(column.implicitHeight, route.height * 0.85)
        anchors.horizontalCenter: parent.horizontalCenter
        y: (route.entered && route.open ? route.height - height : route.height) + route.dragOffset
        Behavior on y { enabled: !drag.active; NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
        radius: 24
        color: Theme.colors.surface

        MouseArea { anchors.fill: parent }

        ColumnLayout {
            id: column
            anchors.fill: parent
            spacing: 0

            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 76
                DragHandler {
                    id: drag
                    target: null
                    xAxis.enabled: false
                    onActiveTranslationChanged: route.dragOffset = Math.max(0, activeTranslation.y)
                    onActiveChanged: {
                        if (active)
                            return
                        if (route.dragOffset > panel.height / 3)
                            route.dismiss()
                        else
                            route.dragOffset = 0
                    }
                }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 10
                    width: 40
                    height: 4
                    radius: 2
                    color: route.withAlpha(Theme.colors.primary, 0.3)
                }
                RowLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 20
                    anchors.bottomMargin: 8
                    spacing: 12
                    AppIcon { codePoint: 0xF3ED; size: 22; color: route.planColor }
                    Text {
                        objectName: "plan-sheet-title"
                        Layout.fillWidth: true
                        text: route.messages ? Catalogue.productName(route.messages, route.plan.name || "") : ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 20
                        font.weight: 600
                        color: Theme.colors.onSurface
                    }
                    Item {
                        objectName: "plan-sheet-close"
                        Layout.preferredWidth: 36
                        Layout.preferredHeight: 36
                        AppIcon { anchors.centerIn: parent; codePoint: 0xF00D; size: 18; color: Theme.colors.onSurfaceVariant }
                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: route.dismiss() }
                    }
                }
            }

            Flickable {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: cards.implicitHeight
                contentHeight: cards.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                ColumnLayout {
                    id: cards
                    width: parent.width - 40
                    x: 20
                    spacing: 14

                    InfoSection {
                        Layout.fillWidth: true
                        title: route.t("packageDetails")
                        icon: 0xF05A
                        InfoRow { objectName: "plan-sheet-price"; label: route.t("price"); value: Catalogue.formatPrice(route.plan) }
                        InfoRow { objectName: "plan-sheet-period"; label: route.t("duration"); value: route.durationText(sheet.period) }
                        InfoRow {
                            objectName: "plan-sheet-discount"
                            visible: sheet.hasDiscount
                            label: route.t("discount")
                            value: sheet.discountPercent + "%"
                        }
                    }
                    InfoSection {
                        Layout.fillWidth: true
                        title: route.t("features")
                        icon: 0xF058
                        Repeater {
                            model: route.messages ? Catalogue.featureLines(route.messages) : []
                            RowLayout {
                                required property string modelData
                                width: parent ? parent.width : 300
                                spacing: 10
                                AppIcon { codePoint: 0xF00C; size: 14; color: route.planColor }
                                Text {
                                    Layout.fillWidth: true
                                    text: modelData
                                    textFormat: Text.PlainText
                                    wrapMode: Text.WordWrap
                                    font.pixelSize: 14
                                    color: Theme.colors.onSurface
                                }
                            }
                        }
                    }
                    InfoSection {
                        Layout.fillWidth: true
                        title: route.t("quantity")
                        icon: 0xF291
                        ColumnLayout {
                            width: parent ? parent.width : 300
                            spacing: 12
                            RowLayout {
                                Layout.alignment: Qt.AlignHCenter
                                spacing: 12
                                RoundStep {
                                    objectName: "plan-sheet-minus"
                                    codePoint: 0xF068
                                    enabled: sheet.canDecrement
                                    tint: route.planColor
                                    onActivated: sheet.decrement()
                                }
                                Rectangle {
                                    Layout.preferredWidth: 80
                                    Layout.preferredHeight: 44
                                    radius: 12
                                    color: route.withAlpha(route.planColor, 0.08)
                                    Text {
                                        objectName: "plan-sheet-quantity"
                                        anchors.centerIn: parent
                                        text: sheet.quantity
                                        font.pixelSize: 20
                                        font.weight: 700
                                        color: Theme.colors.onSurface
                                    }
                                }
                                RoundStep {
                                    objectName: "plan-sheet-plus"
                                    codePoint: 0xF067
                                    enabled: sheet.canIncrement
                                    tint: route.planColor
                                    onActivated: sheet.increment()
                                }
                            }
                            RowLayout {
                                Layout.alignment: Qt.AlignHCenter
                                spacing: 10
                                Repeater {
                                    model: [1, 3, 6, 12]
                                    Rectangle {
                                        required property int modelData
                                        readonly property bool chosen: sheet.quantity === modelData
                                        objectName: "plan-sheet-pick-" + modelData
                                        implicitWidth: 52
                                        implicitHeight: 34
                                        radius: 17
                                        color: chosen ? route.planColor : "transparent"
                                        border.width: 1
                                        border.color: route.planColor
                                        Text {
                                            anchors.centerIn: parent
                                            text: parent.modelData
                                            font.pixelSize: 14
                                            font.weight: 600
                                            color: parent.chosen ? "white" : route.planColor
                                        }
                                        MouseArea {
                                            anchors.fill: parent
                                            cursorShape: Qt.PointingHandCursor
                                            onClicked: sheet.quantity = parent.modelData
                                        }
                                    }
                                }
                            }
                        }
                    }
                    Item { Layout.preferredHeight: 4 }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: bar.implicitHeight + 32
                color: Theme.colors.surface
                AppDivider { width: parent.width }
                ColumnLayout {
                    id: bar
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 20
                    anchors.topMargin: 16
                    spacing: 12
                    RowLayout {
                        Layout.fillWidth: true
                        ColumnLayout {
                            spacing: 2
                            Text { text: route.t("total"); textFormat: Text.PlainText; font.pixelSize: 12; color: Theme.colors.onSurfaceVariant }
                            Text {
                                objectName: "plan-sheet-total"
                                text: Money.formatAud(sheet.totalPrice)
                                textFormat: Text.PlainText
                                font.pixelSize: 20
                                font.weight: 700
                                color: route.planColor
                            }
                        }
                        Item { Layout.fillWidth: true }
                        // A plain column: its texts keep to its end edge.
                        Column {
                            spacing: 2
                            Text {
                                anchors.right: parent.right
                                text: route.t("duration")
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                color: Theme.colors.onSurfaceVariant
                            }
                            Text {
                                objectName: "plan-sheet-total-days"
                                anchors.right: parent.right
                                text: route.totalDurationText(sheet.totalDays)
                                textFormat: Text.PlainText
                                font.pixelSize: 16
                                font.weight: 600
                                color: Theme.colors.onSurface
                            }
                        }
                    }
                    Rectangle {
                        objectName: "plan-sheet-confirm"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 52
                        radius: 14
                        color: route.planColor
                        Text {
                            anchors.centerIn: parent
                            text: route.t("purchaseNow")
                            textFormat: Text.PlainText
                            font.pixelSize: 16
                            font.weight: 700
                            color: "white"
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: route.close(sheet.quantity)
                        }
                    }
                }
            }
        }
    }
}
