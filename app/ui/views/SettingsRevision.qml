import QtQuick
import Quorval

// Counts the settings store's change notifications, for views that follow
// the settings without reading anything from them.
QtObject {
    property int count: 0

    property Connections watch: Connections {
        target: Providers.settings
        ignoreUnknownSignals: true
        function onChanged() { ++count }
    }
}
