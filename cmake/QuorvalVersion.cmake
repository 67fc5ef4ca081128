# The product's four version numbers, read from the top CMakeLists.txt, for
# the builds of their own (the tunnel soak) that do not run its project().
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../CMakeLists.txt" _quorval_project REGEX "^project\\(Quorval VERSION ")
if(NOT _quorval_project MATCHES "VERSION ([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)")
    message(FATAL_ERROR "no four-part version in the project() line of the top CMakeLists.txt")
endif()
set(QUORVAL_VERSION_DEFINITIONS
    QUORVAL_VERSION_MAJOR=${CMAKE_MATCH_1} QUORVAL_VERSION_MINOR=${CMAKE_MATCH_2}
    QUORVAL_VERSION_PATCH=${CMAKE_MATCH_3} QUORVAL_VERSION_BUILD=${CMAKE_MATCH_4})
