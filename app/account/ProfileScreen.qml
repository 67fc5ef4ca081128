import QtQuick
import Quorval.Ui

// Filled in by its own area; the router already builds it with its final
// name and arguments.
PageBackdrop {
    objectName: "profile-screen"

    // Set by the route when the query's showLoginGuide is "true".
    property bool showLoginGuide: false
}
