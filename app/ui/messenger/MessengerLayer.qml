import QtQuick
import Quorval.Ui

// The messenger's layer over a window's pages: the snack bar, and the
// dialogs and sheets above it. The root view has the one with `root` set,
// which serves every caller that names no view.
MessengerHost {
    id: host
    objectName: "messenger-layer"

    // By file: they compile when the first dialog opens, not with the
    // window's first frame.
    appDialogSource: Qt.resolvedUrl("AppDialogSheet.qml")
    sessionDialogSource: Qt.resolvedUrl("SessionExpiredDialog.qml")

    SnackBarView {
        host: host
        // Above every sheet and dialog the host opens (they stack from 10 up).
        z: 1000000
    }
}
