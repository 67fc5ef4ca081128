/*
 * Keeps the state of the signed-in account for its readers, fed by the service's signals, the
 * settings store's cached membership and the setters here; most changes end in notify(). What
 * belongs to one account sits in account_, which replaceAccount() swaps as a whole while ending
 * the account round, so that late work for the former account can be told apart. User getters
 * mostly go through user(), which is empty unless followsUser_ is set, even if the service still
 * holds a user. Settings are optional: until attachSettings() is called, the methods that use them
 * do nothing or fall back.
 */
#include "api/api_provider.h"

#include "api/api_client.h"
#include "api/api_logging.h"
#include "api/api_service.h"
#include "api/provider_json.h"
#include "api/traced_http_client.h"
#include "api/tunnel_control.h"
#include "core/backend_time.h"
#include "core/device_identity.h"
#include "core/provider_tree.h"
#include "core/services/connectivity_service.h"
#include "core/settings_provider.h"
#include "core/tunnel_status.h"

#include <QAnyStringView>
#include <QPromise>
#include <QScopeGuard>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

#include <algorithm>
#include <atomic>
#include <functional>

namespace quorval {

namespace pj = provider_json;

namespace {

// A free coroutine with its own copies of the arguments, because the provider may be destroyed
// while it waits. The state is cleared only after an answer with code 0 that no newer session has
// superseded; otherwise the answer goes back untouched.
QCoro::Task<ApiProvider::Json> logoutThenClear(
    QPointer<ApiProvider> self, ApiService* service, bool localOnly, std::function<void()> resetState)
{
    auto logout = service->logout(localOnly);
    ApiProvider::Json answer = co_await std::move(logout);
    // A session that began while the sign-out waited is not its to clear.
    if (!self || answer.value("code", -1) != 0 || answer.value("superseded", false))
        co_return answer;
    resetState();
    // Taken after the reset, because the reset itself ends the account round and would make an
    // earlier ticket lapse.
    const AnswerRound::Ticket signedOut = self->accountTicket();
    if (SettingsProvider* settings = self->settings()) {
        auto clear = settings->clearOnSignOut();
        const StoreStatus cleared = co_await std::move(clear);
        if (!cleared)
            qCWarning(lcApiProvider).noquote() << "[ApiProvider] Sign-out clearing failed: " + cleared.error();
        // The store notifies while it clears, before its cached membership
        // is gone, and the provider takes that membership back; the
        // signed-out provider shows none.
        if (!signedOut)
            co_return answer;
        resetState();
    }
    Q_EMIT self->changed();
    co_return answer;
}

// A lasting empty value, so that user() can return a reference in both of its cases.
const std::optional<ApiProvider::Json>& noUser()
{
    static const std::optional<ApiProvider::Json> none;
    return none;
}

// A user-map entry as optional text: strings as they are, other values in
// their text form, none for absent or null.
std::optional<QString> userText(const std::optional<ApiProvider::Json>& user, std::string_view key)
{
    if (!user)
        return std::nullopt;
    const Json* value = read::field(*user, key);
    if (!value)
        return std::nullopt;
    return pj::textOf(*value);
}

QVariantList variantsOf(const std::vector<ApiProvider::Json>& list)
{
    QVariantList out;
    out.reserve(qsizetype(list.size()));
    for (const auto& item : list)
        out.append(pj::toVariant(item));
    return out;
}

} // namespace

// The connections are kept so that dispose() and the destructor can cut them. A refused session
// only notifies and keeps the account's data, while an ended one swaps in a fresh account state.
ApiProvider::ApiProvider(ApiService& service, QObject* parent)
    : QObject(parent)
    , service_(service)
{
    serviceEvents_.push_back(connect(&service_, &ApiService::sessionRefused, this, [this] { notify(); }));
    serviceEvents_.push_back(connect(&service_, &ApiService::sessionEnded, this, [this] { replaceAccount(); }));
    serviceEvents_.push_back(connect(&service_, &ApiService::userChanged, this,
        [this](const std::optional<nlohmann::ordered_json>& user) { onUserEvent(user); }));
    serviceEvents_.push_back(connect(
        &service_, &ApiService::devicesChanged, this, [this](const std::vector<nlohmann::ordered_json>& devices) {
            // A reload that changed nothing copies nothing.
            if (devices != account_->devices)
                account_->devices = devices;
            notify();
        }));
    // An unchanged reload keeps the same OrderList and so its revision; only a real change makes a
    // new one.
    serviceEvents_.push_back(
        connect(&service_, &ApiService::ordersChanged, this, [this](const std::vector<nlohmann::ordered_json>& orders) {
            // A reload that changed nothing copies nothing.
            if (orders != account_->orders->orders)
                account_->orders = OrderList::make(orders);
            notify();
        }));
    // A session that the service already holds sends no signal to this new object, so its wallet
    // account and balance are read here. Nothing is shown yet, so an unusable balance becomes 0.
    if (service_.currentUser() && service_.token()) {
        followsUser_ = true;
        followWalletAccount(*service_.currentUser());
        account_->balance = pj::integerOf(read::field(*service_.currentUser(), "balance")).value_or(0);
    }
}

// Cut here rather than left to QObject's destructor, which runs only after the members that the
// handlers use are gone. The session-save connection has the settings store as its receiver and
// would not end with this object at all.
ApiProvider::~ApiProvider()
{
    disconnect(settingsChanges_);
    disconnect(sessionSaves_);
    for (const auto& connection : serviceEvents_)
        disconnect(connection);
}

void ApiProvider::onUserEvent(const std::optional<Json>& user)
{
    // Both the event and the service must have a user: an event without one, or one that arrives
    // after the service dropped its user, leaves user() empty.
    followsUser_ = user.has_value() && service_.currentUser().has_value();
    if (user) {
        followWalletAccount(*user);
        // A balance of the wrong kind keeps the one shown.
        const Json* balance = read::field(*user, "balance");
        // An absent balance means 0.
        if (!balance)
            account_->balance = 0;
        else if (const auto value = pj::integerOf(balance))
            account_->balance = *value;
    }
    notify();
}

void ApiProvider::setVmxProvider(TunnelControl* vmx)
{
    vmxProvider_ = vmx;
    // TunnelControl need not be a QObject, so the cast may give null even for a valid provider;
    // users of vmxObject_ have to allow for that.
    vmxObject_ = dynamic_cast<QObject*>(vmx);
}

// Connections to an earlier store are cut first, so that attaching another one does not leave both
// feeding this provider.
void ApiProvider::attachSettings(SettingsProvider& settings)
{
    disconnect(settingsChanges_);
    disconnect(sessionSaves_);
    settings_ = &settings;
    settingsChanges_ = connect(&settings, &SettingsProvider::changed, this, &ApiProvider::onSettingsChanged);
    // Each session save tells the settings store whose caches it holds.
    sessionSaves_ = connect(&service_, &ApiService::sessionSaved, &settings,
        [store = QPointer<SettingsProvider>(&settings)](const QString& accountId) {
            if (store)
                store->adoptAccountCaches(accountId);
        });
    if (settings.deviceInfo() && settings.deviceInfo()->is_object())
        service_.setDeviceInfo(settings.deviceInfo());
    selectedZone_ = settings.selectedZone();
    // The membership comes before the zone because applySelectedZone() notifies, and readers
    // should then find both in place.
    applyCachedMembership();
    applySelectedZone();
}

void ApiProvider::onSettingsChanged()
{
    if (!settings_)
        return;
    selectedZone_ = settings_->selectedZone();
    // The cache only fills a gap: a membership already held is not overwritten when some other
    // setting changes.
    if (!account_->membership && settings_->cachedMembership() && settings_->cachedMembership()->is_object())
        applyCachedMembership();
    applySelectedZone();
}

// Stops all incoming signals for good but leaves the state readable. Further calls do nothing.
void ApiProvider::dispose()
{
    if (disposed_)
        return;
    disposed_ = true;
    disconnect(settingsChanges_);
    disconnect(sessionSaves_);
    for (const auto& connection : serviceEvents_)
        disconnect(connection);
    serviceEvents_.clear();
}

// --- The user -------------------------------------------------------------

const std::optional<ApiProvider::Json>& ApiProvider::user() const
{
    // After resetState() this is empty at once, whatever the service still holds.
    return followsUser_ ? service_.currentUser() : noUser();
}

// Points into the service's own user, so writes through it are seen by user() and the getters
// built on it. Use it at once and do not keep it; it is null when no user is followed or the user
// is not an object.
ApiProvider::Json* ApiProvider::userMap()
{
    if (!followsUser_)
        return nullptr;
    Json* map = service_.currentUserMap();
    return map && map->is_object() ? map : nullptr;
}

std::optional<ApiProvider::Json> ApiProvider::deviceInfo() const
{
    return settings_ ? settings_->deviceInfo() : std::nullopt;
}

// Asks the service directly and ignores followsUser_, so it can differ from whether user() has a
// value. Both a user and a token are needed.
bool ApiProvider::isLoggedIn() const
{
    return service_.currentUser().has_value() && service_.token().has_value();
}

bool ApiProvider::isSessionRefused() const
{
    return isLoggedIn() && service_.isSessionRefused();
}

// Signals only the request for a new sign-in; the session and the account state stay as they are.
void ApiProvider::askForSignInAgain()
{
    // The root's session dialog, as at the refusal itself.
    service_.onAuthRequired();
}

bool ApiProvider::hasRestoredSession() const
{
    return service_.sessionRestored() && isLoggedIn();
}

bool ApiProvider::isEndpointUnavailable() const
{
    return ApiClient::instance().isEndpointUnavailable();
}

// Like isLoggedIn(), this reads the service's user directly and does not depend on followsUser_.
bool ApiProvider::isGuest() const
{
    const auto& current = service_.currentUser();
    const Json* status = current ? read::field(*current, "status") : nullptr;
    return status && status->is_string() && status->get<std::string>() == "guest";
}

bool ApiProvider::isMembership() const
{
    const auto& current = user();
    return current && pj::boolOf(read::field(*current, "is_membership")).value_or(false);
}

std::optional<QString> ApiProvider::authToken() const
{
    return service_.token();
}

bool ApiProvider::isUsernameAccount() const
{
    const auto& current = user();
    const Json* name = current ? read::field(*current, "username") : nullptr;
    return name && name->is_string() && !name->get<std::string>().empty();
}

std::optional<QString> ApiProvider::username() const
{
    return userText(user(), "username");
}

// Accounts with a non-empty username report no address here, though displayName() may still use
// the stored one.
std::optional<QString> ApiProvider::email() const
{
    if (isUsernameAccount())
        return std::nullopt;
    return userText(user(), "email");
}

// Tries name, username and then the part of the mail address before the "@": "ann@host" gives
// "ann", and a text without "@" is used whole.
QString ApiProvider::displayName() const
{
    if (const auto name = userText(user(), "name"))
        return *name;
    if (const auto name = username())
        return *name;
    if (const auto mail = userText(user(), "email")) {
        const qsizetype at = mail->indexOf(QLatin1Char('@'));
        return at < 0 ? *mail : mail->left(at);
    }
    return QStringLiteral("User");
}

// The uuid takes precedence over the id; with neither, the result is empty.
QString ApiProvider::userId() const
{
    if (const auto uuid = userText(user(), "uuid"))
        return *uuid;
    return userText(user(), "id").value_or(QString());
}

bool ApiProvider::isAdmin() const
{
    // An absent role is an empty optional, which equals no text, so it is not an admin.
    return userText(user(), "role") == QStringLiteral("admin");
}

std::optional<QString> ApiProvider::registrationDate() const
{
    if (const auto date = userText(user(), "registration_date"))
        return date;
    return userText(user(), "created_at");
}

// A code loaded separately wins over the one in the user map. The dots are a placeholder while
// loading, so callers must not treat every non-empty result as a code.
QString ApiProvider::referralCode() const
{
    if (!account_->loadedReferralCode.isEmpty())
        return account_->loadedReferralCode;
    if (const auto code = userText(user(), "referral_code"))
        return *code;
    return isLoading() ? QStringLiteral("...") : QString();
}

// --- Loading and errors ---------------------------------------------------

void ApiProvider::setLoading(bool value)
{
    if (value) {
        // The hold from an earlier call is given back before a new one is taken, so true, true,
        // false leaves nothing raised. Flows with their own setter keep their own holds.
        account_->loading.lower(account_->unpairedLoading);
        account_->unpairedLoading = account_->loading.raise();
        account_->lastError.reset();
    } else {
        account_->loading.lower(account_->unpairedLoading);
    }
    notify();
}

// Makes a setter bound to the account state of this moment, not to whatever account_ is later. A
// flow that outlives a sign-out thus lowers the count it raised and leaves the new account's count
// alone; once provider() gives null it does nothing.
std::function<void(bool)> ApiProvider::busySetter(BusyCount AccountState::*flag, bool clearsError)
{
    // Shared, because copies of a std::function copy its captures, and a raise through one copy
    // must be lowered by another.
    auto hold = std::make_shared<BusyCount::Hold>();
    return [mine = holdAccount(), flag, clearsError, hold](bool value) {
        ApiProvider* self = mine.provider();
        if (!self)
            return;
        if (value) {
            *hold = ((*mine).*flag).raise();
            if (clearsError)
                mine->lastError.reset();
        } else {
            ((*mine).*flag).lower(*hold);
        }
        self->notify();
    };
}

std::function<void(bool)> ApiProvider::loadingSetter(bool clearsError)
{
    return busySetter(&AccountState::loading, clearsError);
}

// Counts in the provider itself, not in the account state, so the count survives a
// replaceAccount() in the middle of the flow. The error it clears is that of the account current
// at the time of the call.
std::function<void(bool)> ApiProvider::sessionFlowSetter()
{
    auto hold = std::make_shared<BusyCount::Hold>();
    return [self = QPointer<ApiProvider>(this), hold](bool value) {
        if (!self)
            return;
        if (value) {
            *hold = self->sessionFlows_.raise();
            self->account_->lastError.reset();
        } else {
            self->sessionFlows_.lower(*hold);
        }
        self->notify();
    };
}

// Does not notify; a caller that wants the text shown at once has to do so.
void ApiProvider::setLastError(std::optional<QString> text)
{
    account_->lastError = std::move(text);
}

// --- Membership and usage -------------------------------------------------

std::optional<QString> ApiProvider::membershipExpiresAt() const
{
    // The followed user's own expiry comes first, and the cached one serves only when that field
    // is missing.
    if (const auto& current = user())
        if (const Json* expiry = read::field(*current, "expired_at"))
            return pj::textOf(*expiry);
    if (account_->cachedMembershipExpiry) {
        // A copy is marked as UTC for writing, so the cached value stays as it was.
        DateTime utc = *account_->cachedMembershipExpiry;
        utc.utc = true;
        return QString::fromStdString(utc.toIsoString());
    }
    return std::nullopt;
}

// An absent, empty or unreadable expiry counts as expired.
bool ApiProvider::isMembershipExpired() const
{
    const auto text = membershipExpiresAt();
    if (!text || text->isEmpty())
        return true;
    // The backend's times are UTC; one without a zone is read as UTC.
    std::optional<DateTime> expiry = parseIsoDateTime(text->toStdString());
    if (expiry && !expiry->utc)
        expiry = tryParseUtcDate(text->toStdString());
    if (!expiry)
        return true;
    // By the backend's clock when the local one is wrong.
    return BackendTime::instance().now() > expiry->time;
}

// Asks the settings store's own record, independent of the user map; with no store attached the
// answer is expired.
bool ApiProvider::isCachedMembershipExpired() const
{
    return settings_ ? settings_->isMembershipExpired() : true;
}

// Replaces the whole usage record and returns the over-quota flag from before, so the caller can
// spot the crossing: a result of false with isOverQuota now true means that the quota has just
// been exceeded. Missing fields fall back to 0, false or empty and do not keep their old values.
bool ApiProvider::applyUsage(const std::optional<Json>& usage)
{
    const bool wasOverQuota = account_->isOverQuota;
    if (!usage || !usage->is_object()) {
        clearUsage();
        return wasOverQuota;
    }
    account_->monthBytes = pj::integerOf(read::field(*usage, "month_bytes")).value_or(0);
    account_->capBytes = pj::integerOf(read::field(*usage, "cap_bytes")).value_or(0);
    account_->showUsageWarning = pj::boolOf(read::field(*usage, "show_warning")).value_or(false);
    account_->isOverQuota = pj::boolOf(read::field(*usage, "over_quota")).value_or(false);
    // Emptied first, since the loop below only appends.
    account_->allowedCountries.clear();
    if (const Json* countries = read::field(*usage, "allowed_countries"); countries && countries->is_array())
        for (const Json& country : *countries)
            account_->allowedCountries.push_back(pj::textOf(country));
    const Json* resets = read::field(*usage, "resets_at");
    account_->usageResetsAt = resets ? pj::textOf(*resets) : QString();
    return wasOverQuota;
}

void ApiProvider::clearUsage()
{
    account_->monthBytes = 0;
    account_->capBytes = 0;
    account_->showUsageWarning = false;
    account_->isOverQuota = false;
    account_->allowedCountries.clear();
    account_->usageResetsAt.clear();
}

// Uses the same field names that applyUsage() reads, so the two must change together.
ApiProvider::Json ApiProvider::usageMap() const
{
    Json countries = Json::array();
    for (const QString& country : account_->allowedCountries)
        countries.push_back(country.toStdString());
    return Json {{"month_bytes", account_->monthBytes}, {"cap_bytes", account_->capBytes},
        {"show_warning", account_->showUsageWarning}, {"over_quota", account_->isOverQuota},
        {"allowed_countries", countries}, {"resets_at", account_->usageResetsAt.toStdString()}};
}

// The usage goes too, because applyCachedMembership() takes it from the same membership record.
void ApiProvider::clearMembershipState()
{
    account_->membership.reset();
    account_->cachedMembershipExpiry.reset();
    clearUsage();
}

// Restores membership, usage and expiry from the settings store, in that order, so a record
// without a readable expiry still yields the first two. With no store or no cached object nothing
// changes.
void ApiProvider::applyCachedMembership()
{
    if (!settings_ || !settings_->cachedMembership() || !settings_->cachedMembership()->is_object())
        return;
    Json copy = *settings_->cachedMembership();
    const std::optional<QString>& storedExpiry = settings_->membershipExpiredAt();
    // The separately stored expiry overrides the one inside the record; this works on a copy, so
    // the store's own record stays unchanged.
    if (storedExpiry && !storedExpiry->isEmpty())
        copy["expired_at"] = storedExpiry->toStdString();
    account_->membership = copy;
    const Json* usage = read::field(copy, "usage");
    applyUsage(usage && usage->is_object() ? std::optional<Json>(*usage) : std::nullopt);

    const Json* expiryValue = read::field(copy, "expired_at");
    if (!expiryValue || !expiryValue->is_string() || expiryValue->get<std::string>().empty())
        return;
    const std::string expiryText = expiryValue->get<std::string>();
    // An expiry that does not read leaves what was set above.
    const std::optional<DateTime> expiry = tryParseUtcDate(expiryText);
    if (!expiry)
        return;
    // Judged by the backend's clock. A lapsed expiry is not taken as the cached one, but its text
    // still reaches the user map below.
    const bool running = BackendTime::instance().now() < expiry->time;
    if (running)
        account_->cachedMembershipExpiry = expiry;
    // Written into the service's user so that isMembership() and membershipExpiresAt() see it.
    // Status "active" with a past expiry gives false, as does a future expiry with another status.
    if (Json* map = userMap()) {
        const Json* status = read::field(copy, "status");
        const bool active = status && status->is_string() && status->get<std::string>() == "active";
        (*map)["is_membership"] = active && running;
        (*map)["expired_at"] = expiryText;
    }
}

// --- Node selection -------------------------------------------------------

void ApiProvider::applySelectedZone()
{
    if (!settings_)
        return;
    // An absent and an empty zone both mean automatic choice.
    const std::optional<QString>& zone = settings_->selectedZone();
    if (zone && !zone->isEmpty()) {
        selectedNodeName_ = *zone;
        isAutoNode_ = false;
    } else {
        isAutoNode_ = true;
        selectedNodeName_ = QStringLiteral("Auto");
    }
    notify();
}

// Blocks only while over quota and with a non-empty list: for a list of just "DE", "FR" is blocked
// and "DE" is not, while an empty list blocks nothing.
bool ApiProvider::isZoneBlocked(const QString& countryCode) const
{
    if (!account_->isOverQuota || countryCode.isEmpty() || account_->allowedCountries.empty())
        return false;
    return std::find(account_->allowedCountries.begin(), account_->allowedCountries.end(), countryCode)
        == account_->allowedCountries.end();
}

// "Smart" turns on automatic choice and stores no zone, which applySelectedZone() later reads back
// as "Auto". Other names are stored as a fixed zone.
void ApiProvider::selectNode(const QString& name)
{
    if (name == QLatin1String("Smart")) {
        isAutoNode_ = true;
        selectedNodeName_ = QStringLiteral("Auto");
        if (settings_)
            settings_->setSelectedZone(std::nullopt);
        notify();
        return;
    }
    isAutoNode_ = false;
    QString zone = name;
    // The marker is dropped before the quota test and the saving, so "DE_Auto" is tested and
    // stored as "DE".
    if (zone.endsWith(QLatin1String("_Auto")))
        zone.remove(QStringLiteral("_Auto"));
    if (isZoneBlocked(zone)) {
        // The recursion ends after one step, since "Smart" returns from the first branch. The
        // blocked zone is never stored.
        selectNode(QStringLiteral("Smart"));
        return;
    }
    selectedNodeName_ = zone;
    if (settings_)
        settings_->setSelectedZone(zone);
    notify();
}

// Changes only the shown name; the automatic flag and the stored zone stay as they are, unlike
// with selectNode().
void ApiProvider::setSelectedNodeName(const QString& name)
{
    selectedNodeName_ = name;
    notify();
}

void ApiProvider::setOrderStatusFilter(const QString& filter)
{
    account_->orderStatusFilter = filter;
    notify();
}

// --- Derived data ---------------------------------------------------------

std::shared_ptr<const OrderList> OrderList::make(std::vector<nlohmann::ordered_json> orders)
{
    // One counter serves all lists, and the first gets 1. Two lists therefore never share a
    // revision, even across accounts, and comparing revisions is enough to notice a new list.
    static std::atomic<std::uint64_t> lastRevision {0};
    auto list = std::make_shared<OrderList>();
    // Each stamp is the hash of the order at the same index, so the two vectors must keep the same
    // length and order.
    list->stamps.reserve(orders.size());
    for (const nlohmann::ordered_json& order : orders)
        list->stamps.push_back(std::uint64_t(std::hash<nlohmann::ordered_json> {}(order)));
    // Moved only after the hashing, which still needs the orders in place.
    list->orders = std::move(orders);
    list->revision = ++lastRevision;
    return list;
}

bool ApiProvider::matchesOrderStatusFilter(const Json& order) const
{
    if (account_->orderStatusFilter == QLatin1String("all"))
        return true;
    // An order whose status is missing or not text shows only under "all".
    const Json* status = read::field(order, "status");
    // Compares the UTF-8 status with the UTF-16 filter directly, without building a QString for
    // each order.
    return status && status->is_string()
        && QAnyStringView::compare(QUtf8StringView(status->get_ref<const std::string&>()), account_->orderStatusFilter)
        == 0;
}

// Stops at the first match and copies nothing, so it is cheaper than testing filteredOrders() for
// emptiness.
bool ApiProvider::hasFilteredOrders() const
{
    const JsonList& list = orders();
    return std::any_of(list.begin(), list.end(), [this](const Json& o) { return matchesOrderStatusFilter(o); });
}

// Returns copies in the original order, which stay valid when the account's list is replaced.
ApiProvider::JsonList ApiProvider::filteredOrders() const
{
    if (account_->orderStatusFilter == QLatin1String("all"))
        return orders();
    JsonList matching;
    for (const Json& order : orders()) {
        if (matchesOrderStatusFilter(order))
            matching.push_back(order);
    }
    return matching;
}

// Levels are numbered from 0 by position. An entry that is not an array keeps its place with a
// count of 0, so levels of two members, none and a null give 0:2, 1:0, 2:0.
std::map<std::int64_t, std::int64_t> ApiProvider::downlineLevelCounts() const
{
    std::map<std::int64_t, std::int64_t> counts;
    const Json* levels = read::field(account_->downlineData, "downline");
    if (!levels || !levels->is_array())
        return counts;
    std::int64_t level = 0;
    for (const Json& members : *levels)
        counts[level++] = members.is_array() ? std::int64_t(members.size()) : 0;
    return counts;
}

std::optional<std::int64_t> ApiProvider::firstCommissionRatePercent() const
{
    // The front of an empty list must not be read, so no rates means no percentage.
    if (firstCommissionRates_.empty())
        return std::nullopt;
    return pj::ratePercent(firstCommissionRates_.front());
}

QStringList ApiProvider::allowedCountryList() const
{
    return QStringList(account_->allowedCountries.begin(), account_->allowedCountries.end());
}

QVariantList ApiProvider::bonusList() const
{
    return variantsOf(account_->bonuses);
}

QVariantList ApiProvider::referralRewardList() const
{
    return variantsOf(referralRewards_);
}

QVariantList ApiProvider::legalDocumentList() const
{
    return variantsOf(legalDocuments_);
}

QCoro::Task<ApiProvider::Json> ApiProvider::logout(bool localOnly)
{
    return logoutThenClear(QPointer<ApiProvider>(this), &service_, localOnly, [this] { resetState(); });
}

// Swaps in a new object and does not empty the old one, so a flow that still holds the former
// state writes there and not into the new account's. Ending the round then marks answers under way
// as belonging to the past.
void ApiProvider::replaceAccount()
{
    account_ = std::make_shared<AccountState>();
    accountRound_.end();
}

// Goes beyond replaceAccount() by also dropping the data kept in the provider itself, such as
// products, servers and reward rates. It does not notify; the sign-out does so once it has
// finished.
void ApiProvider::resetState()
{
    followsUser_ = false;
    replaceAccount();
    referralRewards_ = {};
    firstCommissionRates_ = {};
    payoutRules_ = Json::object();
    serverCountOffset_ = 50;
    products_ = {};
    productsLoadError_.reset();
    servers_ = {};
}

// With no ApiProviderSource in the tree, null is what gets passed on.
ApiProvider* findApiProvider()
{
    ApiProviderSource* tree = ProviderTree::instance().source<ApiProviderSource>();
    return keptByTree(tree ? &tree->apiProvider() : nullptr);
}

} // namespace quorval
