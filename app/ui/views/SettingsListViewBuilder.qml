import QtQuick
import Quorval.Ui

// A vertical list whose items `itemBuilder` makes lazily, as they scroll
// into view; like SettingsListView it follows the settings store through
// `settingsRevision`. The list is its own scroll controller.
ListView {
    id: list
    objectName: "settings-list-view-builder"

    property alias itemBuilder: list.delegate
    property alias itemCount: list.model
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
    model: 0

    SettingsRevision { id: revision }
}
