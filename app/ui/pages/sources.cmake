# Included from app/ui/CMakeLists.txt: the layout views the tab pages and
# the landing are built from.
target_include_directories(app_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/area_seams.cpp ${CMAKE_CURRENT_LIST_DIR}/area_seams.h
    ${CMAKE_CURRENT_LIST_DIR}/page_layout.cpp ${CMAKE_CURRENT_LIST_DIR}/page_layout.h
    ${CMAKE_CURRENT_LIST_DIR}/page_lifecycle.cpp ${CMAKE_CURRENT_LIST_DIR}/page_lifecycle.h
    ${CMAKE_CURRENT_LIST_DIR}/refresh_indicator_state.cpp ${CMAKE_CURRENT_LIST_DIR}/refresh_indicator_state.h
    ${CMAKE_CURRENT_LIST_DIR}/support_ticket_seam.h
)
qt_target_qml_sources(app_ui QML_FILES
    pages/LandingHero.qml
    pages/PageHeader.qml
    pages/RefreshIndicator.qml
    pages/SpacedColumn.qml
    pages/TabPageScaffold.qml
    pages/TwoPaneRow.qml
)
