// The membership refresh and the tunnel configuration of ApiProvider.

#include "api/api_client.h"
#include "api/api_logging.h"
#include "api/api_provider.h"
#include "api/api_service.h"
#include "api/client_failure.h"
#include "api/provider_json.h"
#include "api/requests/member_api.h"
#include "api/tunnel_control.h"
#include "core/app_exception.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QFutureWatcher>

namespace quorval {

namespace pj = provider_json;

namespace {

// Limits the start-up wait only when a stored configuration can be used instead; a fetch without
// that fallback waits with no limit.
constexpr std::chrono::milliseconds kStoredConfigWait {4000};
constexpr std::string_view kMembershipFailurePrefix = "Failed to get membership info: ";

// A tunnel that is coming up or up keeps its configuration.
bool tunnelIsUp(const TunnelControl* vmx)
{
    // Without a tunnel control the tunnel counts as down, so callers go ahead and fetch a
    // configuration.
    if (!vmx)
        return false;
    return vmx->status() == QLatin1String("STARTING") || vmx->status() == QLatin1String("STARTED");
}

// The membership data must have its listed keys of the right kinds, so a
// bad answer changes nothing.
void checkMembershipData(const Json& data)
{
    // The helper always throws, so no check below needs a return after it. Absent keys pass: an
    // empty object is valid data.
    const auto fail = [](const std::string& what) { throw AppException("Invalid membership data: " + what); };
    if (!data.is_object())
        fail("not a map");
    if (const Json* status = read::field(data, "status"); status && !status->is_string())
        fail("status");
    if (const Json* paid = read::field(data, "paid"); paid && !paid->is_boolean())
        fail("paid");
    // Only objects and arrays are refused here. Text and numbers both pass, since applyMembership
    // turns either into text.
    for (const char* key : {"expired_at", "updated_at"})
        if (const Json* value = read::field(data, key); value && value->is_structured())
            fail(key);
    const Json* usage = read::field(data, "usage");
    if (!usage)
        return;
    if (!usage->is_object())
        fail("usage");
    for (const char* key : {"month_bytes", "cap_bytes"})
        if (const Json* value = read::field(*usage, key); value && !value->is_number())
            fail(key);
    for (const char* key : {"show_warning", "over_quota"})
        if (const Json* value = read::field(*usage, key); value && !value->is_boolean())
            fail(key);
    if (const Json* value = read::field(*usage, "allowed_countries"); value && !value->is_array())
        fail("allowed_countries");
}

// Waits for the start-up sequence, at most `limit` when one is given;
// false when the limit ran out first.
QCoro::Task<bool> waitForStartup(QFuture<void> startup, std::optional<std::chrono::milliseconds> limit)
{
    if (startup.isFinished())
        co_return true;
    if (!limit) {
        co_await startup;
        co_return true;
    }
    // The future may finish between the first check and setFuture, so the watcher is asked before
    // waiting on its signal.
    QFutureWatcher<void> watcher;
    watcher.setFuture(startup);
    if (watcher.isFinished())
        co_return true;
    auto finished = qCoro(&watcher, &QFutureWatcher<void>::finished, *limit);
    const auto ended = co_await std::move(finished);
    // An empty result means that the time ran out. The future is looked at once more, so a
    // start-up that ended just at the limit still counts as finished.
    co_return ended.has_value() || startup.isFinished();
}

} // namespace

// Asks for the membership and sorts the answer into four cases: applied, ended by the backend,
// kept because the session was refused, or kept because the client failed. An exception or a
// failed guard falls back to the cached membership at the end.
QCoro::Task<> ApiProvider::refreshMembership()
{
    const AccountHold mine = holdAccount();
    auto action = [mine]() -> QCoro::Task<bool> {
        ApiProvider* const self = mine.provider();
        if (!self || !self->service_.token())
            co_return true;
        auto fetch = self->service_.getMembership();
        const Json result = co_await std::move(fetch);
        // Another session's membership is not this one's, and says nothing of it.
        if (!mine)
            co_return true;
        const Json* code = read::field(result, "code");
        const Json* data = read::field(result, "data");
        if (code && code->is_number_integer() && code->get<std::int64_t>() == 0 && data) {
            mine->membershipRefreshFailedInTransport = false;
            // Success with data but no status means that there is no membership. The stored copy
            // is cleared together with the state, or a later fallback to the cache would bring the
            // old membership back.
            const Json* status = read::field(*data, "status");
            if (!status) {
                self->clearMembershipState();
                if (SettingsProvider* settings = self->settings_) {
                    auto clear = settings->clearMembershipCache();
                    co_await std::move(clear);
                }
                co_return true;
            }
            auto apply = self->applyMembership(*data);
            co_await std::move(apply);
            co_return true;
        }
        // A refused session says nothing of the membership: the user is
        // asked to sign in again, and what is held stays until then.
        if (code && code->is_number_integer() && code->get<std::int64_t>() == response_code::unauthorized) {
            mine->membershipRefreshFailedInTransport = true;
            qCInfo(lcApiProvider).noquote() << "[ApiProvider] Membership kept: the backend refused the session";
            self->service_.reportSessionRefused(self->service_.sessionTicket());
            co_return true;
        }
        // Only the backend ends a membership: a request that never got an
        // answer, or one the client could not read, keeps the one held.
        if (isClientMadeFailure(result, kMembershipFailurePrefix)) {
            mine->membershipRefreshFailedInTransport = true;
            qCInfo(lcApiProvider).noquote() << "[ApiProvider] Membership kept after a client-side failure: "
                    + QString::fromStdString(result.value("message", std::string()));
            co_return true;
        }
        // What remains is a refusal that came from the backend itself. It ends the membership in
        // the account state, the user map and the stored cache alike, so that none of them still
        // shows it.
        mine->membershipRefreshFailedInTransport = false;
        self->clearMembershipState();
        if (Json* map = self->userMap()) {
            (*map)["is_membership"] = false;
            (*map)["expired_at"] = "";
        }
        if (SettingsProvider* settings = self->settings_) {
            auto clear = settings->clearMembershipCache();
            co_await std::move(clear);
        }
        co_return true;
    };
    auto guarded
        = runGuarded(std::move(action), ViewContext(), busySetter(&AccountState::refreshingMembership, false), false);
    const RequestResult<bool> result = co_await std::move(guarded);
    if (!mine)
        co_return;
    // Set after success and failure alike: it says that a refresh has run its course for this
    // account, not that a membership exists.
    mine->membershipSettled = true;
    if (result.success)
        co_return;
    mine->membershipRefreshFailedInTransport = true;
    applyCachedMembership();
    notify();
}

// Checks the whole answer first and changes state only afterwards, so a throw leaves the account
// as it was. The data is taken by value because the coroutine waits while it runs, and the
// caller's copy may not last that long.
QCoro::Task<> ApiProvider::applyMembership(Json data)
{
    const AccountHold mine = holdAccount();
    checkMembershipData(data);
    const Json* statusValue = read::field(data, "status");
    const std::optional<std::string> status
        = statusValue ? std::optional<std::string>(statusValue->get<std::string>()) : std::nullopt;
    const Json* expiryValue = read::field(data, "expired_at");
    const std::string expiry = expiryValue ? jsonTextForm(*expiryValue) : std::string();
    const Json* updatedValue = read::field(data, "updated_at");
    const std::string updated = updatedValue ? jsonTextForm(*updatedValue) : std::string();
    const bool paid = pj::boolOf(read::field(data, "paid")).value_or(false);
    const Json* usageValue = read::field(data, "usage");
    const std::optional<Json> usage = usageValue ? std::optional<Json>(*usageValue) : std::nullopt;
    // Read before anything changes: an expiry that does not parse fails the
    // whole answer.
    std::optional<DateTime> expiresAt;
    // An empty expiry is allowed and leaves expiresAt unset, which also clears the cached expiry
    // below. The date is not parsed when there is no status, since nothing would use it.
    if (status && !expiry.empty()) {
        expiresAt = tryParseUtcDate(expiry);
        if (!expiresAt)
            throw AppException("Invalid membership expiry: " + expiry);
    }

    // The usage is applied even when the answer has no status; in that case the membership held
    // and its cache stay untouched. The returned value is needed below to notice a change.
    const bool wasOverQuota = applyUsage(usage);
    if (status) {
        Json membership = Json::object();
        membership["id"] = data.contains("id") ? data["id"] : Json(nullptr);
        membership["status"] = *status;
        membership["expired_at"] = expiry;
        membership["created_at"] = data.contains("created_at") ? data["created_at"] : Json(nullptr);
        membership["updated_at"] = updated;
        membership["paid"] = paid;
        membership["usage"] = usageMap();
        account_->membership = membership;
        account_->cachedMembershipExpiry = expiresAt;
        // Only the exact status "active" marks the user as a member: "expired" or "Active" gives
        // false.
        if (Json* map = userMap()) {
            (*map)["is_membership"] = *status == "active";
            (*map)["expired_at"] = expiry;
        }
        if (SettingsProvider* settings = settings_) {
            auto cache = settings->cacheMembership(membership);
            co_await std::move(cache);
            if (!mine)
                co_return;
        }
    }
    // Acts only on the step from within quota to over it. If the previous answer was already over
    // quota, no further fetch is started.
    if (!wasOverQuota && mine->isOverQuota) {
        TunnelControl* vmx = vmxProvider();
        if (!tunnelIsUp(vmx)) {
            // Not awaited, so applying the membership does not wait for the configuration; the
            // fetch runs on by itself.
            fetchConfigNow();
        } else {
            qCInfo(lcApiProvider).noquote()
                << "[ApiProvider] over-quota config refresh skipped: tunnel is " + vmx->status();
            // getConfig reads this flag and fetches once the tunnel is down. A fetch that saves
            // its text clears it.
            configRefreshPending_ = true;
        }
    }
}

// Returns the configuration text, or nothing for every kind of failure; exceptions after the token
// check are logged and not passed on. configFetchFailedInTransport tells callers whether the
// backend was silent or gave an answer without a configuration.
QCoro::Task<std::optional<QString>> ApiProvider::fetchConfig(FetchOptions options)
{
    QPointer<ApiProvider> self(this);
    if (!service_.token())
        co_return std::nullopt;
    // Until an answer says otherwise, no configuration is the backend's silence.
    account_->configFetchFailedInTransport = true;
    try {
        ApiClient& client = ApiClient::instance();
        if (!client.isInitialized()) {
            QFuture<void> startup = service_.forceStartupSequence();
            const bool hasStored = settings_ && settings_->encodedConfig() && !settings_->encodedConfig()->isEmpty();
            // The short wait needs all three conditions. A caller that wants a fresh text, or one
            // that is not to be stored, waits for the start-up to end even when a stored text
            // exists.
            if (hasStored && options.persist && !options.fresh) {
                // The caller has the stored text to fall back on.
                const auto limit = client.timing().realDuration(ApiWait::storedConfigWait, kStoredConfigWait);
                auto wait = waitForStartup(startup, limit);
                const bool ended = co_await std::move(wait);
                if (!self || !ended || !client.isInitialized())
                    co_return std::nullopt;
            } else {
                auto wait = waitForStartup(startup, std::nullopt);
                co_await std::move(wait);
                if (!self)
                    co_return std::nullopt;
                if (!client.isInitialized())
                    throw AppException("No API endpoint after the start-up sequence");
            }
        }
        // The token is read again because the user may have signed out during the start-up wait.
        if (!service_.token())
            co_return std::nullopt;
        client.setToken(service_.token()->toStdString());
        client.applyRoomId();
        // Taken after the start-up wait and right after the token is set, so the hold and the
        // token sent belong to the same session. An answer that arrives after that session is
        // dropped.
        const AccountHold mine = holdAccount();
        auto request = MemberApi(client).getConfig();
        const ApiResponse<std::string> result = co_await std::move(request);
        if (!mine)
            co_return std::nullopt;
        mine->configFetchFailedInTransport = isClientMadeCode(result.code);
        if (result.code != 0 || !result.data || result.data->empty())
            co_return std::nullopt;
        const QString text = QString::fromStdString(*result.data);
        if (options.persist && settings_) {
            auto save = settings_->saveEncodedConfig(text);
            co_await std::move(save);
            if (!mine)
                co_return std::nullopt;
            // Cleared only once the new text is saved. A fetch that does not persist leaves the
            // pending refresh standing, because the stored text is still the old one.
            configRefreshPending_ = false;
        }
        if (Json* map = userMap())
            (*map)["encoded_config"] = text.toStdString();
        notify();
        co_return text;
    } catch (const std::exception& failure) {
        qCWarning(lcApiProvider).noquote() << "Error fetching config: " + QString::fromUtf8(failure.what());
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ApiProvider::fetchConfigNow()
{
    return fetchConfig(FetchOptions {.fresh = true, .persist = true});
}

// Prefers the stored text while it is current, otherwise fetches, and returns the stored text
// again if the fetch brings nothing. The result is empty only when neither source has a text.
QCoro::Task<std::optional<QString>> ApiProvider::getConfig()
{
    QPointer<ApiProvider> self(this);
    const std::optional<QString> stored = settings_ ? settings_->encodedConfig() : std::nullopt;
    const bool hasStored = stored && !stored->isEmpty();
    // A pending refresh counts only while the tunnel is down. With a stored text that is not
    // stale, a pending refresh and status "STARTED", the stored text is returned without a
    // request.
    const bool fetchNeeded
        = !settings_ || settings_->isConfigStale() || (configRefreshPending_ && !tunnelIsUp(vmxProvider()));
    if (!fetchNeeded && hasStored)
        co_return stored;
    auto fetch = fetchConfig();
    const std::optional<QString> fetched = co_await std::move(fetch);
    if (fetched && !fetched->isEmpty())
        co_return fetched;
    if (hasStored)
        co_return stored;
    co_return std::nullopt;
}

// Stores the text first and then mirrors it in the user map, if there is one, so that both hold
// the same configuration when listeners are notified.
QCoro::Task<> ApiProvider::saveEncodedConfig(QString config)
{
    QPointer<ApiProvider> self(this);
    if (settings_) {
        auto save = settings_->saveEncodedConfig(config);
        co_await std::move(save);
        if (!self)
            co_return;
    }
    if (Json* map = userMap())
        (*map)["encoded_config"] = config.toStdString();
    notify();
}

} // namespace quorval
