# Included from app/CMakeLists.txt: the shell's part of app_core.
# The QML type registration names headers by file name alone.
target_include_directories(app_core PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/app_configuration.cpp ${CMAKE_CURRENT_LIST_DIR}/app_configuration.h
    ${CMAKE_CURRENT_LIST_DIR}/app_constants.cpp ${CMAKE_CURRENT_LIST_DIR}/app_constants.h
    ${CMAKE_CURRENT_LIST_DIR}/app_folders.cpp ${CMAKE_CURRENT_LIST_DIR}/app_folders.h
    ${CMAKE_CURRENT_LIST_DIR}/app_locale.cpp ${CMAKE_CURRENT_LIST_DIR}/app_locale.h
    ${CMAKE_CURRENT_LIST_DIR}/app_main.cpp ${CMAKE_CURRENT_LIST_DIR}/app_main.h
    ${CMAKE_CURRENT_LIST_DIR}/app_messenger.cpp ${CMAKE_CURRENT_LIST_DIR}/app_messenger.h
    ${CMAKE_CURRENT_LIST_DIR}/device_identity.cpp ${CMAKE_CURRENT_LIST_DIR}/device_identity.h
    ${CMAKE_CURRENT_LIST_DIR}/key_value_store.cpp ${CMAKE_CURRENT_LIST_DIR}/key_value_store.h
    ${CMAKE_CURRENT_LIST_DIR}/package_info.cpp ${CMAKE_CURRENT_LIST_DIR}/package_info.h
    ${CMAKE_CURRENT_LIST_DIR}/platform_appearance.cpp ${CMAKE_CURRENT_LIST_DIR}/platform_appearance.h
    ${CMAKE_CURRENT_LIST_DIR}/providers.cpp ${CMAKE_CURRENT_LIST_DIR}/providers.h
    ${CMAKE_CURRENT_LIST_DIR}/root_app.cpp ${CMAKE_CURRENT_LIST_DIR}/root_app.h
    ${CMAKE_CURRENT_LIST_DIR}/session_storage.cpp ${CMAKE_CURRENT_LIST_DIR}/session_storage.h
    ${CMAKE_CURRENT_LIST_DIR}/settings_caches.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_config_stale.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_json.cpp ${CMAKE_CURRENT_LIST_DIR}/settings_json.h
    ${CMAKE_CURRENT_LIST_DIR}/settings_keys.h
    ${CMAKE_CURRENT_LIST_DIR}/settings_load.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_provider.cpp ${CMAKE_CURRENT_LIST_DIR}/settings_provider.h
    ${CMAKE_CURRENT_LIST_DIR}/shell_logging.cpp ${CMAKE_CURRENT_LIST_DIR}/shell_logging.h
    ${CMAKE_CURRENT_LIST_DIR}/startup_trace.cpp ${CMAKE_CURRENT_LIST_DIR}/startup_trace.h
    ${CMAKE_CURRENT_LIST_DIR}/store_status.h
    ${CMAKE_CURRENT_LIST_DIR}/theme.cpp ${CMAKE_CURRENT_LIST_DIR}/theme.h
    ${CMAKE_CURRENT_LIST_DIR}/theme_mode.h
    ${CMAKE_CURRENT_LIST_DIR}/theme_state.cpp ${CMAKE_CURRENT_LIST_DIR}/theme_state.h
    ${CMAKE_CURRENT_LIST_DIR}/view_loader.cpp ${CMAKE_CURRENT_LIST_DIR}/view_loader.h
)
qt_target_qml_sources(app_core QML_FILES
    shell/AppButton.qml
    shell/AppCard.qml
    shell/AppChip.qml
    shell/AppDivider.qml
    shell/AppProgressBar.qml
    shell/AppSwitch.qml
    shell/AppTextField.qml
    shell/RootApp.qml
    shell/FailureView.qml
    shell/StorageFailureView.qml
)
