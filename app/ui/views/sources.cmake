# Included from app/CMakeLists.txt: the shared views, their painters and
# motion, and pull to refresh.
target_include_directories(app_core PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/box_shadow.cpp ${CMAKE_CURRENT_LIST_DIR}/box_shadow.h
    ${CMAKE_CURRENT_LIST_DIR}/entrance_animation.cpp ${CMAKE_CURRENT_LIST_DIR}/entrance_animation.h
    ${CMAKE_CURRENT_LIST_DIR}/landing_backdrop_painter.cpp ${CMAKE_CURRENT_LIST_DIR}/landing_backdrop_painter.h
    ${CMAKE_CURRENT_LIST_DIR}/motion_curves.cpp ${CMAKE_CURRENT_LIST_DIR}/motion_curves.h
    ${CMAKE_CURRENT_LIST_DIR}/pull_indicator.cpp ${CMAKE_CURRENT_LIST_DIR}/pull_indicator.h
    ${CMAKE_CURRENT_LIST_DIR}/pull_pointer_tracker.cpp ${CMAKE_CURRENT_LIST_DIR}/pull_pointer_tracker.h
    ${CMAKE_CURRENT_LIST_DIR}/pull_to_refresh_state.cpp ${CMAKE_CURRENT_LIST_DIR}/pull_to_refresh_state.h
    ${CMAKE_CURRENT_LIST_DIR}/rounded_image.cpp ${CMAKE_CURRENT_LIST_DIR}/rounded_image.h
)
qt_target_qml_sources(app_core QML_FILES
    shell/views/AppBackButton.qml
    shell/views/EntranceView.qml
    shell/views/ExpandableTile.qml
    shell/views/InfoRow.qml
    shell/views/InfoSection.qml
    shell/views/LoadingSpinner.qml
    shell/views/PageBackdrop.qml
    shell/views/PullToRefresh.qml
    shell/views/ScrollableTextBody.qml
    shell/views/SectionTitle.qml
    shell/views/SettingsListView.qml
    shell/views/SettingsListViewBuilder.qml
    shell/views/SettingsRevision.qml
    shell/views/ShieldOutline.qml
    shell/views/ViewSwitchView.qml
)
