# Included from app/ui/CMakeLists.txt: the shared views, their painters and
# motion, and pull to refresh.
target_include_directories(app_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/box_shadow.cpp ${CMAKE_CURRENT_LIST_DIR}/box_shadow.h
    ${CMAKE_CURRENT_LIST_DIR}/entrance_animation.cpp ${CMAKE_CURRENT_LIST_DIR}/entrance_animation.h
    ${CMAKE_CURRENT_LIST_DIR}/list_screen_frame.cpp ${CMAKE_CURRENT_LIST_DIR}/list_screen_frame.h
    ${CMAKE_CURRENT_LIST_DIR}/membership_style.cpp ${CMAKE_CURRENT_LIST_DIR}/membership_style.h
    ${CMAKE_CURRENT_LIST_DIR}/text_masks.cpp ${CMAKE_CURRENT_LIST_DIR}/text_masks.h
    ${CMAKE_CURRENT_LIST_DIR}/landing_backdrop_painter.cpp ${CMAKE_CURRENT_LIST_DIR}/landing_backdrop_painter.h
    ${CMAKE_CURRENT_LIST_DIR}/motion_curves.cpp ${CMAKE_CURRENT_LIST_DIR}/motion_curves.h
    ${CMAKE_CURRENT_LIST_DIR}/pull_indicator.cpp ${CMAKE_CURRENT_LIST_DIR}/pull_indicator.h
    ${CMAKE_CURRENT_LIST_DIR}/pull_pointer_tracker.cpp ${CMAKE_CURRENT_LIST_DIR}/pull_pointer_tracker.h
    ${CMAKE_CURRENT_LIST_DIR}/pull_to_refresh_state.cpp ${CMAKE_CURRENT_LIST_DIR}/pull_to_refresh_state.h
    ${CMAKE_CURRENT_LIST_DIR}/rounded_image.cpp ${CMAKE_CURRENT_LIST_DIR}/rounded_image.h
)
qt_target_qml_sources(app_ui QML_FILES
    views/AppBackButton.qml
    views/DiagonalWash.qml
    views/EntranceView.qml
    views/ExpandableTile.qml
    views/FocusInView.qml
    views/InfoRow.qml
    views/InfoSection.qml
    views/ListScreenFrame.qml
    views/LoadingSpinner.qml
    views/PageBackdrop.qml
    views/ProfileMenuItem.qml
    views/ProfileShortcutTile.qml
    views/ServiceUnavailableView.qml
    views/PullToRefresh.qml
    views/ScrollableTextBody.qml
    views/SectionCard.qml
    views/SectionTitle.qml
    views/SettingsListView.qml
    views/SettingsListViewBuilder.qml
    views/SettingsRevision.qml
    views/ShieldOutline.qml
    views/StaggeredEntry.qml
    views/ViewSwitchView.qml
)
# Compiled on its own in a unity build: its withAlpha has a namesake in
# landing_backdrop_painter.cpp.
quorval_unity_apart(${CMAKE_CURRENT_LIST_DIR}/pull_indicator.cpp)
