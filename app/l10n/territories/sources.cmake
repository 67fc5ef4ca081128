# Included from app/l10n/CMakeLists.txt: the territory-name tables. The names in
# data/ (CLDR 46, extracted by tools/generators/extract_territories.py)
# become C++ at build time, one translation unit per language.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(_territories_dir "${CMAKE_CURRENT_LIST_DIR}")
set(_territories_data "${_territories_dir}/data")
set(_territories_gen "${CMAKE_CURRENT_BINARY_DIR}/territories_gen")
set(_territories_languages ar bn de en es fa fil fr hi id it ja jv km ko ms my pt ru ta te th tr ur vi zh zh_SG)
set(_territories_generator "${CMAKE_SOURCE_DIR}/tools/generators/gen_territories.py")

set(_territories_inputs)
set(_territories_outputs "${_territories_gen}/l10n/territories/territory_row_sets.h")
foreach(code IN LISTS _territories_languages)
    string(TOLOWER "${code}" stem)
    list(APPEND _territories_inputs "${_territories_data}/${code}.json")
    list(APPEND _territories_outputs "${_territories_gen}/territory_rows_${stem}.cpp")
endforeach()

add_custom_command(
    OUTPUT ${_territories_outputs}
    COMMAND Python3::Interpreter "${_territories_generator}" "${_territories_data}" "${_territories_gen}"
    DEPENDS "${_territories_generator}" "${CMAKE_SOURCE_DIR}/tools/generators/generated_files.py" ${_territories_inputs}
    COMMENT "Generating the territory-name tables"
    VERBATIM)

target_sources(app_l10n PRIVATE
    ${_territories_outputs}
    ${_territories_dir}/territory_locale.cpp ${_territories_dir}/territory_locale.h
    ${_territories_dir}/territory_name.h
    ${_territories_dir}/territory_names.cpp ${_territories_dir}/territory_names.h
    ${_territories_dir}/territory_row.h
)
target_include_directories(app_l10n PRIVATE "${_territories_gen}")
# Every table is a kRows of its own (and small): compiled one by one in a
# unity build.
set(_territories_tables ${_territories_outputs})
list(FILTER _territories_tables INCLUDE REGEX "\\.cpp$")
quorval_unity_apart(${_territories_tables})
# The tests read the same data.
set_property(GLOBAL PROPERTY QUORVAL_TERRITORIES_DATA_DIR "${_territories_data}")
