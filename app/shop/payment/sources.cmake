# Included from app/shop/CMakeLists.txt: the payment sheet's face and the
# parts of its flow (the order, the payment, the status checks and their
# polling, the retry, the leave, on the flow's shared state), the method
# panel with the promo code, the card form, the sheet's words, its card
# checks, money rules, error texts and the card processor's token client.
# The type registration names the headers by file name.
target_include_directories(app_shop PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_shop PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/card_checks.cpp ${CMAKE_CURRENT_LIST_DIR}/card_checks.h
    ${CMAKE_CURRENT_LIST_DIR}/card_token_client.cpp ${CMAKE_CURRENT_LIST_DIR}/card_token_client.h
    ${CMAKE_CURRENT_LIST_DIR}/payment_errors.cpp ${CMAKE_CURRENT_LIST_DIR}/payment_errors.h
    ${CMAKE_CURRENT_LIST_DIR}/payment_answers.cpp ${CMAKE_CURRENT_LIST_DIR}/payment_answers.h
    ${CMAKE_CURRENT_LIST_DIR}/payment_card_form.cpp ${CMAKE_CURRENT_LIST_DIR}/payment_card_form.h
    ${CMAKE_CURRENT_LIST_DIR}/payment_flow.cpp ${CMAKE_CURRENT_LIST_DIR}/payment_flow.h
    ${CMAKE_CURRENT_LIST_DIR}/payment_leave.cpp ${CMAKE_CURRENT_LIST_DIR}/payment_leave.h
    ${CMAKE_CURRENT_LIST_DIR}/payment_logging.cpp ${CMAKE_CURRENT_LIST_DIR}/payment_logging.h
    ${CMAKE_CURRENT_LIST_DIR}/payment_method_choice.cpp ${CMAKE_CURRENT_LIST_DIR}/payment_method_choice.h
    ${CMAKE_CURRENT_LIST_DIR}/payment_money.cpp ${CMAKE_CURRENT_LIST_DIR}/payment_money.h
    ${CMAKE_CURRENT_LIST_DIR}/payment_order.cpp ${CMAKE_CURRENT_LIST_DIR}/payment_order.h
    ${CMAKE_CURRENT_LIST_DIR}/payment_polling.cpp ${CMAKE_CURRENT_LIST_DIR}/payment_polling.h
    ${CMAKE_CURRENT_LIST_DIR}/payment_retry.cpp ${CMAKE_CURRENT_LIST_DIR}/payment_retry.h
    ${CMAKE_CURRENT_LIST_DIR}/payment_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/payment_screen.h
    ${CMAKE_CURRENT_LIST_DIR}/payment_sheet_texts.cpp ${CMAKE_CURRENT_LIST_DIR}/payment_sheet_texts.h
    ${CMAKE_CURRENT_LIST_DIR}/payment_state.h
    ${CMAKE_CURRENT_LIST_DIR}/payment_status_check.cpp ${CMAKE_CURRENT_LIST_DIR}/payment_status_check.h
    ${CMAKE_CURRENT_LIST_DIR}/payment_submission.cpp ${CMAKE_CURRENT_LIST_DIR}/payment_submission.h
)
qt_target_qml_sources(app_shop QML_FILES
    payment/CardBrandGlyph.qml
    payment/PaymentActionBar.qml
    payment/PaymentCardForm.qml
    payment/PaymentHeader.qml
    payment/PaymentMethodPanel.qml
    payment/PaymentQrPanel.qml
    payment/PaymentStatusPanel.qml
)
# Compiled on its own in a unity build: its defaultDependencies has a
# namesake in shop_page_state.cpp.
quorval_unity_apart(${CMAKE_CURRENT_LIST_DIR}/payment_screen.cpp)
