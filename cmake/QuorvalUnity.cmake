# Unity builds of the libraries, in the test command's build only
# (QUORVAL_FAST_TEST_BUILD): a library's sources are compiled as unity files
# of several sources each, which parse the Qt, QCoro and JSON headers once
# per batch instead of once per file. Every other build compiles each
# source on its own, as before.
#
# quorval_unity_build(<target> [BATCH <n>])
function(quorval_unity_build target)
    cmake_parse_arguments(U "" "BATCH" "" ${ARGN})
    if(NOT QUORVAL_LIBRARY_UNITY_BUILD)
        return()
    endif()
    if(NOT U_BATCH)
        set(U_BATCH 8)
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${U_BATCH})
    # In a unity file every source is an included one, so GCC takes the
    # types in a source's anonymous namespace for types of a header.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# quorval_unity_apart(<sources...>)
# Sources of the current folder that a unity build compiles on their own:
# their file-local helpers (anonymous namespace, static) share a name with
# another source's of the same library, or they open a namespace with a
# using-directive that would reach the sources after them in a batch.
function(quorval_unity_apart)
    set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
