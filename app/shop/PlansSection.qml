import QtQuick
import QtQuick.Layouts
import Quorval.Core
import Quorval.Ui

// The plans section: a progress card while the provider loads, the
// no-plans card, else one plan card per plan in the grid.
Item {
    id: section

    required property var shop
    required property var host

    height: implicitHeight
    implicitHeight: shop.plansLoading ? loadingCard.implicitHeight
                  : shop.plans.length === 0 ? emptyCard.implicitHeight : grid.implicitHeight

    StatusCard {
        id: loadingCard
        objectName: "shop-plans-loading"
        width: parent.width
        visible: section.shop.plansLoading
        LoadingSpinner { width: parent.width; height: 40; form: "medium" }
    }
    StatusCard {
        id: emptyCard
        objectName: "shop-plans-empty"
        width: parent.width
        visible: !section.shop.plansLoading && section.shop.plans.length === 0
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
                    PriceLine { text: tile.modelData.usdPrice; strong: true }
                    PriceLine { text: tile.modelData.audOriginalPrice; struck: true }
                    PriceLine { objectName: "shop-product-price"; text: tile.modelData.audPrice; strong: true }
                }
            }
        }
    }
}
