# QUORVAL_SANITIZE: the sanitizers every target of this build is compiled
# and linked with, as a list for -fsanitize= ("address;undefined"); empty
# for none. The test command's sanitized stage builds the tests that read
# the backend's answers this way (scripts/sanitized-tests), so a memory
# fault or undefined behaviour a wrong answer causes fails the run instead
# of corrupting the heap unseen. Undefined behaviour stops the program like
# a crash, or a test would pass over it.
set(QUORVAL_SANITIZE "" CACHE STRING "Sanitizers of every target (address;undefined), empty for none")

if(QUORVAL_SANITIZE)
    list(JOIN QUORVAL_SANITIZE "," _quorval_sanitizers)
    add_compile_options(-fsanitize=${_quorval_sanitizers} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${_quorval_sanitizers})
    if("undefined" IN_LIST QUORVAL_SANITIZE)
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
    # GCC's flow analysis sees the sanitizers' checks as paths that leave
    # values unset, and warns where the plain build does not: the plain
    # build keeps that warning an error.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
    message(STATUS "Sanitized build: -fsanitize=${_quorval_sanitizers}")
endif()
