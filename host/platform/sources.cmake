# Included from host/CMakeLists.txt: adds to host_core.
target_sources(host_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/platform.h
    ${CMAKE_CURRENT_LIST_DIR}/platform_common.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../elevation.cpp ${CMAKE_CURRENT_LIST_DIR}/../elevation.h
    ${CMAKE_CURRENT_LIST_DIR}/../log_file.cpp ${CMAKE_CURRENT_LIST_DIR}/../log_file.h
    ${CMAKE_CURRENT_LIST_DIR}/../version.h
)
if(WIN32)
    target_sources(host_core PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/platform_win.cpp ${CMAKE_CURRENT_LIST_DIR}/platform_win.h)
    target_link_libraries(host_core PRIVATE advapi32 shell32 ole32 uuid dwmapi shcore user32)
else()
    target_sources(host_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/platform_posix.cpp)
endif()
