#pragma once

#include "api/api_client.h"
#include "api/records/wallet.h"

#include <QCoro/QCoroTask>

#include <string>

namespace quorval {

// The wallet and withdrawals. The withdrawal flow builds one over the
// shared ApiClient itself.
class WalletApi {
public:
    explicit WalletApi(ApiClient& client = ApiClient::instance())
        : client_(client)
    {
    }

    // POST /wallet without a body.
    QCoro::Task<ApiResponse<WalletTransactions>> getTransactions() const;
    // GET /wallet
    QCoro::Task<ApiResponse<Wallet>> getInfo() const;
    // PUT /wallet with the bank details: a withdrawal. The six texts go to
    // the keys of the same names ("target_currency" for the last).
    QCoro::Task<ApiResponse<Json>> updateBankDetails(std::string account, std::string address, std::string city,
        std::string name, std::string post, std::string targetCurrency) const;

private:
    ApiClient& client_;
};

} // namespace quorval
