import QtQuick
import Quorval.Referral

// A poster alone on a page, wide enough for a reader to find its code.
Item {
    id: stage
    width: 480
    height: 900

    property string link
    property string code
    readonly property Item capture: poster.captureArea

    ReferralPoster {
        id: poster
        width: 420
        link: stage.link
        code: stage.code
        days: 7
    }
}
