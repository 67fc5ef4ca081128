import QtQuick
import QtQuick.Layouts
import Quorval.Core

// One glyph of the app's icon font, addressed by code point and drawn
// centred in a square of its size, like the toolkit's icons.
Text {
    id: icon

    property int codePoint: 0
    property real size: 20
    // The regular (outline) face instead of the solid one.
    property bool regular: false
    // The brands face (payment and platform logos).
    property bool brand: false

    width: size
    height: size
    // Layouts size by preference, not by the explicit size.
    Layout.preferredWidth: size
    Layout.preferredHeight: size
    text: codePoint > 0 ? String.fromCodePoint(codePoint) : ""
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    font.family: brand ? IconFont.brandsFamily : IconFont.family
    font.styleName: brand || regular ? "Regular" : "Solid"
    font.weight: brand || regular ? Font.Normal : Font.Black
    font.pixelSize: Math.max(1, Math.round(size))
    Accessible.ignored: true
}
