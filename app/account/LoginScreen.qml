import QtQuick
import Quorval.Ui

// Filled in by its own area; the router already builds it with its final
// name and arguments.
PageBackdrop {
    objectName: "login-screen"
}
