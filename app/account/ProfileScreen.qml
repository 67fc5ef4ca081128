import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui

// Filled in by its own area; the router already builds it with its final
// name and arguments.
PageBackdrop {
    objectName: "profile-screen"

    // Set by the route when the query's showLoginGuide is "true".
    property bool showLoginGuide: false

    // The header row with the notice bell at its end.
    PageHeader {
        objectName: "profile-header"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Responsive.metrics.scale(20)
        title: LocalizationScope.messages ? LocalizationScope.messages.profile : ""

        Loader { sourceComponent: AreaSeams.noticeBell }
    }
}
