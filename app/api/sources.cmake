# Included from app/api/CMakeLists.txt: the service API's own files.
target_include_directories(app_api PRIVATE "${QUORVAL_GENERATED_DIR}")
target_sources(app_api PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/api_client.cpp ${CMAKE_CURRENT_LIST_DIR}/api_client.h
    ${CMAKE_CURRENT_LIST_DIR}/api_client_bootstrap.cpp ${CMAKE_CURRENT_LIST_DIR}/bootstrap_memory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/api_cached_data.cpp ${CMAKE_CURRENT_LIST_DIR}/api_startup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/api_logging.cpp ${CMAKE_CURRENT_LIST_DIR}/api_logging.h
    ${CMAKE_CURRENT_LIST_DIR}/account_state.h
    ${CMAKE_CURRENT_LIST_DIR}/api_provider.cpp ${CMAKE_CURRENT_LIST_DIR}/api_provider.h
    ${CMAKE_CURRENT_LIST_DIR}/api_provider_backend.cpp
    ${CMAKE_CURRENT_LIST_DIR}/api_provider_loaders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/api_provider_membership.cpp
    ${CMAKE_CURRENT_LIST_DIR}/api_provider_rules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/api_provider_content.cpp ${CMAKE_CURRENT_LIST_DIR}/api_service_content.cpp
    ${CMAKE_CURRENT_LIST_DIR}/api_provider_catalogue.cpp ${CMAKE_CURRENT_LIST_DIR}/api_service_catalogue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/api_service.cpp ${CMAKE_CURRENT_LIST_DIR}/api_service.h
    ${CMAKE_CURRENT_LIST_DIR}/api_service_rules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/api_service_account.cpp ${CMAKE_CURRENT_LIST_DIR}/api_provider_account.cpp
    ${CMAKE_CURRENT_LIST_DIR}/client_failure.cpp ${CMAKE_CURRENT_LIST_DIR}/client_failure.h
    ${CMAKE_CURRENT_LIST_DIR}/failure_texts.cpp ${CMAKE_CURRENT_LIST_DIR}/failure_texts.h
    ${CMAKE_CURRENT_LIST_DIR}/login_texts.h
    ${CMAKE_CURRENT_LIST_DIR}/api_timing.cpp ${CMAKE_CURRENT_LIST_DIR}/api_timing.h
    ${CMAKE_CURRENT_LIST_DIR}/build_settings.cpp ${CMAKE_CURRENT_LIST_DIR}/build_settings.h
    ${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in
    ${CMAKE_CURRENT_LIST_DIR}/guarded_call.cpp ${CMAKE_CURRENT_LIST_DIR}/guarded_call.h
    ${CMAKE_CURRENT_LIST_DIR}/joined_calls.h
    ${CMAKE_CURRENT_LIST_DIR}/network_manager.cpp ${CMAKE_CURRENT_LIST_DIR}/network_manager.h
    ${CMAKE_CURRENT_LIST_DIR}/network_discovery.cpp ${CMAKE_CURRENT_LIST_DIR}/seed_pool.cpp
    ${CMAKE_CURRENT_LIST_DIR}/provider_json.cpp ${CMAKE_CURRENT_LIST_DIR}/provider_json.h
    ${CMAKE_CURRENT_LIST_DIR}/shared_responses.cpp ${CMAKE_CURRENT_LIST_DIR}/shared_responses.h
    ${CMAKE_CURRENT_LIST_DIR}/traced_http_client.cpp ${CMAKE_CURRENT_LIST_DIR}/traced_http_client.h
    ${CMAKE_CURRENT_LIST_DIR}/tunnel_control.h
)
# The plan catalogue, shared by the shop, the payment sheet and the wallet.
target_include_directories(app_api PRIVATE ${CMAKE_CURRENT_LIST_DIR}/catalogue)
target_sources(app_api PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/catalogue/plan_entries.cpp ${CMAKE_CURRENT_LIST_DIR}/catalogue/plan_entries.h
    ${CMAKE_CURRENT_LIST_DIR}/catalogue/product_catalogue.cpp ${CMAKE_CURRENT_LIST_DIR}/catalogue/product_catalogue.h
    ${CMAKE_CURRENT_LIST_DIR}/catalogue/variant_json.cpp ${CMAKE_CURRENT_LIST_DIR}/catalogue/variant_json.h
)
target_link_libraries(app_api PUBLIC Qt6::Network QCoro6::Network)
# Compiled on their own in a unity build: helpers of the same name as
# api_client.cpp's (codeIsZero, instanceSlot) and api_provider.cpp's
# (variantsOf).
quorval_unity_apart(${CMAKE_CURRENT_LIST_DIR}/api_client_bootstrap.cpp ${CMAKE_CURRENT_LIST_DIR}/api_service.cpp ${CMAKE_CURRENT_LIST_DIR}/network_manager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/api_provider_catalogue.cpp)
