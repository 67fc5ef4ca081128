# Included from app/api/CMakeLists.txt: the backend records and the
# response envelope.
target_sources(app_api PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/account_requests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/account_requests.h
    ${CMAKE_CURRENT_LIST_DIR}/api_response.h
    ${CMAKE_CURRENT_LIST_DIR}/bonus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bonus.h
    ${CMAKE_CURRENT_LIST_DIR}/commission.cpp
    ${CMAKE_CURRENT_LIST_DIR}/commission.h
    ${CMAKE_CURRENT_LIST_DIR}/device.cpp
    ${CMAKE_CURRENT_LIST_DIR}/device.h
    ${CMAKE_CURRENT_LIST_DIR}/friendly_error.cpp
    ${CMAKE_CURRENT_LIST_DIR}/friendly_error.h
    ${CMAKE_CURRENT_LIST_DIR}/legal_document.cpp
    ${CMAKE_CURRENT_LIST_DIR}/legal_document.h
    ${CMAKE_CURRENT_LIST_DIR}/membership.cpp
    ${CMAKE_CURRENT_LIST_DIR}/membership.h
    ${CMAKE_CURRENT_LIST_DIR}/notice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/notice.h
    ${CMAKE_CURRENT_LIST_DIR}/order.cpp
    ${CMAKE_CURRENT_LIST_DIR}/order.h
    ${CMAKE_CURRENT_LIST_DIR}/payment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/payment.h
    ${CMAKE_CURRENT_LIST_DIR}/product.cpp
    ${CMAKE_CURRENT_LIST_DIR}/product.h
    ${CMAKE_CURRENT_LIST_DIR}/rating.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rating.h
    ${CMAKE_CURRENT_LIST_DIR}/referral.cpp
    ${CMAKE_CURRENT_LIST_DIR}/referral.h
    ${CMAKE_CURRENT_LIST_DIR}/request_result.h
    ${CMAKE_CURRENT_LIST_DIR}/server.cpp
    ${CMAKE_CURRENT_LIST_DIR}/server.h
    ${CMAKE_CURRENT_LIST_DIR}/service_result.h
    ${CMAKE_CURRENT_LIST_DIR}/ticket.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ticket.h
    ${CMAKE_CURRENT_LIST_DIR}/user.cpp
    ${CMAKE_CURRENT_LIST_DIR}/user.h
    ${CMAKE_CURRENT_LIST_DIR}/wallet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wallet.h
)
# Compiled on its own in a unity build: its textOrEmpty and trimmed have
# namesakes in the service's sources.
quorval_unity_apart(${CMAKE_CURRENT_LIST_DIR}/referral.cpp)
