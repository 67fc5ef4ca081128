# Included from app/CMakeLists.txt: the connect button, the pose pictures
# and their backdrop, with the app's pictures as resources.
target_include_directories(app_core PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/connect_button.cpp ${CMAKE_CURRENT_LIST_DIR}/connect_button.h
    ${CMAKE_CURRENT_LIST_DIR}/connect_button_ring.cpp ${CMAKE_CURRENT_LIST_DIR}/connect_button_ring.h
    ${CMAKE_CURRENT_LIST_DIR}/connection_backdrop_painter.cpp ${CMAKE_CURRENT_LIST_DIR}/connection_backdrop_painter.h
    ${CMAKE_CURRENT_LIST_DIR}/connection_label_pill.cpp ${CMAKE_CURRENT_LIST_DIR}/connection_label_pill.h
    ${CMAKE_CURRENT_LIST_DIR}/connection_visual_state.cpp ${CMAKE_CURRENT_LIST_DIR}/connection_visual_state.h
    ${CMAKE_CURRENT_LIST_DIR}/connection_visuals.cpp ${CMAKE_CURRENT_LIST_DIR}/connection_visuals.h
)
qt_target_qml_sources(app_core QML_FILES
    connection/visuals/ConnectButton.qml
    connection/visuals/ConnectionPoseFallback.qml
    connection/visuals/ConnectionPoseImage.qml
    connection/visuals/ConnectionPoseLayer.qml
)

# The logo and the four poses, at ":/assets/logo.png" and
# ":/assets/quorval/pose_<state>.png" (drawn by tools/pictures).
qt_add_resources(app_core "app_pictures"
    PREFIX "/assets"
    BASE "${PROJECT_SOURCE_DIR}/assets"
    FILES
        "${PROJECT_SOURCE_DIR}/assets/logo.png"
        "${PROJECT_SOURCE_DIR}/assets/quorval/pose_connected.png"
        "${PROJECT_SOURCE_DIR}/assets/quorval/pose_connecting.png"
        "${PROJECT_SOURCE_DIR}/assets/quorval/pose_disconnected.png"
        "${PROJECT_SOURCE_DIR}/assets/quorval/pose_disconnecting.png")

# The tab page layout is the connection area's too.
include(${CMAKE_CURRENT_LIST_DIR}/../pages/sources.cmake)
