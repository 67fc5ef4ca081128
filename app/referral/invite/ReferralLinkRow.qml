import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui

// One referral link: its title and subtitle, then the link in a box with
// copy and share.
Column {
    id: row

    required property var screen
    property string link
    property string title
    property string subtitle
    property string keyPrefix: "referral-link"

    spacing: 0

    Text {
        width: row.width
        text: row.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: row.screen.f(14)
        font.weight: Font.DemiBold
        color: row.screen.withAlpha(row.screen.onSurface, 0.7)
    }
    Item { width: 1; height: row.screen.s(4) }
    Text {
        width: row.width
        text: row.subtitle
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: row.screen.f(12)
        color: row.screen.withAlpha(row.screen.onSurface, 0.55)
    }
    Item { width: 1; height: row.screen.s(12) }
    Rectangle {
        width: row.width
        implicitHeight: line.implicitHeight + 2 * row.screen.s(12)
        height: implicitHeight
        radius: row.screen.s(12)
        color: row.screen.withAlpha(row.screen.primary, 0.06)
        // A link reads left to right in every language (its text has no
        // right-to-left letters) and starts by its icon: the box keeps that
        // order in a mirrored page too.
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        border.width: 1
        border.color: row.screen.withAlpha(row.screen.primary, 0.2)

        RowLayout {
            id: line
            anchors.fill: parent
            anchors.margins: row.screen.s(12)
            spacing: row.screen.s(8)
            AppIcon {
                codePoint: 0xF0C1
                size: row.screen.metrics.iconSize(16)
                color: row.screen.primary
            }
            Text {
                objectName: row.keyPrefix + "-text"
                Layout.fillWidth: true
                text: row.link
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 4
                elide: Text.ElideRight
                font.family: "monospace"
                font.pixelSize: row.screen.f(13)
                font.weight: Font.DemiBold
                color: row.screen.onSurface
            }
            AppIcon {
                objectName: row.keyPrefix + "-copy"
                codePoint: 0xF0C5
                regular: true
                size: row.screen.metrics.iconSize(18)
                color: row.screen.primary
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -6
                    cursorShape: Qt.PointingHandCursor
                    onClicked: row.screen.screenState.copyLink(row.link)
                }
            }
            AppIcon {
                id: shareIcon
                objectName: row.keyPrefix + "-share"
                codePoint: 0xF1E0
                size: row.screen.metrics.iconSize(18)
                color: row.screen.primary
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -6
                    cursorShape: Qt.PointingHandCursor
                    onClicked: row.screen.screenState.tapShareText(shareIcon, row.link)
                }
            }
        }
    }
}
