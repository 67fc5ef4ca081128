import QtQuick
import Quorval.Core

// A padded text body that scrolls and stops at its ends; the caller gives
// the text view, styled as it likes.
Flickable {
    id: body
    objectName: "scrollable-text-body"

    default property alias text: holder.data

    readonly property var metrics: Responsive.metrics
    readonly property var insets: metrics.paddingOnly(24, 16, 24, 16)

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick
    contentWidth: width
    contentHeight: holder.childrenRect.height + insets.top + insets.bottom

    Item {
        id: holder
        x: body.insets.left
        y: body.insets.top
        width: body.width - body.insets.left - body.insets.right
        height: childrenRect.height

        onChildrenChanged: {
            for (let i = 0; i < children.length; ++i)
                children[i].width = Qt.binding(() => holder.width)
        }
    }
}
