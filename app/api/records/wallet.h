#pragma once

// The wallet (GET /wallet), its transactions (POST /wallet), both read
// only, and the withdrawal body (PUT /wallet). Amounts are in cents in the
// wallet's currency.

#include "core/json_read.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorval {

struct Wallet {
    std::string id;
    std::int64_t balance = 0;
    // Money not yet available.
    std::int64_t clearingBalance = 0;
    std::int64_t availableBalance = 0;
    // When clearing money becomes available.
    std::optional<DateTime> nextAvailableAt;
    std::string currency;
    std::string status;

    // "id", "balance", "currency" and "status" are required.
    static Wallet fromJson(const Json& map);
    bool operator==(const Wallet&) const = default;
};

struct WalletTransactions {
    std::string walletId;
    std::int64_t balance = 0;
    std::string currency;
    // Each a copy of the backend's map.
    std::vector<Json> transactions;

    static WalletTransactions fromJson(const Json& map);
    bool operator==(const WalletTransactions&) const = default;
};

// A withdrawal to a bank account; every key is always written.
struct BankDetails {
    // The account holder.
    std::string name;
    std::string account;
    std::string address;
    std::string city;
    std::string post;
    // The payout currency code.
    std::string targetCurrency;

    Json toJson() const;
};

} // namespace quorval
