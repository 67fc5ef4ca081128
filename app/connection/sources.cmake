# Included from app/connection/CMakeLists.txt: the connection's own files.
target_sources(app_connection PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/app_lifecycle_watch.cpp ${CMAKE_CURRENT_LIST_DIR}/app_lifecycle_watch.h
    ${CMAKE_CURRENT_LIST_DIR}/connection_logging.cpp ${CMAKE_CURRENT_LIST_DIR}/connection_logging.h
    ${CMAKE_CURRENT_LIST_DIR}/network_monitor.cpp ${CMAKE_CURRENT_LIST_DIR}/network_monitor.h
    ${CMAKE_CURRENT_LIST_DIR}/node_reorder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/node_selection_controller.cpp ${CMAKE_CURRENT_LIST_DIR}/node_selection_controller.h
    ${CMAKE_CURRENT_LIST_DIR}/probes/deferred.h
    ${CMAKE_CURRENT_LIST_DIR}/probes/network_probe.cpp ${CMAKE_CURRENT_LIST_DIR}/probes/network_probe.h
    ${CMAKE_CURRENT_LIST_DIR}/probes/probe_socket.h
    ${CMAKE_CURRENT_LIST_DIR}/probes/probe_scheduler.cpp ${CMAKE_CURRENT_LIST_DIR}/probes/probe_scheduler.h
    ${CMAKE_CURRENT_LIST_DIR}/service_log_lines.cpp ${CMAKE_CURRENT_LIST_DIR}/service_log_lines.h
    ${CMAKE_CURRENT_LIST_DIR}/vmx_channel.cpp ${CMAKE_CURRENT_LIST_DIR}/vmx_channel.h
    ${CMAKE_CURRENT_LIST_DIR}/vmx_provider.cpp ${CMAKE_CURRENT_LIST_DIR}/vmx_provider.h
    ${CMAKE_CURRENT_LIST_DIR}/vmx_service_log.cpp ${CMAKE_CURRENT_LIST_DIR}/vmx_service_log.h
)
qt_target_qml_sources(app_connection QML_FILES
    DashboardScreen.qml
)
# Compiled on their own in a unity build: each has its own instanceSlot
# (and millis, as node_reorder.cpp has).
quorval_unity_apart(${CMAKE_CURRENT_LIST_DIR}/node_selection_controller.cpp ${CMAKE_CURRENT_LIST_DIR}/probes/probe_scheduler.cpp ${CMAKE_CURRENT_LIST_DIR}/vmx_channel.cpp)
