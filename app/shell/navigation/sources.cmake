# Included from app/shell/CMakeLists.txt: the router, its route table and guard,
# the root navigator and the app shell with its tabs.
target_include_directories(app_shell PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_shell PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/app_shell_state.cpp ${CMAKE_CURRENT_LIST_DIR}/app_shell_state.h
    ${CMAKE_CURRENT_LIST_DIR}/route_guard.cpp ${CMAKE_CURRENT_LIST_DIR}/route_guard.h
    ${CMAKE_CURRENT_LIST_DIR}/route_location.cpp ${CMAKE_CURRENT_LIST_DIR}/route_location.h
    ${CMAKE_CURRENT_LIST_DIR}/route_table.cpp ${CMAKE_CURRENT_LIST_DIR}/route_table.h
    ${CMAKE_CURRENT_LIST_DIR}/router.cpp ${CMAKE_CURRENT_LIST_DIR}/router.h
)
# Development builds can start the app at a route, theme and language.
if(QUORVAL_DEV_SEAMS)
    target_sources(app_shell PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/launch_options.cpp ${CMAKE_CURRENT_LIST_DIR}/launch_options.h)
endif()
qt_target_qml_sources(app_shell QML_FILES
    navigation/AppNavigator.qml
    navigation/AppShell.qml
    navigation/AppShellBottomBar.qml
    navigation/AppShellRail.qml
    navigation/TabNavigator.qml
)
