# Included from app/referral/CMakeLists.txt: the wallet page's state, its
# transactions, the withdrawal form and its currencies.
target_include_directories(app_referral PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_referral PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/wallet_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/wallet_screen.h
    ${CMAKE_CURRENT_LIST_DIR}/wallet_transactions.cpp ${CMAKE_CURRENT_LIST_DIR}/wallet_transactions.h
    ${CMAKE_CURRENT_LIST_DIR}/withdrawal_currencies.cpp ${CMAKE_CURRENT_LIST_DIR}/withdrawal_currencies.h
    ${CMAKE_CURRENT_LIST_DIR}/withdrawal_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/withdrawal_dialog.h
)
qt_target_qml_sources(app_referral QML_FILES
    wallet/TransactionDetailsContent.qml
    wallet/TransactionFilterChip.qml
    wallet/WalletBalanceCard.qml
    wallet/WalletTransactionTile.qml
    wallet/WithdrawalDialog.qml
    wallet/WithdrawalField.qml
)
# Compiled on its own in a unity build: its defaultDependencies and resolved
# have namesakes in the referral screen's source.
quorval_unity_apart(${CMAKE_CURRENT_LIST_DIR}/wallet_screen.cpp)
