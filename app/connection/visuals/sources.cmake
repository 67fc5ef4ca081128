# Included from app/connection/CMakeLists.txt: the connect button, the pose
# pictures and their backdrop.
target_include_directories(app_connection PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_connection PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/connect_button.cpp ${CMAKE_CURRENT_LIST_DIR}/connect_button.h
    ${CMAKE_CURRENT_LIST_DIR}/connect_button_ring.cpp ${CMAKE_CURRENT_LIST_DIR}/connect_button_ring.h
    ${CMAKE_CURRENT_LIST_DIR}/connection_backdrop_painter.cpp ${CMAKE_CURRENT_LIST_DIR}/connection_backdrop_painter.h
    ${CMAKE_CURRENT_LIST_DIR}/connection_label_pill.cpp ${CMAKE_CURRENT_LIST_DIR}/connection_label_pill.h
    ${CMAKE_CURRENT_LIST_DIR}/connection_visual_state.cpp ${CMAKE_CURRENT_LIST_DIR}/connection_visual_state.h
    ${CMAKE_CURRENT_LIST_DIR}/connection_visuals.cpp ${CMAKE_CURRENT_LIST_DIR}/connection_visuals.h
)
qt_target_qml_sources(app_connection QML_FILES
    visuals/ConnectButton.qml
    visuals/ConnectionPoseFallback.qml
    visuals/ConnectionPoseImage.qml
    visuals/ConnectionPoseLayer.qml
)

