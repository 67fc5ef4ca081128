import QtQuick
import Quorval.Ui

// A card brand's logo glyph of the icon font on a white card: the logos'
// letters are cut out of the glyph, and on a dark surface they would show
// that surface through a dark navy card.
Item {
    id: brand
    property int codePoint: 0
    property real size: 20
    property color color: "black"
    // The generic card glyph (outline style) instead of a brand's logo.
    property bool generic: false

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    // Smaller than the logo's card outline, so no white shows at its edge.
    Rectangle {
        anchors.centerIn: parent
        visible: !brand.generic
        width: brand.size * 0.9
        height: brand.size * 0.6
        radius: brand.size * 0.08
        color: "#FFFFFF"
    }
    AppIcon {
        anchors.centerIn: parent
        codePoint: brand.codePoint
        brand: !brand.generic
        regular: brand.generic
        size: brand.size
        color: brand.color
    }
}
