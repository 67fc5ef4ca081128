# Included from app/CMakeLists.txt: the service API's part of app_core.
# The QML type registration names headers by file name alone.
target_include_directories(app_core PRIVATE ${CMAKE_CURRENT_LIST_DIR} "${QUORVAL_GENERATED_DIR}")
target_sources(app_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/api_client.cpp ${CMAKE_CURRENT_LIST_DIR}/api_client.h
    ${CMAKE_CURRENT_LIST_DIR}/api_logging.cpp ${CMAKE_CURRENT_LIST_DIR}/api_logging.h
    ${CMAKE_CURRENT_LIST_DIR}/api_provider.cpp ${CMAKE_CURRENT_LIST_DIR}/api_provider.h
    ${CMAKE_CURRENT_LIST_DIR}/api_service.cpp ${CMAKE_CURRENT_LIST_DIR}/api_service.h
    ${CMAKE_CURRENT_LIST_DIR}/api_timing.cpp ${CMAKE_CURRENT_LIST_DIR}/api_timing.h
    ${CMAKE_CURRENT_LIST_DIR}/build_settings.cpp ${CMAKE_CURRENT_LIST_DIR}/build_settings.h
    ${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in
    ${CMAKE_CURRENT_LIST_DIR}/network_manager.cpp ${CMAKE_CURRENT_LIST_DIR}/network_manager.h
    ${CMAKE_CURRENT_LIST_DIR}/shared_responses.cpp ${CMAKE_CURRENT_LIST_DIR}/shared_responses.h
    ${CMAKE_CURRENT_LIST_DIR}/traced_http_client.cpp ${CMAKE_CURRENT_LIST_DIR}/traced_http_client.h
)
target_link_libraries(app_core PUBLIC Qt6::Network QCoro6::Network)
# Development and test builds only (see cmake/QuorvalSettings.cmake); public
# so that tests see the same seams.
if(QUORVAL_DEV_SEAMS)
    target_compile_definitions(app_core PUBLIC QUORVAL_DEV_SEAMS)
endif()
