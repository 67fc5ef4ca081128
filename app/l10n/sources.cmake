# Included from app/l10n/CMakeLists.txt: the localisation's own files. The
# message data in messages/ becomes C++ at build time: the AppLocalizations
# interface, one translation unit per language and the views' set that lays
# the texts out in their language's direction.
find_package(ICU 72 REQUIRED COMPONENTS uc i18n)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(_l10n_dir "${CMAKE_CURRENT_LIST_DIR}")
set(_l10n_data "${_l10n_dir}/messages")
set(_l10n_gen "${CMAKE_CURRENT_BINARY_DIR}/l10n_gen")
set(_l10n_languages ar bn de en es fa fil fr hi id it ja jv km ko ms my pt ru ta te th tr ur vi zh zh_SG)
set(_l10n_generator "${CMAKE_SOURCE_DIR}/tools/generators/gen_l10n.py")

set(_l10n_inputs "${_l10n_data}/manifest.json")
set(_l10n_outputs
    "${_l10n_gen}/l10n/app_localizations.h"
    "${_l10n_gen}/l10n/language_messages.h"
    "${_l10n_gen}/l10n/messages_zh.h"
    "${_l10n_gen}/directed_messages.cpp")
foreach(code IN LISTS _l10n_languages)
    string(TOLOWER "${code}" stem)
    list(APPEND _l10n_inputs "${_l10n_data}/${code}.json")
    list(APPEND _l10n_outputs "${_l10n_gen}/messages_${stem}.cpp")
endforeach()

add_custom_command(
    OUTPUT ${_l10n_outputs}
    COMMAND Python3::Interpreter "${_l10n_generator}" "${_l10n_data}" "${_l10n_gen}"
    DEPENDS "${_l10n_generator}" "${CMAKE_SOURCE_DIR}/tools/generators/generated_files.py" ${_l10n_inputs}
    COMMENT "Generating the message tables"
    VERBATIM)

target_sources(app_l10n PRIVATE
    ${_l10n_outputs}
    ${_l10n_dir}/app_localizations.cpp
    ${_l10n_dir}/app_localizations_delegate.h
    ${_l10n_dir}/app_title.cpp ${_l10n_dir}/app_title.h
    ${_l10n_dir}/count_texts.cpp ${_l10n_dir}/count_texts.h
    ${_l10n_dir}/l10n_logging.cpp ${_l10n_dir}/l10n_logging.h
    ${_l10n_dir}/language_names.cpp ${_l10n_dir}/language_names.h
    ${_l10n_dir}/locale_language.cpp ${_l10n_dir}/locale_language.h
    ${_l10n_dir}/localization_scope.cpp ${_l10n_dir}/localization_scope.h
    ${_l10n_dir}/plural_rules.cpp ${_l10n_dir}/plural_rules.h
    ${_l10n_dir}/support_email.cpp ${_l10n_dir}/support_email.h
    ${_l10n_dir}/text_direction.cpp ${_l10n_dir}/text_direction.h
    ${_l10n_dir}/window_title_sync.cpp ${_l10n_dir}/window_title_sync.h
)
target_include_directories(app_l10n PUBLIC "${_l10n_gen}")
# The QML type registration includes the headers by their bare names.
target_include_directories(app_l10n PRIVATE "${_l10n_gen}/l10n" "${_l10n_dir}")
target_link_libraries(app_l10n PRIVATE ICU::uc ICU::i18n)
set_property(SOURCE ${_l10n_dir}/support_email.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS "QUORVAL_SUPPORT_ADDRESS=\"${QUORVAL_SUPPORT_ADDRESS}\"")
# The tests read the same data.
set_property(GLOBAL PROPERTY QUORVAL_L10N_DATA_DIR "${_l10n_data}")
