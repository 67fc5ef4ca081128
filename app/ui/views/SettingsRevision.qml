import QtQuick
import Quorval.Core

// Counts the settings store's change notifications, for views that follow
// the settings without reading anything from them.
QtObject {
    property int count: 0

    property Connections watch: Connections {
        target: ProviderTree.settings
        ignoreUnknownSignals: true
        function onChanged() { ++count }
    }
}
