# Included from host/CMakeLists.txt: adds to host_core.
target_sources(host_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../vpn_service.cpp ${CMAKE_CURRENT_LIST_DIR}/../vpn_service.h
    ${CMAKE_CURRENT_LIST_DIR}/../tunnel_channel_plugin.cpp ${CMAKE_CURRENT_LIST_DIR}/../tunnel_channel_plugin.h
)
# Compiled on its own in a unity build: its writeConsoleLine has a namesake
# in tunnel_channel_plugin.cpp.
quorval_unity_apart(${CMAKE_CURRENT_LIST_DIR}/../vpn_service.cpp)
# The tunnel core; the host links against it and frees what it returns.
target_link_libraries(host_core PUBLIC tarnox)
