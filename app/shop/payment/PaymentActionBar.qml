import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui
import Quorval.Shop

// The bar along the sheet's bottom: the leave button (a third of the
// width) and the state's primary action (two thirds).
Rectangle {
    id: bar
    required property PaymentScreenState screen
    readonly property var metrics: Responsive.metrics
    function s(x) { return metrics.scale(x) }

    implicitHeight: row.implicitHeight + 2 * s(16)
    color: Theme.colors.surface

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: Theme.colors.outlineVariant
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: bar.s(16)
        spacing: bar.s(12)

        AppButton {
            id: leave
            objectName: "payment-leave-button"
            variant: "outlined"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.preferredHeight: 52
            enabled: bar.screen.leaveEnabled
            text: bar.screen.isCancelling ? "" : bar.screen.leaveLabel
            onClicked: bar.screen.leave()
            LoadingSpinner {
                objectName: "payment-leave-spinner"
                anchors.centerIn: parent
                visible: bar.screen.isCancelling
                size: 18
                strokeWidth: 2
            }
        }
        AppButton {
            objectName: "payment-primary-button"
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            Layout.preferredHeight: 52
            enabled: bar.screen.primaryEnabled
            text: bar.screen.primaryLabel
            font.weight: Font.Bold
            onClicked: bar.screen.primaryAction()
        }
    }
}
