import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui

// The plans section: a progress card while the provider loads, the error
// card with its retry when the plans could not be fetched, the no-plans
// card, else one plan card per plan in the grid.
Item {
    id: section

    required property var shop
    required property var host

    height: implicitHeight
    readonly property bool failed: !shop.plansLoading && shop.plans.length === 0 && shop.plansError.length > 0

    implicitHeight: shop.plansLoading ? loadingCard.implicitHeight
                  : failed ? errorCard.implicitHeight
                  : shop.plans.length === 0 ? emptyCard.implicitHeight : grid.implicitHeight

    StatusCard {
        id: loadingCard
        objectName: "shop-plans-loading"
        width: parent.width
        visible: section.shop.plansLoading
        LoadingSpinner { width: parent.width; height: 40; form: "medium" }
    }
    StatusCard {
        id: errorCard
        objectName: "shop-plans-error"
        width: parent.width
        visible: section.failed
        Column {
            width: parent.width
            spacing: 8
            Text {
                width: parent.width
                text: section.host.t("somethingWentWrong")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.colors.onSurface
            }
            Text {
                objectName: "shop-plans-error-text"
                width: parent.width
                text: section.shop.plansError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 14
                color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.6)
            }
            AppButton {
                objectName: "shop-plans-retry"
                variant: "elevated"
                text: section.host.t("retry")
                onClicked: section.shop.retryPlans()
            }
        }
    }
    StatusCard {
        id: emptyCard
        objectName: "shop-plans-empty"
        width: parent.width
        visible: !section.shop.plansLoading && !section.failed && section.shop.plans.length === 0
        Text {
            width: parent.width
            text: section.host.t("noProductsAvailable")
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.6)
        }
    }
    ProductGrid {
        id: grid
        width: parent.width
        visible: !section.shop.plansLoading && section.shop.plans.length > 0

        Repeater {
            model: section.shop.plansLoading ? [] : section.shop.plans
            ProductTile {
                id: tile
                required property var modelData
                objectName: "shop-product-" + modelData.id
                title: modelData.title
                subtitle: modelData.subtitle
                badge: modelData.badge
                actionLabel: section.host.t("purchase")
                onTapped: section.shop.onPlanTap(modelData.id)
                body: Column {
                    spacing: 3
                    PriceLine { text: tile.modelData.usdAnchorPrice; struck: true }
                    PriceLine { objectName: "shop-product-usd-price"; text: tile.modelData.usdPrice; strong: true }
                    PriceLine { text: tile.modelData.audOriginalPrice; struck: true }
                    PriceLine { objectName: "shop-product-price"; text: tile.modelData.audPrice; strong: true }
                }
            }
        }
    }
}
