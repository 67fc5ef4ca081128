#pragma once

#include "api/records/notice.h"
#include "core/busy_count.h"
#include "core/utc_date.h"

#include <QFuture>
#include <QPromise>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorval {

// The orders as one list that never changes once made, with a stamp per
// order that changes when the order does: a reader keeps the list instead
// of a copy, and its revision, unique across all lists, tells it whether
// the one it keeps is still the current one.
struct OrderList {
    std::vector<nlohmann::ordered_json> orders;
    std::vector<std::uint64_t> stamps;
    std::uint64_t revision = 0;

    static std::shared_ptr<const OrderList> make(std::vector<nlohmann::ordered_json> orders);
};

// The running loadShopData of one session: its later callers wait on the
// future.
struct ShopLoad {
    QPromise<void> promise;
    QFuture<void> future;
};

// Everything ApiProvider knows of one account: what its loads brought, the
// flags of the loads running for it and the last error. One value per
// session, replaced whole when the session ends, so a field added here is
// cleared with the rest and a late answer lands in a value nobody reads.
struct AccountState {
    using Json = nlohmann::ordered_json;
    using JsonList = std::vector<Json>;

    BusyCount loading;
    // The raise of setLoading(true), which setLoading(false) lowers.
    BusyCount::Hold unpairedLoading;
    std::optional<QString> lastError;

    JsonList devices;
    std::optional<std::int64_t> deviceLimit;
    std::shared_ptr<const OrderList> orders = OrderList::make({});
    QString orderStatusFilter = QStringLiteral("all");

    // The wallet, and the account its figures came for.
    std::int64_t balance = 0;
    std::int64_t clearingBalance = 0;
    std::int64_t availableBalance = 0;
    bool walletFiguresKnown = false;
    QString walletId;
    std::optional<QString> walletAccountId;
    JsonList transactions;

    // Referral and commissions.
    QString loadedReferralCode;
    std::int64_t referralTier = 1;
    std::int64_t totalReferrals = 0;
    std::int64_t activeReferrals = 0;
    std::int64_t totalEarned = 0;
    std::int64_t pendingRewards = 0;
    QString currentTier;
    QString nextTier;
    std::int64_t referralsToNextTier = 0;
    double conversionRate = 0.0;
    std::map<std::string, std::string> referralStats;
    JsonList referrals;
    Json downlineData = Json::object();
    Json commissionStats = Json::object();
    JsonList commissionHistory;

    // The membership and its monthly usage.
    std::optional<Json> membership;
    std::optional<DateTime> cachedMembershipExpiry;
    std::int64_t monthBytes = 0;
    std::int64_t capBytes = 0;
    bool showUsageWarning = false;
    bool isOverQuota = false;
    std::vector<QString> allowedCountries;
    QString usageResetsAt;
    BusyCount refreshingMembership;
    bool membershipRefreshFailedInTransport = false;
    // A membership refresh of this session has ended.
    bool membershipSettled = false;
    bool configFetchFailedInTransport = false;

    // Bonuses, and the shop's throttled refresh of them with the products.
    JsonList bonuses;
    BusyCount loadingBonuses;
    bool bonusesPrimed = false;
    std::shared_ptr<ShopLoad> shopLoadInFlight;
    std::optional<std::int64_t> shopLoadedAt;

    // Notices, and the read marks on their way: a notice whose mark is
    // on its way is not marked again, so a second tap cannot lower the
    // unread count twice.
    std::vector<Notice> notices;
    std::int64_t unreadNoticeCount = 0;
    BusyCount loadingNotices;
    // The last notices load failed.
    bool noticesLoadFailed = false;
    std::set<std::string> noticeReadsInFlight;
};

} // namespace quorval
