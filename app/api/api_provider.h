#pragma once

#include "api/account_state.h"
#include "api/guarded_call.h"
#include "api/joined_calls.h"
#include "api/login_texts.h"
#include "api/records/notice.h"
#include "core/answer_round.h"
#include "core/busy_count.h"
#include "core/clock.h"
#include "core/settings_provider.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace quorval {

class ApiProvider;
class ApiService;
class TunnelControl;

// How ApiProvider::fetchConfig fetches: fresh waits for a whole start-up
// sequence; persist stores the answer.
struct ConfigFetchOptions {
    bool fresh = false;
    bool persist = true;
};

// What the API layer asks of the root view's provider tree (the shell's):
// its ApiProvider, made on first use.
class ApiProviderSource {
public:
    virtual ApiProvider& apiProvider() = 0;

protected:
    ~ApiProviderSource() = default;
};

// The screens' face of the API layer: the signed-in user and the data the
// screens show, with change notification. Every change ends in changed(),
// which all the properties below share.
class ApiProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root view")
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY changed)
    Q_PROPERTY(bool hasRestoredSession READ hasRestoredSession NOTIFY changed)
    Q_PROPERTY(QString lastError READ lastError NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isGuest READ isGuest NOTIFY changed)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY changed)
    Q_PROPERTY(bool isMembership READ isMembership NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayNameText NOTIFY changed)
    Q_PROPERTY(QString email READ emailText NOTIFY changed)
    Q_PROPERTY(QString userId READ userIdText NOTIFY changed)
    Q_PROPERTY(QString membershipExpiresAt READ membershipExpiresAtText NOTIFY changed)
    Q_PROPERTY(bool isMembershipExpired READ isMembershipExpired NOTIFY changed)
    Q_PROPERTY(bool isRefreshingMembership READ isRefreshingMembership NOTIFY changed)
    Q_PROPERTY(qint64 monthBytes READ monthBytes NOTIFY changed)
    Q_PROPERTY(qint64 capBytes READ capBytes NOTIFY changed)
    Q_PROPERTY(qint64 monthUsageGb READ monthUsageGb NOTIFY changed)
    Q_PROPERTY(qint64 capGb READ capGb NOTIFY changed)
    Q_PROPERTY(bool showUsageWarning READ showUsageWarning NOTIFY changed)
    Q_PROPERTY(bool isOverQuota READ isOverQuota NOTIFY changed)
    Q_PROPERTY(QStringList allowedCountries READ allowedCountryList NOTIFY changed)
    Q_PROPERTY(QString usageResetsAt READ usageResetsAtText NOTIFY changed)
    Q_PROPERTY(QString selectedNodeName READ selectedNodeName NOTIFY changed)
    Q_PROPERTY(bool isAutoNode READ isAutoNode NOTIFY changed)
    Q_PROPERTY(bool configRefreshPending READ configRefreshPending NOTIFY changed)
    Q_PROPERTY(qint64 balance READ balance NOTIFY changed)
    Q_PROPERTY(qint64 availableBalance READ availableBalance NOTIFY changed)
    Q_PROPERTY(qint64 clearingBalance READ clearingBalance NOTIFY changed)
    Q_PROPERTY(QString referralCode READ referralCodeText NOTIFY changed)
    Q_PROPERTY(qint64 unreadNoticeCount READ unreadNoticeCount NOTIFY changed)
    Q_PROPERTY(bool isLoadingNotices READ isLoadingNotices NOTIFY changed)
    Q_PROPERTY(bool isLoadingBonuses READ isLoadingBonuses NOTIFY changed)
    Q_PROPERTY(QVariantList bonuses READ bonusList NOTIFY changed)
    Q_PROPERTY(QVariantList referralRewards READ referralRewardList NOTIFY changed)
    Q_PROPERTY(QVariantList legalDocuments READ legalDocumentList NOTIFY changed)
    Q_PROPERTY(qint64 serverCountOffset READ serverCountOffset NOTIFY changed)

public:
    using Json = nlohmann::ordered_json;
    using JsonList = std::vector<Json>;

    // The six keys of the monthly usage map.
    static constexpr const char* kUsageKeys[]
        = {"month_bytes", "cap_bytes", "show_warning", "over_quota", "allowed_countries", "resets_at"};

    explicit ApiProvider(ApiService& service, QObject* parent = nullptr);
    ~ApiProvider() override;

    // --- Wiring ------------------------------------------------------------

    // Follows the settings store: its device identity, cached membership
    // and selected zone.
    void attachSettings(SettingsProvider& settings);
    SettingsProvider* settings() const { return settings_; }

    // The tunnel, from the connection area; null once it is gone.
    void setVmxProvider(TunnelControl* vmx);
    TunnelControl* vmxProvider() const { return vmxObject_ ? vmxProvider_ : nullptr; }
    ApiService& service() const { return service_; }

    // Stops following the settings store and ends the service's user,
    // devices and orders events for this provider.
    void dispose();

    // --- The user and the session ------------------------------------------

    // ApiService's current user map itself, while this provider follows it.
    const std::optional<Json>& user() const;
    bool isLoggedIn() const;
    // Signed in with a token the backend refused: the user closed the
    // sign-in dialog and what needs the session asks again.
    bool isSessionRefused() const;
    void askForSignInAgain();
    // Stops counting when the session ends however it ends (and with
    // resetState): what a screen took of the account's data then belongs
    // to nobody.
    AnswerRound::Ticket accountTicket() const { return accountRound_.ticket(); }
    bool hasRestoredSession() const;
    bool isEndpointUnavailable() const;
    bool isGuest() const;
    bool isMembership() const;
    std::optional<QString> authToken() const;
    bool isUsernameAccount() const;
    std::optional<QString> username() const;
    std::optional<QString> email() const;
    QString displayName() const;
    QString userId() const;
    bool isAdmin() const;
    std::optional<QString> registrationDate() const;
    QString referralCode() const;
    // The settings store's device identity, read when asked: the store
    // loads it without telling anyone.
    std::optional<Json> deviceInfo() const;

    // --- Loading and errors -------------------------------------------------

    bool isLoading() const { return account_->loading.busy() || sessionFlows_.busy(); }
    QString lastError() const { return account_->lastError.value_or(QString()); }
    const std::optional<QString>& lastErrorText() const { return account_->lastError; }
    // Raises (true) or lowers (false) the loading flag, clearing the last
    // error as it rises; calls that overlap count, so prefer loadingSetter.
    void setLoading(bool value);
    // The loading callback of one guarded operation: it lowers only its own
    // raise, and nothing once the state was reset (a sign-out) meanwhile.
    std::function<void(bool)> loadingSetter(bool clearsError = true);

    // --- Membership, usage and node selection -------------------------------

    const std::optional<Json>& membership() const { return account_->membership; }
    const std::optional<DateTime>& cachedMembershipExpiry() const { return account_->cachedMembershipExpiry; }
    std::optional<QString> membershipExpiresAt() const;
    bool isMembershipExpired() const;
    bool isCachedMembershipExpired() const;
    std::int64_t monthBytes() const { return account_->monthBytes; }
    std::int64_t capBytes() const { return account_->capBytes; }
    std::int64_t monthUsageGb() const { return account_->monthBytes / 1'000'000'000; }
    std::int64_t capGb() const { return account_->capBytes / 1'000'000'000; }
    bool showUsageWarning() const { return account_->showUsageWarning; }
    bool isOverQuota() const { return account_->isOverQuota; }
    const std::vector<QString>& allowedCountries() const { return account_->allowedCountries; }
    const QString& usageResetsAt() const { return account_->usageResetsAt; }
    bool isRefreshingMembership() const { return account_->refreshingMembership.busy(); }
    // Signed in, no membership held, and no refresh of this session has
    // ended yet: the membership is not known, neither running nor expired.
    bool isMembershipUnknown() const { return isLoggedIn() && !account_->membership && !account_->membershipSettled; }
    // The last membership refresh got no backend answer it could take (no
    // connection, a time-out, an answer it could not read): the membership
    // held is the one kept from before.
    bool membershipRefreshFailedInTransport() const { return account_->membershipRefreshFailedInTransport; }
    bool configRefreshPending() const { return configRefreshPending_; }
    // The last configuration fetch got no answer from the backend (none
    // known, no connection, a time-out): the backend, not the account,
    // is why there is no configuration.
    bool configFetchFailedInTransport() const { return account_->configFetchFailedInTransport; }

    // Takes a usage map (none clears); answers the over-quota flag it had.
    bool applyUsage(const std::optional<Json>& usage);
    void clearUsage();
    Json usageMap() const;
    // The settings store's cached membership, with its expiry.
    void applyCachedMembership();
    // The settings store's selected zone, or automatic mode; notifies.
    void applySelectedZone();

    Q_INVOKABLE bool isZoneBlocked(const QString& countryCode) const;
    Q_INVOKABLE void selectNode(const QString& name);
    Q_INVOKABLE void setSelectedNodeName(const QString& name);
    Q_INVOKABLE void setOrderStatusFilter(const QString& filter);
    const QString& selectedNodeName() const { return selectedNodeName_; }
    bool isAutoNode() const { return isAutoNode_; }
    const QString& orderStatusFilter() const { return account_->orderStatusFilter; }

    // GET /member into the provider, the user map and the settings store.
    QCoro::Task<> refreshMembership();
    // A GET /member answer's data; throws on an expiry that does not parse.
    QCoro::Task<> applyMembership(Json data);

    // --- The tunnel configuration -------------------------------------------

    using FetchOptions = ConfigFetchOptions;
    QCoro::Task<std::optional<QString>> fetchConfig(FetchOptions options = {});
    QCoro::Task<std::optional<QString>> fetchConfigNow();
    QCoro::Task<std::optional<QString>> getConfig();
    QCoro::Task<> saveEncodedConfig(QString config);

    // --- Data the screens show ----------------------------------------------

    const JsonList& devices() const { return account_->devices; }
    // 10 until the backend named a limit.
    std::int64_t deviceLimit() const { return account_->deviceLimit.value_or(10); }
    const JsonList& orders() const { return account_->orders->orders; }
    // The list itself, which never changes: a screen keeps it instead of a
    // copy, and a revision it has shown tells it that nothing changed.
    std::shared_ptr<const OrderList> orderSnapshot() const { return account_->orders; }
    std::uint64_t ordersRevision() const { return account_->orders->revision; }
    JsonList filteredOrders() const;
    // Whether the order passes the status filter, and whether any does:
    // what filteredOrders() holds, without copying it.
    bool matchesOrderStatusFilter(const Json& order) const;
    bool hasFilteredOrders() const;
    std::int64_t balance() const { return account_->balance; }
    std::int64_t clearingBalance() const { return account_->clearingBalance; }
    std::int64_t availableBalance() const { return account_->availableBalance; }
    // The wallet's figures came from the backend for this account.
    bool walletFiguresKnown() const { return account_->walletFiguresKnown; }
    const QString& walletId() const { return account_->walletId; }
    const JsonList& transactions() const { return account_->transactions; }
    const QString& loadedReferralCode() const { return account_->loadedReferralCode; }
    std::int64_t totalReferrals() const { return account_->totalReferrals; }
    std::int64_t activeReferrals() const { return account_->activeReferrals; }
    std::int64_t totalEarned() const { return account_->totalEarned; }
    std::int64_t pendingRewards() const { return account_->pendingRewards; }
    const QString& currentTier() const { return account_->currentTier; }
    const QString& nextTier() const { return account_->nextTier; }
    std::int64_t referralsToNextTier() const { return account_->referralsToNextTier; }
    double conversionRate() const { return account_->conversionRate; }
    const std::map<std::string, std::string>& referralStats() const { return account_->referralStats; }
    const JsonList& referrals() const { return account_->referrals; }
    const Json& downlineData() const { return account_->downlineData; }
    std::map<std::int64_t, std::int64_t> downlineLevelCounts() const;
    const Json& commissionStats() const { return account_->commissionStats; }
    const JsonList& commissionHistory() const { return account_->commissionHistory; }
    std::int64_t referralTier() const { return account_->referralTier; }
    const JsonList& referralRewards() const { return referralRewards_; }
    const std::vector<double>& firstCommissionRates() const { return firstCommissionRates_; }
    std::optional<std::int64_t> firstCommissionRatePercent() const;
    const Json& payoutRules() const { return payoutRules_; }
    std::int64_t serverCountOffset() const { return serverCountOffset_; }
    std::vector<QString> referralShortDomains() const { return referralShortDomains_; }
    const JsonList& products() const { return products_; }
    // Why the last product fetch failed, until one succeeds.
    const std::optional<QString>& productsLoadError() const { return productsLoadError_; }
    const JsonList& bonuses() const { return account_->bonuses; }
    bool isLoadingBonuses() const { return account_->loadingBonuses.busy(); }
    bool bonusesPrimed() const { return account_->bonusesPrimed; }
    const std::vector<Notice>& notices() const { return account_->notices; }
    std::int64_t unreadNoticeCount() const { return account_->unreadNoticeCount; }
    bool isLoadingNotices() const { return account_->loadingNotices.busy(); }
    // The last notices load of the session failed: a caller that waited for
    // it instead of loading tells that failure.
    bool noticesLoadFailed() const { return account_->noticesLoadFailed; }
    const JsonList& servers() const { return servers_; }
    JsonList legalDocuments() const { return legalDocuments_; }
    const std::optional<QString>& selectedZone() const { return selectedZone_; }

    // --- Operations ---------------------------------------------------------

    QCoro::Task<> runStartupSequence();
    // What an action that needs the backend wants when no endpoint is
    // known: the endpoint only (a sign-in brings its own session), or a
    // session as well (a guest account when nobody is signed in).
    enum class BackendUse { endpoint, session };
    // Without a known endpoint, runs the start-up sequence again (shared by
    // every caller while it runs) and, for `session`, makes the guest
    // account once it succeeds and nobody is signed in. True when an
    // endpoint is known at the end; does nothing when one already is.
    QCoro::Task<bool> reachBackend(BackendUse use = BackendUse::session);
    // A change of the machine's interfaces: once online again, a missing
    // endpoint is looked for.
    void onNetworkChanged(const QStringList& kinds);
    // While no endpoint is known, reachBackend runs again by itself on
    // `clock`, first after kBackendRetryFirst, then after twice the last
    // wait up to kBackendRetryLongest, skipped while `windowShown` says no;
    // a network change starts the waits over. One timer, no polling: it
    // ends once an endpoint is known.
    void keepReachingBackend(std::shared_ptr<Clock> clock, std::function<bool()> windowShown);
    static constexpr std::chrono::milliseconds kBackendRetryFirst {5'000};
    static constexpr std::chrono::milliseconds kBackendRetryLongest {300'000};
    bool backendRetryPending() const { return bool(backendRetry_); }
    // The stored session checked (one shared check); never sets isLoading.
    QCoro::Task<bool> checkAuth(bool cacheable = false);
    // A guest account when nobody is signed in; true when one now exists or
    // another session made it unnecessary. Never through a running tunnel.
    // Concurrent callers share one run.
    QCoro::Task<bool> bootstrapGuestSilently();
    // Stops a running tunnel before a sign-in or registration request, so
    // that it leaves outside the tunnel; waits at most 10 x 200 ms.
    QCoro::Task<> stopTunnelBeforeAuth();
    static constexpr int kTunnelStopPolls = 10;
    static constexpr std::chrono::milliseconds kTunnelStopPoll {200};
    QCoro::Task<> loadShop();
    // --- Orders and catalogue ---
    Q_PROPERTY(QVariantList products READ productList NOTIFY changed)
    Q_PROPERTY(QVariantList filteredOrders READ filteredOrderList NOTIFY changed)
    Q_PROPERTY(QString orderStatusFilter READ orderStatusFilter NOTIFY changed)
    Q_PROPERTY(QVariantList servers READ serverList NOTIFY changed)
    // GET /order carries no paging; the arguments are accepted for callers
    // that page.
    QCoro::Task<> loadOrders(std::int64_t offset = 0, std::int64_t limit = 50);
    // True when the backend cancelled it; the list is reloaded before.
    QCoro::Task<bool> cancelOrder(QString orderId);
    // Products and bonuses together; concurrent callers share one run, and
    // without force a run within 300 s of the last one does nothing.
    QCoro::Task<> loadShopData(bool force = false);
    static constexpr std::int64_t kShopFreshForMs = 300'000;
    // The cached server list at once, then the backend's.
    QCoro::Task<> loadServers();
    // Fills the service's display prices; errors are dropped.
    QCoro::Task<> loadRules();
    // Whether the rules (and with them the display prices) have come.
    bool hasRules() const;
    // On ApiTiming's clock; none before the first shop run ended.
    const std::optional<std::int64_t>& shopLoadedAt() const { return account_->shopLoadedAt; }
    bool isShopLoadInFlight() const { return account_->shopLoadInFlight != nullptr; }
    QVariantList productList() const;
    QVariantList filteredOrderList() const;
    QVariantList serverList() const;
    // Answers the service's result map; on code 0 the provider's state and
    // the settings store's user data are cleared.
    QCoro::Task<Json> logout(bool localOnly = false);

    // --- Account operations ---
    // The session-expired dialog's sign-out: the same operation.
    QCoro::Task<Json> logoutBody(bool localOnly = false) { return logout(localOnly); }
    // Without an endpoint it fails at once with the screen's texts.
    QCoro::Task<bool> login(QString identifier, QString password, LoginTexts texts = {});
    // True when the backend accepted it; a demanded code is code 0 too.
    QCoro::Task<bool> registerAccount(std::optional<QString> email, QString password, RegisterOptions options = {});
    // True when a code was mailed or the account was made at once; in the
    // second case the provider is signed in and the bonus claimed.
    QCoro::Task<bool> sendRegistrationCode(QString email, QString password);
    // {"success": bool, "message": text or null}.
    QCoro::Task<Json> sendVerificationCode(QString email, QString newPassword);
    QCoro::Task<bool> resetPassword(QString email, QString code, QString newPassword);
    QCoro::Task<bool> deleteUsernameAccount(QString password);
    QCoro::Task<bool> confirmAccountDeletion(QString code, QString password);
    QCoro::Task<> loadDevices();
    QCoro::Task<bool> removeDevice(QString serial);
    // None while signed out, without a rating, or on any failure.
    QCoro::Task<std::optional<std::int64_t>> loadRating();
    QCoro::Task<bool> submitRating(std::int64_t stars);
    // Reloads the bonuses, then the membership, whatever the claim's fate.
    QCoro::Task<bool> claimBonus(QString name);

    // The referral tiers, payout rules and first commission rates: the
    // settings store's copy, else GET /public/rule; then the commission
    // statistics.
    QCoro::Task<> loadReferralRules();
    QCoro::Task<> refreshCommissionStats();
    // {"success": bool, "error": text when it failed}; {"success": false,
    // "sessionEnded": true} when the session ended before it was answered.
    QCoro::Task<Json> replyToTicket(std::int64_t ticketId, QString content);

    // --- Notices, tickets and referral ---

    // GET /notices/unread-count; false when signed out (the count then 0)
    // or the answer holds no number.
    QCoro::Task<bool> loadUnreadNoticeCount();
    // An unknown id is false and a read notice true, both without a
    // request; so is a notice whose mark is still on its way (false). The notice is looked up again after the request,
    // so a list replaced meanwhile is patched only where that notice now stands.
    QCoro::Task<bool> markNoticeRead(QString noticeId);
    QCoro::Task<bool> markAllNoticesRead();
    // Administrators only; after trimming, the title 5 to 100 and the
    // content 10 to 5,000 characters, else false without a request.
    QCoro::Task<bool> publishNotice(QString title, QString content);
    static constexpr qsizetype kNoticeTitleMin = 5;
    static constexpr qsizetype kNoticeTitleMax = 100;
    static constexpr qsizetype kNoticeContentMin = 10;
    static constexpr qsizetype kNoticeContentMax = 5000;

    // The user's tickets as ticket maps. `loaded` is false for a refused
    // or timed-out load, whose list is empty: callers keep what they had.
    // `timedOut` says that this load's 30 s limit ran out.
    struct TicketLoad {
        JsonList tickets;
        bool loaded = false;
        bool timedOut = false;
    };
    QCoro::Task<TicketLoad> loadSupportTickets();
    // The created ticket's map (none when the backend sent none); throws
    // AppException with the backend's message on refusal.
    QCoro::Task<std::optional<Json>> submitSupportTicket(QString subject, QString content);

    // GET /affiliate: the code, tier and two totals; the user's own code
    // when that fails.
    QCoro::Task<> loadReferralCode();
    // The downline to the depth of the tier, and the referral statistics;
    // each shows the settings store's copy first.
    QCoro::Task<> loadDownline();
    QCoro::Task<> loadReferralStats();
    // The rule's short link domains; failures change nothing.
    QCoro::Task<> loadReferralShortDomains();
    // Level index to the members created since the start of this month
    // (UTC), on the records' clock.
    std::map<std::int64_t, std::int64_t> downlineNewThisMonth() const;
    std::int64_t referralRewardCount() const { return std::int64_t(referralRewards_.size()); }

    // After a sign-in or start: membership, bonuses once, then notices.
    QCoro::Task<> refreshUserData(bool cacheable = false);
    QCoro::Task<bool> loadNotices();
    // `force` is accepted for the shop's callers and changes nothing.
    QCoro::Task<> loadBonuses(bool force = false);
    QCoro::Task<> loadCommissionData(bool force = false);
    QCoro::Task<> loadWallet();
    // Concurrent callers share one run.
    QCoro::Task<JsonList> syncLegalDocuments();
    // {"success", "message"}; with "sessionEnded": true when the session
    // ended before it was answered.
    QCoro::Task<Json> sendAccountDeletionCode(QString password);

    // Sets the failure text (none clears it); no notification.
    void setLastError(std::optional<QString> text);
    // A new account value, and the public rules, catalogue and server list
    // cleared; the node selection, legal documents and a pending
    // configuration refresh stay. No notification: a successful logout
    // runs it and notifies.
    void resetState();

Q_SIGNALS:
    void changed();

private:
    friend struct ApiProviderAccess;

    // The account value of the session a call started in, as the call holds
    // it: what the call writes lands there, and once the session ended (or
    // the provider went) nobody reads it. The one check a call needs after
    // a wait is whether its hold is still current.
    class AccountHold {
    public:
        AccountHold() = default;
        explicit AccountHold(ApiProvider& provider)
            : provider_(&provider)
            , state_(provider.account_)
        {
        }
        bool current() const { return provider_ && provider_->account_ == state_; }
        explicit operator bool() const { return current(); }
        // The provider while the hold is current, else null.
        ApiProvider* provider() const { return current() ? provider_.data() : nullptr; }
        AccountState* operator->() const { return state_.get(); }
        AccountState& operator*() const { return *state_; }

    private:
        QPointer<ApiProvider> provider_;
        std::shared_ptr<AccountState> state_;
    };
    AccountHold holdAccount() { return AccountHold(*this); }
    // A new value for the session that begins; nothing of the last one's
    // is kept, and the calls still holding it write into a value nobody
    // reads. No notification: the session's own events follow.
    void replaceAccount();

    void onSettingsChanged();
    void onUserEvent(const std::optional<Json>& user);
    void notify() { Q_EMIT changed(); }
    // The end of a guarded operation of the session `mine` holds: a failed
    // guard's text becomes the last error; then one notification. Nothing
    // once that session ended.
    template <typename T> void finishGuarded(const AccountHold& mine, const RequestResult<T>& result)
    {
        if (result.sessionEnded || !mine)
            return;
        if (!result.success)
            mine->lastError = QString::fromStdString(result.error.value_or(std::string()));
        notify();
    }
    Json* userMap();
    void clearMembershipState();
    // One call's raise and lower of `flag` in the account value of the
    // session it was made in, with a notification each time; nothing once
    // that session ended.
    std::function<void(bool)> busySetter(BusyCount AccountState::*flag, bool clearsError);
    // The loading callback of a flow that brings in a session (sign-in,
    // registration, password reset): the session it began in ends on its
    // way, and its flag stands until it ends all the same.
    std::function<void(bool)> sessionFlowSetter();

    // QML's forms of the getters.
    QString displayNameText() const { return displayName(); }
    QString emailText() const { return email().value_or(QString()); }
    QString userIdText() const { return userId(); }
    QString membershipExpiresAtText() const { return membershipExpiresAt().value_or(QString()); }
    QStringList allowedCountryList() const;
    QString usageResetsAtText() const { return account_->usageResetsAt; }
    QString referralCodeText() const { return referralCode(); }
    QVariantList bonusList() const;
    QVariantList referralRewardList() const;
    QVariantList legalDocumentList() const;

    ApiService& service_;
    QPointer<SettingsProvider> settings_;
    TunnelControl* vmxProvider_ = nullptr;
    // The same object, to see it go.
    QPointer<QObject> vmxObject_;
    QMetaObject::Connection settingsChanges_;
    QMetaObject::Connection sessionSaves_;
    std::vector<QMetaObject::Connection> serviceEvents_;
    bool disposed_ = false;

    // Whether user() is ApiService's current user (else none).
    bool followsUser_ = false;
    // What the provider knows of the account of the session now running.
    std::shared_ptr<AccountState> account_ = std::make_shared<AccountState>();
    // Ended with each replacement of account_: the screens' ticket of the
    // account they show.
    AnswerRound accountRound_;
    // The flows that bring in a session, whose flag outlives the session
    // they began in.
    BusyCount sessionFlows_;
    bool configRefreshPending_ = false;
    // The public rules and catalogue: not an account's, cleared at a
    // sign-out all the same.
    JsonList referralRewards_;
    std::vector<double> firstCommissionRates_;
    Json payoutRules_ = Json::object();
    std::int64_t serverCountOffset_ = 50;
    std::vector<QString> referralShortDomains_;
    JsonList products_;
    std::optional<QString> productsLoadError_;
    JsonList servers_;
    // --- Orders and catalogue ---
    QCoro::Task<> loadShopProducts();
    // A product fetch failed with `error`.
    void setProductsLoadError(const QString& error);
    QCoro::Task<> loadShopBonuses();
    // The running recovery of reachBackend(session), shared by its callers.
    std::shared_ptr<struct BackendRecovery> recovery_;
    // The running silent guest bootstrap, shared by its callers.
    std::shared_ptr<struct GuestBootstrap> guestBootstrap_;
    QCoro::Task<bool> bootstrapGuestOnce();
    // The next try of a backend missed so far (keepReachingBackend).
    void scheduleBackendRetry();
    QCoro::Task<> retryBackend();
    std::shared_ptr<Clock> backendRetryClock_;
    std::function<bool()> backendRetryShown_;
    std::unique_ptr<ClockTimer> backendRetry_;
    std::chrono::milliseconds backendRetryDelay_ = kBackendRetryFirst;
    QString selectedNodeName_ = QStringLiteral("All");
    bool isAutoNode_ = true;
    std::optional<QString> selectedZone_;
    JsonList legalDocuments_;

    // --- Notices, tickets and referral ---
    // The statistics map taken into the account's referral figures, all or
    // nothing.
    static void applyReferralStats(AccountState& account, const Json& map);
    // Wallet figures back to zero: they belong to one account.
    void clearWalletFigures();
    // A user map of another account than the last clears them.
    void followWalletAccount(const Json& user);
    // The running legal sync, shared by its callers.
    std::shared_ptr<struct LegalSync> pendingLegalSync_;

    // --- One run at a time of what must not be sent twice ---
    // The flows around a harmful operation of the catalogue, each joined
    // whole per target (joinFlow); single requests join in the request core.
    JoinedCalls flows_;
    QCoro::Task<bool> loginOnce(QString identifier, QString password, LoginTexts texts);
    QCoro::Task<bool> registerAccountOnce(std::optional<QString> email, QString password, RegisterOptions options);
    QCoro::Task<bool> sendRegistrationCodeOnce(QString email, QString password);
    // After the endpoint search of a registration: without a backend, the
    // failure is recorded and true returned.
    bool failsWithoutBackend(bool reached);
    QCoro::Task<bool> resetPasswordOnce(QString email, QString code, QString newPassword);
    QCoro::Task<bool> deleteUsernameAccountOnce(QString password);
    QCoro::Task<bool> confirmAccountDeletionOnce(QString code, QString password);
    // The loads after an accepted sign-in or registration, left to run once
    // its outcome is told: the profile, the membership and the new account's
    // bonuses.
    void followNewSession(bool membership, std::vector<QString> claims);
};

// The ApiProvider of the root view's tree, or null without one; as
// findSettingsProvider (core/provider_tree.h).
ApiProvider* findApiProvider();

} // namespace quorval
