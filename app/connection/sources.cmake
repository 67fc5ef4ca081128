# Included from app/CMakeLists.txt: the connection's part of app_core.
# The QML type registration names headers by file name alone.
target_include_directories(app_core PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/connection_logging.cpp ${CMAKE_CURRENT_LIST_DIR}/connection_logging.h
    ${CMAKE_CURRENT_LIST_DIR}/network_monitor.cpp ${CMAKE_CURRENT_LIST_DIR}/network_monitor.h
    ${CMAKE_CURRENT_LIST_DIR}/node_selection_controller.cpp ${CMAKE_CURRENT_LIST_DIR}/node_selection_controller.h
    ${CMAKE_CURRENT_LIST_DIR}/vmx_channel.cpp ${CMAKE_CURRENT_LIST_DIR}/vmx_channel.h
    ${CMAKE_CURRENT_LIST_DIR}/vmx_provider.cpp ${CMAKE_CURRENT_LIST_DIR}/vmx_provider.h
)
qt_target_qml_sources(app_core QML_FILES
    connection/DashboardScreen.qml
)
