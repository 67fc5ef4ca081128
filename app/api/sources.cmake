# Included from app/CMakeLists.txt: the service API's part of app_core.
# The QML type registration names headers by file name alone.
target_include_directories(app_core PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/api_client.cpp ${CMAKE_CURRENT_LIST_DIR}/api_client.h
    ${CMAKE_CURRENT_LIST_DIR}/api_provider.cpp ${CMAKE_CURRENT_LIST_DIR}/api_provider.h
    ${CMAKE_CURRENT_LIST_DIR}/api_service.cpp ${CMAKE_CURRENT_LIST_DIR}/api_service.h
)
