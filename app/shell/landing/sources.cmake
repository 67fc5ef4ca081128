# Included from app/shell/CMakeLists.txt: the landing screen and its boot checks.
target_include_directories(app_shell PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_shell PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/bounded_wait.h
    ${CMAKE_CURRENT_LIST_DIR}/landing_check.cpp ${CMAKE_CURRENT_LIST_DIR}/landing_check.h
    ${CMAKE_CURRENT_LIST_DIR}/landing_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/landing_screen.h
    ${CMAKE_CURRENT_LIST_DIR}/landing_services.cpp ${CMAKE_CURRENT_LIST_DIR}/landing_services.h
)
qt_target_qml_sources(app_shell QML_FILES
    landing/LandingCheckChip.qml
    landing/LandingScreen.qml
    landing/LandingStatusPanel.qml
)
