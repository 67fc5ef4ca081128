import QtQuick
import Quorval.Ui

// The messenger's layer over a window's pages: the snack bar, and the
// dialogs and sheets above it. The root view has the one with `root` set,
// which serves every caller that names no view.
MessengerHost {
    id: host
    objectName: "messenger-layer"

    appDialogComponent: Component { AppDialogSheet {} }
    sessionDialogComponent: Component { SessionExpiredDialog {} }

    SnackBarView {
        host: host
        // Above every sheet and dialog the host opens (they stack from 10 up).
        z: 1000000
    }
}
