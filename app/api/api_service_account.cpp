// The account operations of ApiService: sign-in, registration, password
// reset, sign-out, account deletion, devices, rating and bonus claims.

#include "api/api_client.h"
#include "api/api_logging.h"
#include "api/api_service.h"
#include "api/client_failure.h"
#include "api/guarded_call.h"
#include "api/records/service_result.h"
#include "api/records/user.h"
#include "api/requests/auth_api.h"
#include "api/requests/bonus_api.h"
#include "api/requests/device_api.h"
#include "api/requests/review_api.h"
#include "api/requests/user_api.h"
#include "core/json_read.h"

#include <QDateTime>
#include <QPointer>

#include <QCoro/QCoroTimer>

#include <algorithm>

namespace quorval {

namespace {

// Turns each account operation into an awaited request and a Json result with a code, a message
// and, for some, data, so most failures come back as values instead of exceptions. Sign-in,
// registration and reset make a new token current, fetch its profile, save the session and then
// publish the user; sign-out and deletion run that backwards. They share the token, the current
// device id, the device list and the stored session. An await may outlast the service, the
// caller's patience or the session, so the code rechecks a guarded pointer, the abandoned flag or
// a session ticket before it touches members again.
std::string lowerCase(std::string text)
{
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // bytes above 127 become where char is signed. It works byte by byte, enough for the plain
    // English phrases searched for in answers.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trimmed(const std::string& text)
{
    // Goes through QString because its trimmed drops whitespace at both ends only, so inner spaces
    // stay.
    return QString::fromStdString(text).trimmed().toStdString();
}

// Decides how login sends its identifier: an at sign anywhere makes it an email, anything else a
// username.
bool hasAtSign(const QString& text)
{
    return text.contains(QLatin1Char('@'));
}

// An entry of a device map as text: "id" may come as a number.
std::string entryText(const Json& map, const char* key)
{
    // A missing key and a null both give an empty text, so callers need only one test. A number is
    // dumped as its digits: an id of 42 gives "42" and compares equal to the text "42".
    const Json* value = read::field(map, key);
    if (!value || value->is_null())
        return {};
    return value->is_string() ? value->get<std::string>() : value->dump();
}

// An empty handle means that the caller set no limit, so the call is never late. The flag has to
// be read again after an await, since it may be set while the call is suspended.
bool isLate(const ApiService::Abandoned& abandoned)
{
    return abandoned && *abandoned;
}

// Also the answer when the service was destroyed during an await, because it reads no member.
Json lateAnswer()
{
    return makeServiceResult(response_code::timeout, kGuardTimeoutText);
}

// The same code, message and data as the other answers plus a "status" text; data is null unless a
// record is passed.
Json ratingAnswer(std::int64_t code, const char* status, std::string message, Json data = nullptr)
{
    return Json {{"code", code}, {"status", status}, {"message", std::move(message)}, {"data", std::move(data)}};
}

// The texts of one operation answered with a "status" key.
struct StatusTexts {
    const char* success;
    const char* fallback;
    const char* exceptionPrefix;
};

// The rating pair and the bonus claim: signed in first, one request, the
// record written out on success.
template <typename T, typename Send>
QCoro::Task<Json> signedInStatusCall(ApiService& service, Send send, StatusTexts texts)
{
    std::string failure;
    // Exceptions from loading the credentials, from the request and from writing out the record
    // all end in the same 500 answer.
    try {
        // The order counts: the stored token is loaded first, then handed to the client, and only
        // then is it tested and the request made.
        co_await service.loadCredentials();
        service.syncClientToken();
        if (!service.token())
            co_return ratingAnswer(401, "error", "Not authenticated");
        // The request is built here and not by the caller, so nothing is sent when the token is
        // missing.
        QCoro::Task<ApiResponse<T>> request = send();
        const ApiResponse<T> answer = co_await std::move(request);
        if (answer.code != 0)
            co_return ratingAnswer(answer.code, "error", messageOr(answer.message, texts.fallback));
        // A success without a record still counts as one and carries null data. The server's own
        // text is replaced by the operation's success text.
        co_return ratingAnswer(0, "success", texts.success, answer.data ? answer.data->toJson() : Json(nullptr));
    } catch (const std::exception& error) {
        // The text is copied because what() belongs to the exception, which ends with this
        // handler.
        failure = error.what();
    }
    co_return ratingAnswer(500, "error", texts.exceptionPrefix + failure);
}

// The auth flow counter held for one sign-in, registration or reset, and
// given back on every way out.
class AuthFlowHold {
public:
    explicit AuthFlowHold(ApiService& service)
        : service_(&service)
    {
        // Every begin is paired with one end by the destructor, whichever co_return or exception
        // leaves the operation.
        service.beginAuthFlow();
    }
    ~AuthFlowHold()
    {
        if (service_)
            service_->endAuthFlow();
    }
    // A copy would call endAuthFlow a second time for a single begin.
    AuthFlowHold(const AuthFlowHold&) = delete;
    AuthFlowHold& operator=(const AuthFlowHold&) = delete;

private:
    // Turns null when the service is destroyed during an await, so the destructor then skips the
    // call instead of using a dead object.
    QPointer<ApiService> service_;
};

} // namespace

// --- Sign-in, registration and password reset ------------------------------

void ApiService::takeProfile(const User& user)
{
    currentUser_ = user.toJson();
    // Cleared first, so that a profile without a device does not keep the id of the previous
    // account's device.
    currentDeviceId_.reset();
    if (user.device)
        currentDeviceId_ = QString::fromStdString(user.device->id);
    // Must follow the id change. Saving and publishing are left to the callers, which save first.
    markCurrentDevice();
}

// The shared second half of login and registerAccount. A good profile completes the sign-in; a
// refusal from the server drops the token; a fetch that threw keeps and stores the token for a
// login with storage, but clears everything for a registration.
QCoro::Task<Json> ApiService::adoptToken(std::string token, bool registration, Abandoned abandoned)
{
    const QPointer<ApiService> self(this);
    // Kept in the type of token_ so the two compare directly after the await: a difference means
    // that something else replaced the token meanwhile.
    const std::optional<QString> adopted = QString::fromStdString(token);
    // Ends the old session before the new token is set, so that work begun under the old account
    // is not taken as the new one's.
    endSession();
    token_ = adopted;
    // The profile request below goes out under this token, so the client needs it first.
    syncClientToken();
    // Stays empty only when the fetch threw. That separates "no answer" from "the server answered
    // with a failure" further down.
    std::optional<ApiResponse<User>> profile;
    try {
        auto send = UserApi().getUser(false);
        profile = co_await std::move(send);
    } catch (const std::exception& failure) {
        qCWarning(lcApiService).noquote() << "[ApiService] Profile fetch failed: " + QString::fromUtf8(failure.what());
    }
    // Tested before any member is read, as the service may have gone during the fetch.
    if (!self)
        co_return lateAnswer();
    if (isLate(abandoned)) {
        // The caller reported a time-out: this account is not signed in.
        if (token_ == adopted) {
            // Only this call's own token is taken back; a token set by a newer sign-in stays.
            // Nothing has been stored by this call yet, so there is no stored copy to remove.
            token_.reset();
            syncClientToken();
        }
        co_return lateAnswer();
    }
    if (profile && profile->code == 0 && profile->data) {
        takeProfile(*profile->data);
        // Saved before publishing, so listeners hear of the user once the save has run. The save
        // is another await, hence the second test of self.
        co_await saveSession();
        if (!self)
            co_return lateAnswer();
        publishUser();
        co_return makeServiceResult(0, registration ? "Registration successful" : "Login successful",
            Json {{"token", token}, {"user", *currentUser_}});
    }
    if (profile) {
        // The server did answer and gave no usable profile, so the token is not kept for a later
        // try.
        token_.reset();
        syncClientToken();
        co_return makeServiceResult(profile->code, messageOr(profile->message, "Failed to retrieve user profile"));
    }
    // Without storage there is nowhere to keep the token for a later check, so login then gives up
    // in the same way as a registration.
    if (registration || !storage_) {
        token_.reset();
        currentDeviceId_.reset();
        syncClientToken();
        co_await clearStoredSession();
    } else {
        // The token stays, so that a later session check can finish the
        // sign-in.
        co_await storage_->setString(kTokenKey, *adopted);
        // The first write suspends, so the service is tested again before its storage is used for
        // the time stamp. The result is still a 500, although the token is kept.
        if (self)
            co_await storage_->setInt(kTokenTimestampKey, QDateTime::currentMSecsSinceEpoch());
    }
    co_return makeServiceResult(500,
        registration ? "Failed to retrieve user profile after registration"
                     : "Failed to retrieve user profile after login");
}

// Sends the identifier as either email or username, never both, then leaves the session work to
// adoptToken. The running session stays untouched until the server has accepted the password.
QCoro::Task<Json> ApiService::login(QString identifier, std::string password, Abandoned abandoned)
{
    const AuthFlowHold hold(*this);
    const QPointer<ApiService> self(this);
    // Trimmed before the at sign test, so blanks around the typed name reach neither field; the
    // password is passed on as typed.
    const QString name = identifier.trimmed();
    std::optional<std::string> email;
    std::optional<std::string> username;
    if (hasAtSign(name))
        email = name.toStdString();
    else
        username = name.toStdString();
    std::string failure;
    try {
        // An unknown device identity is sent as a Json null.
        const Json identity = deviceInfo_ ? *deviceInfo_ : Json(nullptr);
        auto send = AuthApi().login(identity, std::move(password), std::move(email), std::move(username));
        const ApiResponse<AuthResult> answer = co_await std::move(send);
        // A late acceptance stops here, before adoptToken would end the session that is running.
        if (!self || isLate(abandoned))
            co_return lateAnswer();
        if (answer.code == 0 && answer.data) {
            // The flag goes along because the profile fetch takes more time, during which the
            // caller may still give up.
            auto adopt = adoptToken(answer.data->token, false, abandoned);
            co_return co_await std::move(adopt);
        }
        co_return makeServiceResult(answer.code, messageOr(answer.message, "Login failed"));
    } catch (const std::exception& error) {
        failure = error.what();
    }
    co_return makeServiceResult(500, "Login error: " + failure);
}

QCoro::Task<Json> ApiService::registerAccount(std::optional<std::string> email, std::string password,
    std::optional<std::string> username, std::optional<std::string> code, std::optional<std::string> referrer,
    Abandoned abandoned)
{
    const AuthFlowHold hold(*this);
    const QPointer<ApiService> self(this);
    // A username takes precedence: when both are given, the email is dropped and only the username
    // is sent.
    if (username)
        email.reset();
    // Noted before the code is moved into the request; it tells the first step, without a code,
    // from the second.
    const bool withCode = code.has_value();
    std::string failure;
    try {
        const Json identity = deviceInfo_ ? *deviceInfo_ : Json(nullptr);
        auto send = AuthApi().registerAccount(
            identity, std::move(email), std::move(password), std::move(username), std::move(code), std::move(referrer));
        const ApiResponse<AuthResult> answer = co_await std::move(send);
        if (!self || isLate(abandoned))
            co_return lateAnswer();
        // On the first step this refusal is the expected outcome. "Email Verification Required"
        // without a code becomes code 0 and no token is adopted; the same answer to a request with
        // a code is a failure.
        if (answer.code == response_code::unauthorized && !withCode
            && lowerCase(answer.message).find("verification required") != std::string::npos)
            co_return makeServiceResult(0, "Verification code sent");
        if (answer.code == 0 && answer.data && !answer.data->token.empty()) {
            auto adopt = adoptToken(answer.data->token, true, abandoned);
            co_return co_await std::move(adopt);
        }
        // An acceptance without a token signed nobody in: not a success.
        const std::int64_t failed = answer.code == 0 ? response_code::invalidAnswer : answer.code;
        // For an acceptance without a token the server's text is replaced by an empty one, so that
        // its words of success are not shown with a failure code.
        co_return makeServiceResult(
            failed, messageOr(answer.code == 0 ? std::string() : answer.message, "Registration failed"));
    } catch (const std::exception& error) {
        failure = error.what();
    }
    co_return makeServiceResult(500, "Registration error: " + failure);
}

// Sends the new password without a code to make the server ask for one. It changes no session
// state, so it needs neither the auth flow hold nor a check that the service still exists.
QCoro::Task<Json> ApiService::sendVerificationCode(Json deviceIdentity, std::string email, std::string newPassword)
{
    std::string failure;
    try {
        auto send = AuthApi().requestVerificationCode(deviceIdentity, std::move(email), std::move(newPassword));
        const ApiResponse<Json> answer = co_await std::move(send);
        // The refusal is the wanted result here: an unauthorized answer that mentions
        // "verification" becomes code 0 with verification_required set. An unauthorized answer
        // with another text is passed on with its own code.
        if (answer.code == response_code::unauthorized
            && lowerCase(answer.message).find("verification") != std::string::npos)
            co_return makeServiceResult(
                0, "Verification code sent to your email", Json {{"verification_required", true}});
        co_return makeServiceResult(answer.code, messageOr(answer.message, "Failed to send verification code"),
            answer.code == 0 && answer.data ? *answer.data : Json(nullptr));
    } catch (const std::exception& error) {
        failure = error.what();
    }
    co_return makeServiceResult(500, "Failed to send verification code: " + failure);
}

// Finishes the reset with the code and, if the answer carries a token, signs that account in. The
// session steps resemble adoptToken, but the token is stored before the profile is fetched, and a
// failed fetch does not fail the reset.
QCoro::Task<Json> ApiService::resetPassword(
    Json deviceIdentity, std::string email, std::string newPassword, std::string code, Abandoned abandoned)
{
    const AuthFlowHold hold(*this);
    const QPointer<ApiService> self(this);
    std::string failure;
    try {
        auto send = AuthApi().resetPassword(deviceIdentity, std::move(email), std::move(newPassword), std::move(code));
        const ApiResponse<Json> answer = co_await std::move(send);
        if (!self || isLate(abandoned))
            co_return lateAnswer();
        if (answer.code != 0 || !answer.data || !answer.data->is_object())
            co_return makeServiceResult(answer.code, messageOr(answer.message, "Password reset failed"));
        const Json data = *answer.data;
        const Json* tokenValue = read::field(data, "token");
        // A token that is missing or not a string counts as none: the reset still succeeds, and
        // the running session stays as it is.
        const std::string token = tokenValue && tokenValue->is_string() ? tokenValue->get<std::string>() : "";
        if (!token.empty()) {
            const std::optional<QString> adopted = QString::fromStdString(token);
            endSession();
            token_ = adopted;
            syncClientToken();
            if (storage_)
                co_await storage_->setString(kTokenKey, *adopted);
            // The storage write above may have outlived the service, so self is tested before the
            // device id is set. An id sent as a number is kept as text.
            if (const Json* id = read::field(data, "id"); id && !id->is_null() && self) {
                currentDeviceId_ = QString::fromStdString(entryText(data, "id"));
                if (storage_)
                    co_await storage_->setString(kCurrentDeviceIdKey, *currentDeviceId_);
            }
            std::optional<ApiResponse<User>> profile;
            try {
                if (self) {
                    auto fetch = UserApi().getUser(false);
                    profile = co_await std::move(fetch);
                }
            } catch (const std::exception& error) {
                qCWarning(lcApiService).noquote()
                    << "[ApiService] Profile fetch after reset failed: " + QString::fromUtf8(error.what());
            }
            if (!self)
                co_return lateAnswer();
            if (isLate(abandoned)) {
                // The token and perhaps the device id are already stored, so the stored session is
                // cleared too. If another sign-in has replaced the token, memory and storage are
                // both left to it.
                if (token_ == adopted) {
                    token_.reset();
                    currentDeviceId_.reset();
                    syncClientToken();
                    co_await clearStoredSession();
                }
                co_return lateAnswer();
            }
            // Without a profile the token stays in memory and in storage, and no user is
            // published; the password was changed all the same, so the answer below remains a
            // success.
            if (profile && profile->code == 0 && profile->data) {
                takeProfile(*profile->data);
                co_await saveSession();
                if (!self)
                    co_return lateAnswer();
                publishUser();
            }
        }
        co_return makeServiceResult(0, "Password reset successful", data);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    co_return makeServiceResult(500, "Password reset error: " + failure);
}

// --- Sign-out and deletion -----------------------------------------------------

QCoro::Task<Json> ApiService::logout(bool localOnly)
{
    const QPointer<ApiService> self(this);
    // What the ending session still waits for is taken by nobody.
    endSession();
    if (!localOnly) {
        // The revoke needs a token, which may so far exist only in storage.
        co_await loadCredentials();
        syncClientToken();
    }
    std::string deviceKey;
    // The serial of this device is preferred, and the current device id stands in when it is
    // blank. With neither, no revoke is sent.
    if (deviceInfo_ && deviceInfo_->is_object())
        deviceKey = trimmed(entryText(*deviceInfo_, "serial"));
    if (deviceKey.empty() && currentDeviceId_)
        deviceKey = currentDeviceId_->toStdString();

    // Starts as true so that a sign-out with nothing to revoke reports plain success.
    bool revoked = true;
    std::optional<std::string> reason;
    if (!localOnly && !deviceKey.empty() && token_) {
        const auto unrevoked = [&] {
            qCInfo(lcApiService).noquote() << "[ApiService] Remote logout cleanup failed";
            revoked = false;
            reason = "Server session could not be revoked";
        };
        try {
            // One attempt bounded by the limit: nothing of it outlives the
            // sign-out.
            auto send = DeviceApi().revokeDevice(deviceKey, kRevokeLimit);
            const ApiResponse<std::monostate> answer = co_await std::move(send);
            if (answer.code == 0) {
                revoked = true;
            } else if (isClientMadeFailure(makeServiceResult(answer.code, answer.message), {})) {
                unrevoked();
            } else {
                revoked = false;
                // A blank text leaves the reason empty, and the last line of the method then
                // supplies its default wording.
                if (const std::string text = trimmed(answer.message); !text.empty())
                    reason = answer.message;
            }
        } catch (const std::exception&) {
            unrevoked();
        }
        // The members are gone with the service, so the answer is given without clearing anything.
        if (!self)
            co_return makeServiceResult(0, "Logged out locally; Server session could not be revoked");
    }

    // And what began while the revoke ran.
    endSession();
    // The signed-out state: a sign-in while the stored session is removed
    // begins another, whose user and lists are not this sign-out's to tell.
    const AnswerRound::Ticket signedOut = sessionTicket();
    currentUser_.reset();
    token_.reset();
    currentDeviceId_.reset();
    restoredUser_.reset();
    sessionRestored_ = false;
    // Runs after the token is reset, so the client stops sending the old one before the next
    // await.
    syncClientToken();
    devices_.clear();
    orders_.clear();
    deviceLimit_.reset();
    clearDataCaches();
    cachesAccountId_.reset();
    // Sign-out leaves nothing of the session for the next start to restore.
    co_await clearStoredSession();
    if (!self)
        co_return makeServiceResult(0, "Logout successful");
    if (!signedOut) {
        // What the removal took of the newer session's stored copy goes
        // back, so that it outlives the run.
        co_await saveSession();
        Json superseded = makeServiceResult(0, "Logout successful");
        // Tells the caller that another session is already running. The three signals below are
        // skipped, as they would announce that session's state as the result of this sign-out.
        superseded["superseded"] = true;
        co_return superseded;
    }
    // Announced only after the state and the stored session are cleared, so a listener that reads
    // the service finds it signed out.
    publishUser();
    Q_EMIT devicesChanged(devices_);
    Q_EMIT ordersChanged(orders_);
    if (revoked)
        co_return makeServiceResult(0, "Logout successful");
    co_return makeServiceResult(0, "Logged out locally; " + reason.value_or("server session could not be revoked"));
}

// A refusal leaves the session as it was; only code 0 signs out.
QCoro::Task<Json> ApiService::finishDeletion(const ApiResponse<Json>& answer)
{
    if (answer.code != 0)
        co_return makeServiceResult(answer.code, messageOr(answer.message, "Account deletion failed"));
    const Json data = answer.data ? *answer.data : Json(nullptr);
    // Local only: no revoke is sent for an account that no longer exists. The data was copied
    // before, and no member is used after this await, so the answer holds even if the service ends
    // meanwhile.
    auto signOut = logout(true);
    co_await std::move(signOut);
    co_return makeServiceResult(0, "Account deleted successfully", data);
}

QCoro::Task<Json> ApiService::deleteUsernameAccount(Json deviceIdentity, std::string password, std::string username)
{
    const QPointer<ApiService> self(this);
    // The deletion's answer signs out the session that asked for it, never
    // the one running when it comes.
    const AnswerRound::Ticket session = sessionTicket();
    std::string failure;
    try {
        auto send
            = AuthApi().requestAccountDeletion(deviceIdentity, std::move(password), std::nullopt, std::move(username));
        const ApiResponse<Json> answer = co_await std::move(send);
        // Self is tested apart from the ticket, so that a destroyed service gets its own message.
        if (!self)
            co_return makeServiceResult(500, "Account deletion error: the service ended");
        if (!session)
            co_return sessionEndedResult();
        auto finish = finishDeletion(answer);
        co_return co_await std::move(finish);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    co_return makeServiceResult(500, "Account deletion error: " + failure);
}

QCoro::Task<Json> ApiService::confirmAccountDeletion(
    Json deviceIdentity, std::string email, std::string password, std::string code)
{
    const QPointer<ApiService> self(this);
    // Taken before the request, as in deleteUsernameAccount: if the user signs out or changes
    // account meanwhile, the answer must not sign out the newer session.
    const AnswerRound::Ticket session = sessionTicket();
    std::string failure;
    try {
        auto send
            = AuthApi().confirmAccountDeletion(deviceIdentity, std::move(email), std::move(password), std::move(code));
        const ApiResponse<Json> answer = co_await std::move(send);
        if (!self)
            co_return makeServiceResult(500, "Account deletion error: the service ended");
        if (!session)
            co_return sessionEndedResult();
        auto finish = finishDeletion(answer);
        co_return co_await std::move(finish);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    co_return makeServiceResult(500, "Account deletion error: " + failure);
}

// --- Devices ----------------------------------------------------------------

Json ApiService::devicesAnswer(bool withLimit, bool fromCache) const
{
    Json list = Json::array();
    for (const Json& device : devices_)
        list.push_back(device);
    const auto count = std::int64_t(devices_.size());
    // The list moves in: a copy of a long one per answer adds up.
    Json data = Json::object();
    data["devices"] = std::move(list);
    data["total"] = count;
    data["offset"] = 0;
    data["limit"] = count;
    if (withLimit)
        data["device_limit"] = deviceLimit_ ? Json(*deviceLimit_) : Json(nullptr);
    if (fromCache)
        data["fromCache"] = true;
    return data;
}

void ApiService::forgetAccountLists()
{
    // All three are emptied before the first signal, so a listener to devicesChanged does not find
    // the old orders still there.
    devices_.clear();
    orders_.clear();
    deviceLimit_.reset();
    Q_EMIT devicesChanged(devices_);
    Q_EMIT ordersChanged(orders_);
}

// Asks the server first and falls back to the list in memory, then, if something threw, to the
// stored one. A ticket checked after the awaits keeps one account's devices from entering
// another's session.
QCoro::Task<Json> ApiService::getDevices()
{
    const AnswerRound::Ticket session = sessionTicket();
    std::string failure;
    bool threw = false;
    try {
        co_await loadCredentials();
        syncClientToken();
        if (token_) {
            auto send = DeviceApi().getDevices();
            const ApiResponse<DevicesPage> answer = co_await std::move(send);
            if (!session)
                co_return sessionEndedResult();
            // The code stays rateLimited although a list is attached, so the caller can show the
            // list and still know that it is old.
            if (answer.isRateLimited() && !devices_.empty())
                co_return makeServiceResult(
                    response_code::rateLimited, "Rate limit exceeded. Using cached data.", devicesAnswer(true, true));
            if (answer.code == 0 && answer.data) {
                // Built aside and moved in whole, so an exception during conversion leaves the
                // previous list intact.
                std::vector<Json> maps;
                for (const DeviceItem& item : answer.data->devices)
                    maps.push_back(item.toJson());
                devices_ = std::move(maps);
                // An answer without a limit keeps the one known before.
                if (answer.data->deviceLimit)
                    deviceLimit_ = answer.data->deviceLimit;
                // The new entries replaced the marked ones, so the mark is set again before the
                // list is stored and announced.
                markCurrentDevice();
                // An empty answer keeps the stored list for the next start.
                if (storage_ && !devices_.empty()) {
                    Json stored = Json::array();
                    for (const Json& device : devices_)
                        stored.push_back(device);
                    co_await storage_->setString(kDevicesKey, QString::fromStdString(stored.dump()));
                    if (!session)
                        co_return sessionEndedResult();
                }
                Q_EMIT devicesChanged(devices_);
                co_return makeServiceResult(0, "Devices retrieved successfully", devicesAnswer(true, false));
            }
            if (answer.code != 0) {
                // The failure code is kept, with the old list beside it as data marked fromCache.
                if (!devices_.empty())
                    co_return makeServiceResult(answer.code, answer.message, devicesAnswer(true, true));
                // Nothing to fall back on: the failure itself, not an empty
                // list that reads as "no devices".
                co_return makeServiceResult(answer.code, messageOr(answer.message, "Failed to load devices"));
            }
        }
    } catch (const std::exception& error) {
        threw = true;
        failure = error.what();
    }
    // Checked again for the paths that threw, since an exception skips the checks inside the try
    // block.
    if (!session)
        co_return sessionEndedResult();
    if (threw) {
        // After an exception the list in memory is answered with code 0, unlike a failure that the
        // server reported, which keeps its code.
        if (!devices_.empty())
            co_return makeServiceResult(0, "Devices retrieved from cache", devicesAnswer(false, true));
        if (storage_) {
            const StoreRead<QString> text = storage_->getString(kDevicesKey);
            // An unreadable or empty stored text gives no value here and leads on to the 500
            // answer.
            const std::optional<Json> stored
                = text.hasValue() && !text.value().isEmpty() ? parseJsonText(text.value().toStdString()) : std::nullopt;
            if (stored && stored->is_array()) {
                std::vector<Json> maps;
                // Entries that are not objects are dropped, because later code looks up keys in
                // each device.
                for (const Json& device : *stored)
                    if (device.is_object())
                        maps.push_back(device);
                devices_ = std::move(maps);
                markCurrentDevice();
                Q_EMIT devicesChanged(devices_);
                co_return makeServiceResult(0, "Devices retrieved from cache", devicesAnswer(true, true));
            }
        }
        // Nothing usable stored: the failure, not "No devices found".
        co_return makeServiceResult(500, "Failed to load devices: " + failure);
    }
    // Reached without an exception when there is no token, or when the server accepted but sent no
    // data.
    if (!devices_.empty())
        co_return makeServiceResult(0, "Using cached devices", devicesAnswer(false, true));
    co_return makeServiceResult(
        0, "No devices found", Json {{"devices", Json::array()}, {"total", 0}, {"offset", 0}, {"limit", 50}});
}

QCoro::Task<Json> ApiService::getCurrentDevice()
{
    const QPointer<ApiService> self(this);
    // No request is made: the answer comes from the list as it stands after this wait, during
    // which the service may end.
    co_await QCoro::sleepFor(kCurrentDeviceWait);
    if (!self)
        co_return makeServiceResult(404, "No current device");
    // Refreshes the marks, so that the loop reads flags matching the current device id.
    markCurrentDevice();
    for (const Json& device : devices_)
        if (device.value("is_current", false))
            co_return makeServiceResult(0, "Current device retrieved", device);
    co_return makeServiceResult(404, "No current device");
}

QCoro::Task<Json> ApiService::removeDevice(std::string key)
{
    const AnswerRound::Ticket session = sessionTicket();
    std::string failure;
    try {
        co_await loadCredentials();
        syncClientToken();
        if (!token_)
            co_return makeServiceResult(401, "Authentication required");
        // Checked before the request, by id and by serial, so this device cannot be removed under
        // either key; signing it out is what logout does.
        for (const Json& device : devices_)
            if (device.value("is_current", false)
                && (entryText(device, "id") == key || entryText(device, "serial") == key))
                co_return makeServiceResult(400, "The current device cannot be removed");
        auto send = DeviceApi().removeDevice(key);
        const ApiResponse<std::monostate> answer = co_await std::move(send);
        if (!session)
            co_return sessionEndedResult();
        if (answer.code != 0)
            co_return makeServiceResult(answer.code, messageOr(answer.message, "Failed to remove device"));
        std::erase_if(devices_, [&](const Json& device) { return entryText(device, "serial") == key; });
        Q_EMIT devicesChanged(devices_);
        co_return makeServiceResult(0, "Device removed successfully");
    } catch (const std::exception& error) {
        failure = error.what();
    }
    co_return makeServiceResult(500, "Failed to remove device: " + failure);
}

// --- Rating and bonuses --------------------------------------------------------

QCoro::Task<Json> ApiService::getRating()
{
    // The lambda is copied into the parameter that the coroutine keeps, so it outlives this call
    // and runs once the token is there.
    return signedInStatusCall<Rating>(*this, [] { return ReviewApi().getRating(); },
        {"Rating retrieved successfully", "Failed to get rating", "Failed to get rating: "});
}

QCoro::Task<Json> ApiService::submitRating(std::int64_t stars)
{
    return signedInStatusCall<Rating>(*this, [stars] { return ReviewApi().submitRating(stars); },
        {"Rating submitted successfully", "Failed to submit rating", "Failed to submit rating: "});
}

QCoro::Task<Json> ApiService::claimBonus(std::string name)
{
    // The name is moved into the lambda, which the coroutine keeps in its own frame; a reference
    // to the parameter would dangle, as this method returns while the task may still be suspended.
    return signedInStatusCall<Bonus>(*this, [name = std::move(name)] { return BonusApi().claimBonus(name); },
        {"Bonus claimed successfully", "Failed to claim bonus", "Failed to claim bonus: "});
}

} // namespace quorval
