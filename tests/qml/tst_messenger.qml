import QtQuick
import QtTest
import Quorval.Ui

// The messenger and the dialog form as views call them.
Item {
    id: stage
    width: 640
    height: 480

    Item {
        id: page
        anchors.fill: parent
    }

    MessengerLayer {
        id: layer
        root: true
        anchors.fill: parent
    }

    Component {
        id: body
        Text { objectName: "qml-dialog-body"; text: "Body" }
    }

    Component {
        id: chooser
        AppDialogButton {
            objectName: "qml-dialog-yes"
            label: "Yes"
            isPrimary: true
            onClicked: ModalRoute.close("yes")
        }
    }

    TestCase {
        name: "Messenger"
        when: windowShown

        // Whether the dialog's panel has slid all the way up.
        function sheetIsUp() {
            const sheet = findChild(layer, "app-dialog-sheet")
            const panel = findChild(layer, "app-dialog")
            return sheet !== null && panel !== null && panel.y === sheet.height - panel.height
        }

        function cleanup() {
            layer.hideSnackBar()
            tryCompare(layer, "routeCount", 0)
            // Gone, not only closed: the next test finds its own views.
            tryVerify(function() { return !findChild(layer, "app-dialog-sheet") })
        }

        function test_aNewSnackBarReplacesTheCurrentOne() {
            VmxMessenger.showSuccess(page, "First")
            compare(layer.snackBar.message, "First")
            VmxMessenger.showError(page, "Second")
            verify(layer.snackBarShown)
            compare(layer.snackBar.message, "Second")
            compare(layer.snackBar.durationMs, 2500)
            const message = findChild(layer, "snack-bar-message")
            compare(message.text, "Second")
        }

        function test_theInfoActionRunsItsCallback() {
            let runs = 0
            VmxMessenger.showInfo(page, "Connected elsewhere", 3000, "Open", function() { runs += 1 })
            compare(layer.snackBar.actionLabel, "Open")
            compare(layer.snackBar.durationMs, 3000)
            const button = findChild(layer, "snack-bar-action")
            tryVerify(function() { return button.visible })
            // Clicked once the bar has faded in.
            tryCompare(findChild(layer, "snack-bar"), "opacity", 1)
            mouseClick(button)
            compare(runs, 1)
        }

        function test_infoWithoutADurationShowsForOneAndAHalfSeconds() {
            VmxMessenger.showInfo(null, "Hint")
            compare(layer.snackBar.durationMs, 1500)
            verify(!layer.snackBar.hasAction)
        }

        function test_showAppDialogAnswersTheChosenResult() {
            let answer = "none yet"
            const route = VmxMessenger.showAppDialog(page, "Pick one", {codePoint: 0xF05A}, body, chooser)
            verify(route)
            route.then(function(result) { answer = result })
            let yes = null
            tryVerify(function() { yes = findChild(layer, "qml-dialog-yes"); return yes && yes.visible })
            verify(findChild(layer, "qml-dialog-body"))
            tryVerify(sheetIsUp)
            mouseClick(yes)
            compare(answer, "yes")
        }

        function test_aTapOutsideTheDialogAnswersNone() {
            let answer = "none yet"
            const route = VmxMessenger.showAppDialog(page, "Pick one", 0xF05A, body, chooser, "#E53935")
            route.then(function(result) { answer = result })
            tryVerify(function() { const yes = findChild(layer, "qml-dialog-yes"); return yes && yes.visible })
            tryVerify(sheetIsUp)
            mouseClick(stage, stage.width / 2, 20)
            compare(answer, undefined)
        }
    }
}
