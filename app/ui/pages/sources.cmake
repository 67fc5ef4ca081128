# Included from app/connection/visuals/sources.cmake: the layout views the
# tab pages and the landing are built from. The files named after the shop
# and profile sections only forward to them.
target_include_directories(app_core PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/page_layout.cpp ${CMAKE_CURRENT_LIST_DIR}/page_layout.h
    ${CMAKE_CURRENT_LIST_DIR}/refresh_indicator_state.cpp ${CMAKE_CURRENT_LIST_DIR}/refresh_indicator_state.h
)
qt_target_qml_sources(app_core QML_FILES
    connection/pages/LandingHero.qml
    connection/pages/PageHeader.qml
    connection/pages/ProductGrid.qml
    connection/pages/ProductTile.qml
    connection/pages/ProfileBody.qml
    connection/pages/RefreshIndicator.qml
    connection/pages/ShopBody.qml
    connection/pages/SpacedColumn.qml
    connection/pages/TabPageScaffold.qml
    connection/pages/TwoPaneRow.qml
)
