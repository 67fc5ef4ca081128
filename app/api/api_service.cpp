#include "api/api_service.h"

#include "api/api_client.h"
#include "api/api_logging.h"
#include "api/records/service_result.h"
#include "api/records/user.h"
#include "api/requests/auth_api.h"
#include "api/requests/user_api.h"
#include "core/credential_store.h"
#include "core/json_read.h"
#include "core/key_value_store.h"
#include "core/settings_keys.h"

#include <QDateTime>
#include <QPointer>

namespace quorval {

namespace {

std::unique_ptr<ApiService>& instanceSlot()
{
    static std::unique_ptr<ApiService> slot;
    return slot;
}

std::function<void()>& sessionHookSlot()
{
    static std::function<void()> hook;
    return hook;
}

// A stored JSON text as a value; none when absent, empty or not JSON.
std::optional<Json> storedJson(const SessionStorage& storage, const QString& key)
{
    const StoreRead<QString> text = storage.getString(key);
    if (!text.hasValue() || text.value().isEmpty())
        return std::nullopt;
    return parseJsonText(text.value().toStdString());
}

std::optional<QString> storedText(const SessionStorage& storage, const QString& key)
{
    const StoreRead<QString> text = storage.getString(key);
    if (!text.hasValue())
        return std::nullopt;
    return text.value();
}

QString idText(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<std::int64_t>());
    if (value.is_null())
        return QString();
    return QString::fromStdString(value.dump());
}

// The user map as the file keeps it: without the configuration the
// provider puts in it, which holds node credentials and is stored sealed by
// the settings store alone.
QString storedUserText(Json user)
{
    if (user.is_object())
        user.erase("encoded_config");
    return QString::fromStdString(user.dump());
}

Json sessionData(const std::optional<QString>& token, const std::optional<Json>& user)
{
    return Json {{"token", token ? Json(token->toStdString()) : Json(nullptr)}, {"user", user ? *user : Json(nullptr)}};
}

} // namespace

const QString ApiService::kTokenKey = settings_keys::key("auth_token");
const QString ApiService::kTokenTimestampKey = settings_keys::key("auth_token_timestamp");
const QString ApiService::kCurrentUserKey = settings_keys::key("current_user");
const QString ApiService::kCurrentDeviceIdKey = settings_keys::key("current_device_id");
const QString ApiService::kDevicesKey = settings_keys::key("user_devices");
const QString ApiService::kBonusStatusKey = settings_keys::userBonusStatus;

ApiService& ApiService::instance()
{
    auto& slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<ApiService>();
    return *slot;
}

void ApiService::resetInstanceForTesting()
{
    instanceSlot().reset();
    sessionHookSlot() = nullptr;
}

std::int64_t ApiService::nowMs() const
{
    return ApiClient::instance().timing().nowMs();
}

std::int64_t ApiService::monotonicMs() const
{
    return ApiClient::instance().timing().monotonicMs();
}

QCoro::Task<StoreStatus> ApiService::initStorage()
{
    const KeyValueStore::Shared shared = KeyValueStore::shared();
    storageLocation_ = shared.path;
    if (!shared.store)
        co_return StoreStatus::failure(shared.error);
    storage_ = std::make_unique<SessionStorage>(*shared.store, CredentialStore::shared(), kTokenKey);
    // The token comes from the platform's credential store, alongside the
    // endpoint's set-up. Awaited, not waited for: the window's event loop
    // runs meanwhile, and the credential store's every answer is bounded in
    // time, so a Secret Service that hangs delays the first screen by at
    // most that bound and then leaves the token where no store answers.
    QCoro::Task<void> secret = storage_->loadSecret();
    QCoro::Task<void> network = ApiClient::instance().initNetworkManager();
    co_await std::move(network);
    co_await std::move(secret);
    ApiClient::instance().applyRoomId();
    ApiClient::instance().onAuthRequired = [] { ApiService::instance().onAuthRequired(); };
    restoreSession();
    // Corrupt cached values are skipped: the rest of the session stands.
    if (const std::optional<Json> devices = storedJson(*storage_, kDevicesKey); devices && devices->is_array()) {
        std::vector<Json> maps;
        for (const Json& device : *devices)
            if (device.is_object())
                maps.push_back(device);
        devices_ = std::move(maps);
        markCurrentDevice();
        Q_EMIT devicesChanged(devices_);
    }
    if (const std::optional<Json> bonus = storedJson(*storage_, kBonusStatusKey); bonus && bonus->is_object())
        bonusStatus_ = *bonus;
    // An earlier version kept the configuration in the stored user map, in
    // the clear: it leaves the file at this first read.
    if (const std::optional<Json> user = storedJson(*storage_, kCurrentUserKey);
        user && user->is_object() && user->contains("encoded_config"))
        co_await storage_->setString(kCurrentUserKey, storedUserText(*user));
    co_return StoreStatus::success();
}

void ApiService::restoreSession()
{
    if (!storage_ || currentUser_)
        return;
    const std::optional<QString> stored = storedText(*storage_, kTokenKey);
    if (!stored || stored->isEmpty())
        return;
    const std::optional<Json> user = storedJson(*storage_, kCurrentUserKey);
    if (!user || !user->is_object())
        return;
    if (!token_)
        token_ = *stored;
    if (token_ != stored)
        return;
    if (!currentDeviceId_)
        currentDeviceId_ = storedText(*storage_, kCurrentDeviceIdKey);
    currentUser_ = *user;
    restoredUser_ = *user;
    sessionRestored_ = true;
    cachesAccountId_ = idText(user->value("id", Json(nullptr)));
    syncClientToken();
}

QCoro::Task<> ApiService::loadCredentials()
{
    if (storage_) {
        if (!token_)
            if (auto stored = storedText(*storage_, kTokenKey); stored && !stored->isEmpty())
                token_ = std::move(stored);
        if (!currentDeviceId_)
            if (auto stored = storedText(*storage_, kCurrentDeviceIdKey); stored && !stored->isEmpty())
                currentDeviceId_ = std::move(stored);
    }
    markCurrentDevice();
    co_return;
}

void ApiService::syncClientToken()
{
    ApiClient::instance().setToken(token_ ? std::optional<std::string>(token_->toStdString()) : std::nullopt);
}

void ApiService::markCurrentDevice()
{
    for (Json& device : devices_)
        device["is_current"]
            = currentDeviceId_.has_value() && idText(device.value("id", Json(nullptr))) == *currentDeviceId_;
}

QCoro::Task<> ApiService::saveSession()
{
    if (!storage_)
        co_return;
    if (currentUser_) {
        // The caches and lists hold one account's data: a session of another
        // account must not be shown them.
        const QString accountId = idText(currentUser_->value("id", Json(nullptr)));
        if (cachesAccountId_ && *cachesAccountId_ != accountId) {
            clearDataCaches();
            forgetAccountLists();
            co_await removeStored(kBonusStatusKey);
            co_await removeStored(kDevicesKey);
        }
        cachesAccountId_ = accountId;
        co_await storage_->setString(kCurrentUserKey, storedUserText(*currentUser_));
    }
    if (token_) {
        co_await storage_->setString(kTokenKey, *token_);
        co_await storage_->setInt(kTokenTimestampKey, QDateTime::currentMSecsSinceEpoch());
    }
    if (currentDeviceId_)
        co_await storage_->setString(kCurrentDeviceIdKey, *currentDeviceId_);
    if (currentUser_)
        Q_EMIT sessionSaved(idText(currentUser_->value("id", Json(nullptr))));
}

QCoro::Task<> ApiService::removeStored(const QString& key)
{
    if (storage_)
        co_await storage_->remove(key);
}

QCoro::Task<> ApiService::clearStoredSession()
{
    // Purged, not removed: a session whose removal a full disk refused
    // would come back at the next start, and from the store's memory at
    // the next credentials load. The token and the user first: the next
    // start restores nothing without both. The bonus status goes first:
    // a session that begins while the store works keeps its own.
    bonusStatus_.reset();
    if (storage_) {
        std::vector<QString> keys {
            kTokenKey, kCurrentUserKey, kCurrentDeviceIdKey, kDevicesKey, kBonusStatusKey, kTokenTimestampKey};
        auto purge = storage_->purge(std::move(keys));
        const bool purged = co_await std::move(purge);
        if (!purged)
            qCWarning(lcApiService).noquote() << "[ApiService] The stored session could not be removed yet";
    }
}

bool ApiService::isGuest() const
{
    return currentUser_ && currentUser_->is_object() && currentUser_->value("status", Json(nullptr)) == "guest";
}

void ApiService::setSessionForTesting(std::optional<QString> token, std::optional<Json> user)
{
    token_ = std::move(token);
    currentUser_ = std::move(user);
    syncClientToken();
}

QCoro::Task<ApiService::Json> ApiService::registerGuest()
{
    if (token_ || authFlowCount_ >= 1)
        co_return Json {{"code", 0}, {"guarded", true}, {"message", "Session already exists or is being established"},
            {"data", sessionData(token_, currentUser_)}};
    const QPointer<ApiService> self(this);
    std::optional<QString> newToken;
    try {
        const Json identity = deviceInfo_ ? *deviceInfo_ : Json(nullptr);
        auto send = AuthApi().registerGuest(identity);
        const ApiResponse<AuthResult> answer = co_await std::move(send);
        if (!self)
            co_return makeServiceResult(500, "Guest registration error: the service ended");
        if ((currentUser_ && token_) || authFlowCount_ >= 1 || token_)
            co_return Json {{"code", 0}, {"guarded", true},
                {"message", "Session established during guest registration"},
                {"data", sessionData(token_, currentUser_)}};
        // An acceptance without a token made no account: not a success.
        if (answer.code == 0 && (!answer.data || answer.data->token.empty()))
            co_return makeServiceResult(response_code::invalidAnswer, "Registration failed");
        if (answer.code != 0)
            co_return makeServiceResult(
                answer.code, answer.message.empty() ? "Guest registration failed" : answer.message);
        newToken = QString::fromStdString(answer.data->token);
        endSession();
        token_ = newToken;
        syncClientToken();
    } catch (const std::exception& failure) {
        qCWarning(lcApiService).noquote()
            << "[ApiService] Guest registration error: " + QString::fromUtf8(failure.what());
        co_return makeServiceResult(500, std::string("Guest registration error: ") + failure.what());
    }

    std::optional<ApiResponse<User>> profile;
    try {
        auto send = UserApi().getUser(false);
        profile = co_await std::move(send);
    } catch (const std::exception& failure) {
        qCWarning(lcApiService).noquote()
            << "[ApiService] Failed to get profile after guest registration: " + QString::fromUtf8(failure.what());
    }
    if (!self)
        co_return makeServiceResult(500, "Failed to retrieve user profile after guest registration");
    if (token_ != newToken || authFlowCount_ > 0)
        co_return Json {{"code", 0}, {"guarded", true}, {"message", "Session replaced during guest bootstrap"},
            {"data", sessionData(token_, currentUser_)}};
    if (profile && profile->code == 0 && profile->data) {
        currentUser_ = profile->data->toJson();
        currentDeviceId_.reset();
        if (profile->data->device)
            currentDeviceId_ = QString::fromStdString(profile->data->device->id);
        co_await saveSession();
        publishUser();
        qCInfo(lcApiService).noquote() << "[ApiService] Guest account created successfully";
        co_return makeServiceResult(0, "Guest account created", sessionData(token_, currentUser_));
    }
    // No half session: the new token goes with everything stored.
    if (token_ == newToken) {
        token_.reset();
        currentDeviceId_.reset();
        syncClientToken();
        co_await clearStoredSession();
    }
    co_return makeServiceResult(500, "Failed to retrieve user profile after guest registration");
}

AnswerRound::Ticket ApiService::sessionTicket() const
{
    return ApiClient::instance().sessionTicket();
}

void ApiService::endSession()
{
    ApiClient::instance().endSession();
    Q_EMIT sessionEnded();
}

void ApiService::onAuthRequired()
{
    if (const auto& hook = sessionHookSlot())
        hook();
}

void ApiService::reportSessionRefused(const AnswerRound::Ticket& session)
{
    if (!session || !token_ || token_ == refusedToken_)
        return;
    refusedToken_ = token_;
    qCInfo(lcApiService).noquote() << "[ApiService] The backend refused the session - asking for a sign-in";
    Q_EMIT sessionRefused();
    onAuthRequired();
}

void ApiService::setSessionHook(std::function<void()> handler)
{
    sessionHookSlot() = std::move(handler);
}

} // namespace quorval
