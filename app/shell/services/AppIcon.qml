import QtQuick
import QtQuick.Layouts
import Quorval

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
    // The glyph at half size inside a ring, for the icons "in a circle,
    // outlined" that the font has no single glyph for.
    property bool ringed: false

    // The free font's regular face has no shopping bag: its outline is
    // drawn instead.
    readonly property bool drawnOutline: regular && !brand && codePoint === 0xF290
    readonly property string glyph: codePoint > 0 ? String.fromCodePoint(codePoint) : ""
    readonly property string faceStyle: brand || regular ? "Regular" : "Solid"
    readonly property int faceWeight: brand || regular ? Font.Normal : Font.Black

    width: size
    height: size
    // Layouts size by preference, not by the explicit size.
    Layout.preferredWidth: size
    Layout.preferredHeight: size
    text: ringed || drawnOutline ? "" : glyph
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    font.family: brand ? IconFont.brandsFamily : IconFont.family
    font.styleName: faceStyle
    font.weight: faceWeight
    font.pixelSize: Math.max(1, Math.round(size))
    Accessible.ignored: true

    Loader {
        anchors.fill: parent
        active: icon.ringed
        sourceComponent: Item {
            // The regular face's circle.
            Text {
                objectName: "app-icon-ring"
                anchors.fill: parent
                text: String.fromCodePoint(0xF111)
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: icon.color
                font.family: IconFont.family
                font.styleName: "Regular"
                font.weight: Font.Normal
                font.pixelSize: icon.font.pixelSize
            }
            Text {
                objectName: "app-icon-ringed-glyph"
                anchors.fill: parent
                text: icon.glyph
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: icon.color
                font.family: icon.font.family
                font.styleName: icon.faceStyle
                font.weight: icon.faceWeight
                font.pixelSize: Math.max(1, Math.round(icon.size / 2))
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: icon.drawnOutline
        sourceComponent: ShoppingBagOutline {
            objectName: "shopping-bag-outline"
            size: icon.size
            color: icon.color
        }
    }
}
