import QtQuick
import QtTest
import Quorval.Core

// The tunnel statuses as views see them: the enum's values and their text.
TestCase {
    name: "TunnelStatus"

    function test_eachValueHasTheTextTheHostSends_data() {
        return [
            { tag: "stopped", status: TunnelStatus.Stopped, text: "STOPPED" },
            { tag: "starting", status: TunnelStatus.Starting, text: "STARTING" },
            { tag: "started", status: TunnelStatus.Started, text: "STARTED" },
            { tag: "stopping", status: TunnelStatus.Stopping, text: "STOPPING" },
            { tag: "invalid", status: TunnelStatus.Invalid, text: "INVALID" }
        ]
    }

    function test_eachValueHasTheTextTheHostSends(data) {
        verify(data.status !== undefined)
        compare(TunnelStatusText.of(data.status), data.text)
    }
}
