# Included from app/connection/CMakeLists.txt: the proxy configuration (model, checks,
# build pipeline) and the rule-set files with their seed copies.
find_package(Qt6 REQUIRED COMPONENTS Concurrent)

target_sources(app_connection PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/config_helper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/config_helper.h
    ${CMAKE_CURRENT_LIST_DIR}/config_pipeline.cpp
    ${CMAKE_CURRENT_LIST_DIR}/config_pipeline.h
    ${CMAKE_CURRENT_LIST_DIR}/config_validation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/config_validation.h
    ${CMAKE_CURRENT_LIST_DIR}/core_confinement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_confinement.h
    ${CMAKE_CURRENT_LIST_DIR}/outbound_graph.cpp
    ${CMAKE_CURRENT_LIST_DIR}/outbound_graph.h
    ${CMAKE_CURRENT_LIST_DIR}/reorder_plan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reorder_plan.h
    ${CMAKE_CURRENT_LIST_DIR}/rule_set_environment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rule_set_environment.h
    ${CMAKE_CURRENT_LIST_DIR}/rule_set_files.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rule_set_files.h
    ${CMAKE_CURRENT_LIST_DIR}/rule_set_refresh.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rule_set_refresh.h
    ${CMAKE_CURRENT_LIST_DIR}/rule_set_seeding.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rule_set_seeding.h
)
target_link_libraries(app_connection PUBLIC Qt6::Network Qt6::Concurrent QCoro6::Network)

# The seed copies, at ":/assets/rules/<name>".
set(quorval_seed_rule_sets geoip-cn.srs geosite-cn.srs)
list(TRANSFORM quorval_seed_rule_sets PREPEND "${PROJECT_SOURCE_DIR}/assets/rules/")
qt_add_resources(app_connection "seed_rule_sets"
    PREFIX "/assets/rules"
    BASE "${PROJECT_SOURCE_DIR}/assets/rules"
    FILES ${quorval_seed_rule_sets})
