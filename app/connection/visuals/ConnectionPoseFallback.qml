import QtQuick
import Quorval.Core
import Quorval.Ui
import Quorval.Connection

// Shown in place of a pose picture that cannot be loaded.
Item {
    id: fallback

    property string visualState: "disconnected"

    AppIcon {
        objectName: "connection-pose-fallback"
        anchors.centerIn: parent
        // Verified for a live tunnel, the shield otherwise.
        codePoint: fallback.visualState === "connected" ? 0xF058 : 0xF3ED
        size: fallback.Responsive.metrics.iconSize(76)
        color: ConnectionVisuals.accent(fallback.visualState)
    }
}
