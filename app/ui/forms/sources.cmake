# Included from app/ui/CMakeLists.txt: the forms' rules, input filters and
# the code input's state.
target_include_directories(app_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/field_format.cpp ${CMAKE_CURRENT_LIST_DIR}/field_format.h
    ${CMAKE_CURRENT_LIST_DIR}/form_rules.cpp ${CMAKE_CURRENT_LIST_DIR}/form_rules.h
    ${CMAKE_CURRENT_LIST_DIR}/input_formatters.cpp ${CMAKE_CURRENT_LIST_DIR}/input_formatters.h
    ${CMAKE_CURRENT_LIST_DIR}/verification_code_state.cpp ${CMAKE_CURRENT_LIST_DIR}/verification_code_state.h
)
