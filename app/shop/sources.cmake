# Included from app/CMakeLists.txt: the shop area's part of app_core.
qt_target_qml_sources(app_core QML_FILES
    shop/OrdersScreen.qml
    shop/ShopScreen.qml
)
