import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.L10n
import Quorval.Ui
import Quorval.Support

// The notices views in a language of their own over a messenger layer: the
// notices screen, or a header row with the bell.
LocalizationScope {
    id: stage

    property string mode: "screen"
    readonly property Item view: loader.item
    // The bell's last way out.
    property string navigated

    locale: "en"
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: Theme.scaffoldBackground
    }

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: stage.mode === "bell" ? bellPage : screenPage
    }

    Component {
        id: screenPage
        NoticesScreen {}
    }

    Component {
        id: bellPage
        PageBackdrop {
            PageHeader {
                objectName: "stage-header"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 20
                title: LocalizationScope.messages ? LocalizationScope.messages.dashboard : ""

                NoticeBell {
                    onNavigate: location => stage.navigated = location
                }
            }
        }
    }

    MessengerLayer {
        objectName: "stage-messenger"
        root: true
        anchors.fill: parent
        z: 100
    }
}
