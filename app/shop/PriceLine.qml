import QtQuick
import Quorval.Core

// One price of a plan card: a was-price struck through, or a price.
Text {
    property bool struck: false
    property bool strong: false

    visible: text !== ""
    textFormat: Text.PlainText
    font.pixelSize: strong ? 16 : 13
    font.weight: strong ? 600 : 400
    font.strikeout: struck
    color: struck ? Theme.colors.onSurfaceVariant : Theme.colors.onSurface
}
