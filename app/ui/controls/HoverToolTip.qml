import QtQuick

// The style's tooltip over the item it fills, shown while `shown` holds,
// after `delay`. The tooltip's own file, and QtQuick.Controls with it,
// loads the first time it is to show, not with the window's first frame.
Loader {
    id: hover

    property string text
    property bool shown: false
    property int delay: 500

    anchors.fill: parent
    active: false
    // Resolved here: a plain relative source would be taken from the file
    // that uses the tooltip.
    source: Qt.resolvedUrl("HoverToolTipTarget.qml")
    onShownChanged: if (shown) active = true

    Binding {
        target: hover.item
        property: "text"
        value: hover.text
        when: hover.status === Loader.Ready
    }
    Binding {
        target: hover.item
        property: "shown"
        value: hover.shown
        when: hover.status === Loader.Ready
    }
    Binding {
        target: hover.item
        property: "delay"
        value: hover.delay
        when: hover.status === Loader.Ready
    }
}
