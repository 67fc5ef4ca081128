import QtQuick
import Quorval.L10n
import Quorval.Ui

// A dialog's one action: "Close".
AppDialogButton {
    objectName: "dialog-close"
    label: LocalizationScope.messages ? LocalizationScope.messages.close : ""
    onClicked: ModalRoute.close()
}
