/*
 * Reads the wallet and its transactions from the backend's maps and builds the withdrawal body.
 * Neither wallet record keeps unlisted entries, as neither is written back.
 */
#include "api/records/wallet.h"

namespace quorval {

Wallet Wallet::fromJson(const Json& map)
{
    read::object(map, "a wallet");
    Wallet wallet;
    wallet.id = read::requiredString(map, "id");
    wallet.balance = read::requiredInteger(map, "balance");
    // "clearing_balance" wins when both keys are there; "held_balance" is read only without it.
    wallet.clearingBalance = read::field(map, "clearing_balance") ? read::integer(map, "clearing_balance")
                                                                  : read::integer(map, "held_balance");
    // The whole balance stands in for a missing "available_balance", so wallet.balance must be set
    // before this line.
    wallet.availableBalance = read::integer(map, "available_balance", wallet.balance);
    wallet.nextAvailableAt = read::optPlainDate(map, "next_available_at");
    wallet.currency = read::requiredString(map, "currency");
    wallet.status = read::requiredString(map, "status");
    return wallet;
}

WalletTransactions WalletTransactions::fromJson(const Json& map)
{
    read::object(map, "the wallet transactions");
    WalletTransactions result;
    result.walletId = read::requiredString(map, "wallet_id");
    result.balance = read::requiredInteger(map, "balance");
    result.currency = read::requiredString(map, "currency");
    result.transactions = read::mapList(map, "transactions");
    return result;
}

// Empty fields are written as empty texts, so the body has the same six keys whatever was filled
// in.
Json BankDetails::toJson() const
{
    Json map = Json::object();
    map["name"] = name;
    map["account"] = account;
    map["address"] = address;
    map["city"] = city;
    map["post"] = post;
    map["target_currency"] = targetCurrency;
    return map;
}

} // namespace quorval
