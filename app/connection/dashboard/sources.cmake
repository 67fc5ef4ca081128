# Included from app/connection/CMakeLists.txt: the dashboard's state and
# its parts (the connect flow, the expiry guard, the latency test, the
# status watch), the zone list's helpers and the views.
target_include_directories(app_connection PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_connection PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/country_helper.cpp ${CMAKE_CURRENT_LIST_DIR}/country_helper.h
    ${CMAKE_CURRENT_LIST_DIR}/dashboard_connect_flow.cpp ${CMAKE_CURRENT_LIST_DIR}/dashboard_connect_flow.h
    ${CMAKE_CURRENT_LIST_DIR}/dashboard_demo.cpp ${CMAKE_CURRENT_LIST_DIR}/dashboard_demo.h
    ${CMAKE_CURRENT_LIST_DIR}/dashboard_expiry_guard.cpp ${CMAKE_CURRENT_LIST_DIR}/dashboard_expiry_guard.h
    ${CMAKE_CURRENT_LIST_DIR}/dashboard_latency.cpp ${CMAKE_CURRENT_LIST_DIR}/dashboard_latency.h
    ${CMAKE_CURRENT_LIST_DIR}/dashboard_scope.cpp ${CMAKE_CURRENT_LIST_DIR}/dashboard_scope.h
    ${CMAKE_CURRENT_LIST_DIR}/dashboard_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/dashboard_screen.h
    ${CMAKE_CURRENT_LIST_DIR}/dashboard_services.cpp ${CMAKE_CURRENT_LIST_DIR}/dashboard_services.h
    ${CMAKE_CURRENT_LIST_DIR}/dashboard_status_watch.cpp ${CMAKE_CURRENT_LIST_DIR}/dashboard_status_watch.h
    ${CMAKE_CURRENT_LIST_DIR}/server_latency.cpp ${CMAKE_CURRENT_LIST_DIR}/server_latency.h
    ${CMAKE_CURRENT_LIST_DIR}/zone_list.cpp ${CMAKE_CURRENT_LIST_DIR}/zone_list.h
)
qt_target_qml_sources(app_connection QML_FILES
    dashboard/DialogCloseAction.qml
    dashboard/NoticeCloseAction.qml
    dashboard/GuestAccountCard.qml
    dashboard/IconAction.qml
    dashboard/LatencyBadge.qml
    dashboard/RouteModeControl.qml
    dashboard/RouteModeDialogContent.qml
    dashboard/ServiceLogSection.qml
    dashboard/StatusCard.qml
    dashboard/StatusNoticeBody.qml
    dashboard/UsageLine.qml
    dashboard/ZoneListView.qml
    dashboard/ZoneTile.qml
)
# Compiled on its own in a unity build: its textsFor has a namesake in
# vmx_provider.cpp.
quorval_unity_apart(${CMAKE_CURRENT_LIST_DIR}/dashboard_demo.cpp)
