# Included from app/core/CMakeLists.txt: the foundation's own files.
target_sources(app_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/app_constants.cpp ${CMAKE_CURRENT_LIST_DIR}/app_constants.h
    ${CMAKE_CURRENT_LIST_DIR}/answer_round.h
    ${CMAKE_CURRENT_LIST_DIR}/backend_time.cpp ${CMAKE_CURRENT_LIST_DIR}/backend_time.h
    ${CMAKE_CURRENT_LIST_DIR}/busy_count.h
    ${CMAKE_CURRENT_LIST_DIR}/app_exception.h
    ${CMAKE_CURRENT_LIST_DIR}/app_folders.cpp ${CMAKE_CURRENT_LIST_DIR}/app_folders.h
    ${CMAKE_CURRENT_LIST_DIR}/app_locale.cpp ${CMAKE_CURRENT_LIST_DIR}/app_locale.h
    ${CMAKE_CURRENT_LIST_DIR}/app_messenger.cpp ${CMAKE_CURRENT_LIST_DIR}/app_messenger.h
    ${CMAKE_CURRENT_LIST_DIR}/clock.cpp ${CMAKE_CURRENT_LIST_DIR}/clock.h
    ${CMAKE_CURRENT_LIST_DIR}/config_seal.cpp ${CMAKE_CURRENT_LIST_DIR}/config_seal.h
    ${CMAKE_CURRENT_LIST_DIR}/config_text.cpp ${CMAKE_CURRENT_LIST_DIR}/config_text.h
    ${CMAKE_CURRENT_LIST_DIR}/core_logging.cpp ${CMAKE_CURRENT_LIST_DIR}/core_logging.h
    ${CMAKE_CURRENT_LIST_DIR}/credential_store.h
    ${CMAKE_CURRENT_LIST_DIR}/elapsed_time.cpp ${CMAKE_CURRENT_LIST_DIR}/elapsed_time.h
    ${CMAKE_CURRENT_LIST_DIR}/device_identity.cpp ${CMAKE_CURRENT_LIST_DIR}/device_identity.h
    ${CMAKE_CURRENT_LIST_DIR}/json_read.cpp ${CMAKE_CURRENT_LIST_DIR}/json_read.h
    ${CMAKE_CURRENT_LIST_DIR}/key_value_store.cpp ${CMAKE_CURRENT_LIST_DIR}/key_value_store.h
    ${CMAKE_CURRENT_LIST_DIR}/keychain_credential_store.cpp ${CMAKE_CURRENT_LIST_DIR}/keychain_credential_store.h
    ${CMAKE_CURRENT_LIST_DIR}/money_format.cpp ${CMAKE_CURRENT_LIST_DIR}/money_format.h
    ${CMAKE_CURRENT_LIST_DIR}/package_info.cpp ${CMAKE_CURRENT_LIST_DIR}/package_info.h
    ${CMAKE_CURRENT_LIST_DIR}/platform_appearance.cpp ${CMAKE_CURRENT_LIST_DIR}/platform_appearance.h
    ${CMAKE_CURRENT_LIST_DIR}/private_files.cpp ${CMAKE_CURRENT_LIST_DIR}/private_files.h
    ${CMAKE_CURRENT_LIST_DIR}/record_list_model.cpp ${CMAKE_CURRENT_LIST_DIR}/record_list_model.h
    ${CMAKE_CURRENT_LIST_DIR}/provider_tree.cpp ${CMAKE_CURRENT_LIST_DIR}/provider_tree.h
    ${CMAKE_CURRENT_LIST_DIR}/route_mode_target.h
    ${CMAKE_CURRENT_LIST_DIR}/secret_wipe.cpp ${CMAKE_CURRENT_LIST_DIR}/secret_wipe.h
    ${CMAKE_CURRENT_LIST_DIR}/session_storage.cpp ${CMAKE_CURRENT_LIST_DIR}/session_storage.h
    ${CMAKE_CURRENT_LIST_DIR}/settings_caches.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_config_stale.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_json.cpp ${CMAKE_CURRENT_LIST_DIR}/settings_json.h
    ${CMAKE_CURRENT_LIST_DIR}/settings_keys.h
    ${CMAKE_CURRENT_LIST_DIR}/settings_load.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_provider.cpp ${CMAKE_CURRENT_LIST_DIR}/settings_provider.h
    ${CMAKE_CURRENT_LIST_DIR}/share_bonus_refresh.cpp ${CMAKE_CURRENT_LIST_DIR}/share_bonus_refresh.h
    ${CMAKE_CURRENT_LIST_DIR}/startup_trace.cpp ${CMAKE_CURRENT_LIST_DIR}/startup_trace.h
    ${CMAKE_CURRENT_LIST_DIR}/store_status.h
    ${CMAKE_CURRENT_LIST_DIR}/theme.cpp ${CMAKE_CURRENT_LIST_DIR}/theme.h
    ${CMAKE_CURRENT_LIST_DIR}/theme_mode.h
    ${CMAKE_CURRENT_LIST_DIR}/theme_state.cpp ${CMAKE_CURRENT_LIST_DIR}/theme_state.h
    ${CMAKE_CURRENT_LIST_DIR}/tunnel_status.cpp ${CMAKE_CURRENT_LIST_DIR}/tunnel_status.h
    ${CMAKE_CURRENT_LIST_DIR}/utc_date.cpp ${CMAKE_CURRENT_LIST_DIR}/utc_date.h
    ${CMAKE_CURRENT_LIST_DIR}/view_loader.cpp ${CMAKE_CURRENT_LIST_DIR}/view_loader.h
)
# The version name without the build number ("1.8.26").
target_compile_definitions(app_core PRIVATE
    QUORVAL_APP_VERSION="${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
# Development and test builds only (see cmake/QuorvalSettings.cmake); public,
# so every layer above and the tests see the same seams.
if(QUORVAL_DEV_SEAMS)
    target_compile_definitions(app_core PUBLIC QUORVAL_DEV_SEAMS)
endif()
# Compiled on its own in a unity build: its using-directive for std::chrono
# would reach the sources after it.
quorval_unity_apart(${CMAKE_CURRENT_LIST_DIR}/utc_date.cpp)
