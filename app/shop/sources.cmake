# Included from app/shop/CMakeLists.txt: the shop area's own files.
target_sources(app_shop PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/bonus_texts.cpp ${CMAKE_CURRENT_LIST_DIR}/bonus_texts.h
    ${CMAKE_CURRENT_LIST_DIR}/membership_status.cpp ${CMAKE_CURRENT_LIST_DIR}/membership_status.h
    ${CMAKE_CURRENT_LIST_DIR}/order_texts.cpp ${CMAKE_CURRENT_LIST_DIR}/order_texts.h
    ${CMAKE_CURRENT_LIST_DIR}/payment_launcher.cpp ${CMAKE_CURRENT_LIST_DIR}/payment_launcher.h
    ${CMAKE_CURRENT_LIST_DIR}/shop_dependencies.cpp ${CMAKE_CURRENT_LIST_DIR}/shop_dependencies.h
    ${CMAKE_CURRENT_LIST_DIR}/shop_logging.cpp ${CMAKE_CURRENT_LIST_DIR}/shop_logging.h
    ${CMAKE_CURRENT_LIST_DIR}/shop_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/shop_screen.h
)
qt_target_qml_sources(app_shop QML_FILES
    OrdersScreen.qml
    PaymentSheet.qml
    ProductGrid.qml
    ProductTile.qml
    ShopBody.qml
    ShopScreen.qml
)
