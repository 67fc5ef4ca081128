import QtQuick
import Quorval.Core

// One price of a plan card: a was-price struck through, or a price.
Text {
    property bool struck: false
    property bool strong: false

    // As wide as the card's body, wrapping there: a price written out in
    // words (the Arabic currency names) would run past a narrow card.
    width: parent ? parent.width : implicitWidth
    visible: text !== ""
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font.pixelSize: strong ? 16 : 13
    font.weight: strong ? 600 : 400
    font.strikeout: struck
    color: struck ? Theme.colors.onSurfaceVariant : Theme.colors.onSurface
}
