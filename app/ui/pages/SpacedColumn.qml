import QtQuick

// Its children one above the other, each as wide as the column, with `gap`
// between neighbours only.
Column {
    id: column

    property real gap: 16

    function stretch() {
        for (let i = 0; i < children.length; ++i)
            children[i].width = Qt.binding(() => column.width)
    }

    spacing: gap
    onChildrenChanged: stretch()
    Component.onCompleted: stretch()
}
