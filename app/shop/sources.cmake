# Included from app/shop/CMakeLists.txt: the shop area's own files.
qt_target_qml_sources(app_shop QML_FILES
    OrdersScreen.qml
    ProductGrid.qml
    ProductTile.qml
    ShopBody.qml
    ShopScreen.qml
)
