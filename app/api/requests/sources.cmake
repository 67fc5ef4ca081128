# Included from app/api/CMakeLists.txt: the request classes, one per backend
# resource, and the table of every endpoint they reach.
target_include_directories(app_api PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_api PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/affiliate_api.cpp ${CMAKE_CURRENT_LIST_DIR}/affiliate_api.h
    ${CMAKE_CURRENT_LIST_DIR}/auth_api.cpp ${CMAKE_CURRENT_LIST_DIR}/auth_api.h
    ${CMAKE_CURRENT_LIST_DIR}/bonus_api.cpp ${CMAKE_CURRENT_LIST_DIR}/bonus_api.h
    ${CMAKE_CURRENT_LIST_DIR}/commission_api.cpp ${CMAKE_CURRENT_LIST_DIR}/commission_api.h
    ${CMAKE_CURRENT_LIST_DIR}/device_api.cpp ${CMAKE_CURRENT_LIST_DIR}/device_api.h
    ${CMAKE_CURRENT_LIST_DIR}/member_api.cpp ${CMAKE_CURRENT_LIST_DIR}/member_api.h
    ${CMAKE_CURRENT_LIST_DIR}/notice_api.cpp ${CMAKE_CURRENT_LIST_DIR}/notice_api.h
    ${CMAKE_CURRENT_LIST_DIR}/operation_request.cpp ${CMAKE_CURRENT_LIST_DIR}/operation_request.h
    ${CMAKE_CURRENT_LIST_DIR}/order_api.cpp ${CMAKE_CURRENT_LIST_DIR}/order_api.h
    ${CMAKE_CURRENT_LIST_DIR}/payment_api.cpp ${CMAKE_CURRENT_LIST_DIR}/payment_api.h
    ${CMAKE_CURRENT_LIST_DIR}/product_api.cpp ${CMAKE_CURRENT_LIST_DIR}/product_api.h
    ${CMAKE_CURRENT_LIST_DIR}/promo_api.cpp ${CMAKE_CURRENT_LIST_DIR}/promo_api.h
    ${CMAKE_CURRENT_LIST_DIR}/public_api.cpp ${CMAKE_CURRENT_LIST_DIR}/public_api.h
    ${CMAKE_CURRENT_LIST_DIR}/request_catalogue.cpp ${CMAKE_CURRENT_LIST_DIR}/request_catalogue.h
    ${CMAKE_CURRENT_LIST_DIR}/response_converters.cpp ${CMAKE_CURRENT_LIST_DIR}/response_converters.h
    ${CMAKE_CURRENT_LIST_DIR}/review_api.cpp ${CMAKE_CURRENT_LIST_DIR}/review_api.h
    ${CMAKE_CURRENT_LIST_DIR}/server_api.cpp ${CMAKE_CURRENT_LIST_DIR}/server_api.h
    ${CMAKE_CURRENT_LIST_DIR}/subscription_api.cpp ${CMAKE_CURRENT_LIST_DIR}/subscription_api.h
    ${CMAKE_CURRENT_LIST_DIR}/ticket_api.cpp ${CMAKE_CURRENT_LIST_DIR}/ticket_api.h
    ${CMAKE_CURRENT_LIST_DIR}/user_api.cpp ${CMAKE_CURRENT_LIST_DIR}/user_api.h
    ${CMAKE_CURRENT_LIST_DIR}/wallet_api.cpp ${CMAKE_CURRENT_LIST_DIR}/wallet_api.h
)
