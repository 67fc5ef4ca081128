# Included from app/shop/CMakeLists.txt: the shop area's own files.
target_sources(app_shop PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/bonus_texts.cpp ${CMAKE_CURRENT_LIST_DIR}/bonus_texts.h
    ${CMAKE_CURRENT_LIST_DIR}/membership_status.cpp ${CMAKE_CURRENT_LIST_DIR}/membership_status.h
    ${CMAKE_CURRENT_LIST_DIR}/orders_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/orders_screen.h
    ${CMAKE_CURRENT_LIST_DIR}/order_texts.cpp ${CMAKE_CURRENT_LIST_DIR}/order_texts.h
    ${CMAKE_CURRENT_LIST_DIR}/plan_purchase_sheet.cpp ${CMAKE_CURRENT_LIST_DIR}/plan_purchase_sheet.h
    ${CMAKE_CURRENT_LIST_DIR}/payment_launcher.cpp ${CMAKE_CURRENT_LIST_DIR}/payment_launcher.h
    ${CMAKE_CURRENT_LIST_DIR}/shop_dependencies.cpp ${CMAKE_CURRENT_LIST_DIR}/shop_dependencies.h
    ${CMAKE_CURRENT_LIST_DIR}/shop_json.h
    ${CMAKE_CURRENT_LIST_DIR}/shop_page_state.cpp ${CMAKE_CURRENT_LIST_DIR}/shop_page_state.h
    ${CMAKE_CURRENT_LIST_DIR}/shop_logging.cpp ${CMAKE_CURRENT_LIST_DIR}/shop_logging.h
    ${CMAKE_CURRENT_LIST_DIR}/shop_purchase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shop_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/shop_screen.h
)
qt_target_qml_sources(app_shop QML_FILES
    BonusSection.qml
    CollapsibleSection.qml
    GuestPurchaseDialog.qml
    MembershipSection.qml
    OrderCard.qml
    OrdersScreen.qml
    PaymentSheet.qml
    PlanPurchaseSheet.qml
    PlansSection.qml
    PriceLine.qml
    ProductGrid.qml
    ProductTile.qml
    RoundStep.qml
    ShopBody.qml
    ShopScreen.qml
    StatusCard.qml
)
# Compiled on their own in a unity build: using-directives for std::chrono
# that would reach the sources after them, and a numberAt over a QVariantMap
# beside shop_json.h's over JSON.
quorval_unity_apart(${CMAKE_CURRENT_LIST_DIR}/membership_status.cpp ${CMAKE_CURRENT_LIST_DIR}/order_texts.cpp ${CMAKE_CURRENT_LIST_DIR}/shop_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/plan_purchase_sheet.cpp)
