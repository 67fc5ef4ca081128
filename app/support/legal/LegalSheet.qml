import QtQuick
import Quorval.Core
import Quorval.L10n
import Quorval.Ui

// One legal dialog's content and its close button, made for each opening
// with the text it shows. The text is the backend's own: plain, wrapped
// anywhere a word is too long.
QtObject {
    id: sheet

    property string text

    readonly property Component content: Component {
        Flickable {
            id: scroller
            objectName: "legal-text-scroll"
            readonly property var metrics: Responsive.metrics
            readonly property real inset: metrics.scale(24)
            contentWidth: width
            contentHeight: section.height + 2 * metrics.scale(16)
            boundsBehavior: Flickable.StopAtBounds

            InfoSection {
                id: section
                x: scroller.inset
                y: scroller.metrics.scale(16)
                width: scroller.width - 2 * scroller.inset

                Text {
                    objectName: "legal-text"
                    width: parent.width
                    text: sheet.text
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    lineHeight: 1.5
                    font.pixelSize: scroller.metrics.fontSize(14)
                    color: Theme.colors.onSurface
                }
            }
        }
    }

    readonly property Component action: Component {
        AppDialogButton {
            objectName: "legal-close-button"
            label: LocalizationScope.messages ? LocalizationScope.messages.close : "Close"
            isPrimary: true
            onClicked: ModalRoute.close()
        }
    }
}
