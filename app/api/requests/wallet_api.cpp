/*
 * Reads wallet data into records and sends bank details, all through sendOperation; the answer to
 * the bank details alone is handed on as a plain map.
 */
#include "api/requests/wallet_api.h"

#include "api/requests/operation_request.h"

namespace quorval {

QCoro::Task<ApiResponse<WalletTransactions>> WalletApi::getTransactions() const
{
    return sendOperation<WalletTransactions>(
        client_, Operation::walletGetTransactions, &convert::record<WalletTransactions>);
}

QCoro::Task<ApiResponse<Wallet>> WalletApi::getInfo() const
{
    return sendOperation<Wallet>(client_, Operation::walletGetInfo, &convert::record<Wallet>);
}

QCoro::Task<ApiResponse<Json>> WalletApi::updateBankDetails(std::string account, std::string address, std::string city,
    std::string name, std::string post, std::string targetCurrency) const
{
    // The fields are named because the parameters come in another order: account is first there
    // and second here, and texts of one type would swap without a compile error.
    const BankDetails body {
        .name = std::move(name),
        .account = std::move(account),
        .address = std::move(address),
        .city = std::move(city),
        .post = std::move(post),
        .targetCurrency = std::move(targetCurrency),
    };
    return sendOperation<Json>(client_, Operation::walletUpdateBankDetails, &convert::map, body.toJson());
}

} // namespace quorval
