# QUORVAL_FAST_TEST_BUILD: what scripts/test builds, made for a small CI
# machine with an empty compiler cache. Only how the build is made changes,
# never what runs: the same build type, optimisation and definitions as any
# other build.
#   - line tables instead of full debug information (-g1): a failing test's
#     backtrace still names files and lines, and the objects and the links
#     of the many test executables shrink by most of their size;
#   - mold (or else lld) as the linker, when the compiler takes it;
#   - the test executables built as unity builds (quorval_add_gtest), which
#     parse the shared test headers once per batch instead of once per file;
#   - the libraries too (quorval_unity_build, cmake/QuorvalUnity.cmake): the
#     app's layers, the engine, the host's core and the fakes;
#   - the benchmarks, which no test runs, configured but built only on
#     request (scripts/dashboard-timing and others build what they time).
# The local development client of scripts/run (with the development seams
# and a local CA: a build for this machine, never one to hand out) does not
# turn this on either.

foreach(_config RELWITHDEBINFO DEBUG)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_${_config} "${CMAKE_CXX_FLAGS_${_config}}")
endforeach()

include(CheckLinkerFlag)
foreach(_linker mold lld)
    check_linker_flag(CXX "-fuse-ld=${_linker}" QUORVAL_LINKER_${_linker})
    if(QUORVAL_LINKER_${_linker})
        add_link_options("-fuse-ld=${_linker}")
        message(STATUS "Test build: linking with ${_linker}")
        break()
    endif()
endforeach()

set(QUORVAL_TEST_UNITY_BUILD ON)
set(QUORVAL_LIBRARY_UNITY_BUILD ON)
