# Included from host/CMakeLists.txt: adds to host_core.
target_sources(host_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/platform.h
    ${CMAKE_CURRENT_LIST_DIR}/platform_posix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../elevation.cpp ${CMAKE_CURRENT_LIST_DIR}/../elevation.h
    ${CMAKE_CURRENT_LIST_DIR}/../log_file.cpp ${CMAKE_CURRENT_LIST_DIR}/../log_file.h
)
