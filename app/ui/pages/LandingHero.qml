import QtQuick
import Quorval.Core
import Quorval.Ui

// The landing page: the connected pose beside (from 720 wide) or above the
// logo, title, tagline, checks and version, on the landing backdrop.
Item {
    id: hero

    property string title: ""
    property string subtitle: ""
    property string versionText: ""
    property Item checks: null
    readonly property bool wide: PageLayout.landingWide(width)
    readonly property real pictureSide: PageLayout.heroSide(width, height)
    readonly property color textColor: Theme.dark ? "#F0F7F8" : "#072738"

    onChecksChanged: {
        if (checks)
            checks.parent = checksSlot
    }

    LandingBackdropPainter {
        anchors.fill: parent
        accentColor: "#16BFD8"
        isDark: Theme.dark
    }

    Flickable {
        id: scroll
        objectName: "landing-scroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, block.height + 48)
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds

        Item {
            id: block
            objectName: "landing-block"
            width: Math.min(940, Math.max(0, scroll.width - 48))
            height: hero.wide ? Math.max(hero.pictureSide, textColumn.height) : hero.pictureSide + 20 + textColumn.height
            x: (scroll.width - width) / 2
            y: Math.max(24, (scroll.contentHeight - height) / 2)

            // In the wide layout each side takes half the row, 40 apart.
            readonly property real half: (width - 40) / 2

            Item {
                id: pictureCell
                width: hero.wide ? block.half : block.width
                height: hero.pictureSide
                y: hero.wide ? (block.height - height) / 2 : 0

                Image {
                    objectName: "landing-hero-image"
                    width: hero.pictureSide
                    height: hero.pictureSide
                    anchors.centerIn: parent
                    source: "qrc:/assets/quorval/pose_connected.png"
                    sourceSize.width: Math.ceil(hero.pictureSide * Screen.devicePixelRatio)
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    mipmap: true
                    asynchronous: true
                    Accessible.ignored: true
                }
            }

            Column {
                id: textColumn
                width: hero.wide ? block.half : block.width
                x: hero.wide ? block.half + 40 : 0
                y: hero.wide ? (block.height - height) / 2 : hero.pictureSide + 20

                RoundedImage {
                    objectName: "landing-logo"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 56
                    height: 56
                    radius: 13
                    source: "qrc:/assets/logo.png"
                }
                Item { width: 1; height: 18 }
                Text {
                    objectName: "landing-title"
                    width: parent.width
                    text: hero.title
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: hero.wide ? 34 : 26
                    font.weight: 700
                    font.letterSpacing: 0.4
                    color: hero.textColor
                }
                Item { width: 1; height: 10 }
                Text {
                    objectName: "landing-subtitle"
                    width: parent.width
                    text: hero.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 14
                    lineHeight: 1.55
                    color: hero.textColor
                    opacity: 0.72
                }
                Item { width: 1; height: 24 }
                Item {
                    id: checksSlot
                    objectName: "landing-checks"
                    width: parent.width
                    height: hero.checks ? hero.checks.height : 0
                }
                Item {
                    width: 1
                    height: 18
                    visible: hero.versionText !== ""
                }
                Text {
                    objectName: "landing-version"
                    width: parent.width
                    visible: hero.versionText !== ""
                    text: hero.versionText
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 11
                    color: hero.textColor
                    opacity: 0.6
                }
            }
        }
    }
}
