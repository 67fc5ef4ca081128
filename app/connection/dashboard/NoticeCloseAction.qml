import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Connection

// A notice's close beside its title: an x with the localised "Close" as
// its tooltip.
IconAction {
    objectName: "dialog-close"
    codePoint: 0xF00D
    size: 18
    color: Theme.colors.onSurface
    tooltip: LocalizationScope.messages ? LocalizationScope.messages.close : ""
    onActivated: ModalRoute.close()
}
