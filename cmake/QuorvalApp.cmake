# quorval_app_area(<area> URI <uri> [LINKS <targets...>])
#
# One layer of the app: the static library app_<area>, built from the
# folder that calls this, with the QML module <uri> (its files at
# qrc:/<uri as a path>/). Its headers are included as "<area>/...": the
# library's public include folder holds nothing but a link named <area> to
# the area's folder, so code sees only the areas its library links, and an
# include against the layers' direction fails to build. LINKS are the layers
# below it that it uses; their QML modules are its dependencies too.
function(quorval_app_area area)
    cmake_parse_arguments(A "" "URI" "LINKS" ${ARGN})
    set(target app_${area})
    string(REPLACE "." "/" uri_path "${A_URI}")

    set(qml_dependencies QtQuick)
    foreach(link IN LISTS A_LINKS)
        if(link MATCHES "^app_")
            get_target_property(link_uri ${link} QT_QML_MODULE_URI)
            list(APPEND qml_dependencies ${link_uri})
        endif()
    endforeach()

    qt_add_library(${target} STATIC)
    qt_add_qml_module(${target}
        URI ${A_URI}
        VERSION 1.0
        NO_PLUGIN
        RESOURCE_PREFIX /
        OUTPUT_DIRECTORY "${QUORVAL_QML_DIR}/${uri_path}"
        IMPORT_PATH "${QUORVAL_QML_DIR}"
        DEPENDENCIES ${qml_dependencies}
    )

    set(include_root "${CMAKE_BINARY_DIR}/include/${area}")
    file(MAKE_DIRECTORY "${include_root}")
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${include_root}/${area}" SYMBOLIC)
    # The QML type registration names headers by file name alone.
    target_include_directories(${target} PUBLIC "${include_root}" PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${A_LINKS})
    # Whatever links the layer links its QML type registration too, whose
    # static initialiser makes the module importable: in a static library
    # nothing else would pull that object in. (The symbol is the generated
    # C++ function "void qml_register_types_<uri>()".)
    string(REPLACE "." "_" register "qml_register_types_${A_URI}")
    string(LENGTH "${register}" register_length)
    target_link_options(${target} INTERFACE "LINKER:--undefined=_Z${register_length}${register}v")
    quorval_warnings(${target})
    # The test command's build compiles the precompiled header once for the
    # layers above l10n: they see the same definitions as app_l10n (or more,
    # which the header does not test; GCC checks that and -Werror stops the
    # build otherwise). app_core defines its version and keeps its own.
    if(QUORVAL_LIBRARY_UNITY_BUILD AND NOT area MATCHES "^(core|l10n)$")
        target_precompile_headers(${target} REUSE_FROM app_l10n)
    else()
        quorval_pch(${target})
    endif()
    quorval_unity_build(${target})
    # The QML cache's generated sources (one per QML file, each in a
    # namespace of its own) join the batches: Qt does not keep them out.
endfunction()
