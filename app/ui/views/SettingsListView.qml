import QtQml.Models
import QtQuick
import Quorval.Ui

// A vertical list of the given views that follows the settings store: its
// views see `settingsRevision` move on at every change of the settings.
// Without a settings store it is a plain list. The padding is the list's
// margins; `boundsBehavior` is its scroll physics.
ListView {
    id: list
    objectName: "settings-list-view"

    default property alias items: views.children
    property real padding: 0
    property real leftPadding: padding
    property real topPadding: padding
    property real rightPadding: padding
    property real bottomPadding: padding
    readonly property int settingsRevision: revision.count

    leftMargin: leftPadding
    topMargin: topPadding
    rightMargin: rightPadding
    bottomMargin: bottomPadding
    clip: true
    model: ObjectModel { id: views }

    SettingsRevision { id: revision }
}
