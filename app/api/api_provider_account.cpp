// The account operations of ApiProvider: sign-in, registration, password
// reset, the session check, sign-out, account deletion, devices, rating and
// bonus claims.

#include "api/api_client.h"
#include "api/api_logging.h"
#include "api/api_provider.h"
#include "api/api_service.h"
#include "api/client_failure.h"
#include "api/provider_json.h"
#include "api/records/service_result.h"
#include "core/app_exception.h"
#include "core/device_identity.h"

#include <QScopeGuard>

#include <QCoro/QCoroFuture>

namespace quorval {

namespace pj = provider_json;

namespace {

// An answer whose code is absent or not an integer reads as -1, and so does a code sent as text,
// such as "0". Since loginOnce takes nothing but 0 for a sign-in, such an answer ends as a
// failure.
std::int64_t codeOf(const Json& result)
{
    const Json* code = read::field(result, "code");
    return code && code->is_number_integer() ? code->get<std::int64_t>() : -1;
}

// The map's "message" as text; none when absent or null.
std::optional<QString> messageOf(const Json& result)
{
    const Json* message = read::field(result, "message");
    if (!message || message->is_null())
        return std::nullopt;
    return pj::textOf(*message);
}

// The settings store's device identity, else a fresh one.
QCoro::Task<Json> deviceIdentityOf(QPointer<ApiProvider> self)
{
    // A stored identity that is not a JSON object is passed over like a missing one. With the
    // provider gone the function still yields a fresh identity instead of failing, so callers have
    // to test their own pointer after awaiting it.
    if (self && self->settings())
        if (const auto& identity = self->settings()->deviceInfo(); identity && identity->is_object())
            co_return *identity;
    auto fresh = getDeviceIdentity();
    co_return co_await std::move(fresh);
}

// Whether a guard's failure was its time-out: the action still runs, and
// its late answer must not sign anyone in.
void markAbandoned(const RequestResult<bool>& result, const std::shared_ptr<bool>& abandoned)
{
    // The flag is shared with the action, which may still be waiting when the guard returns; a
    // plain local would be gone by then. An unsuccessful result of whatever kind sets it, not just
    // a time-out.
    if (!result.success)
        *abandoned = true;
}

QString discoveryText(const LoginTexts& texts, const std::optional<DiscoveryFailure>& failure)
{
    // Without a set of failure messages the caller's fallback is used, or an empty text. With one,
    // a failure that was never recorded is looked up as unknown, so the lookup gets a reason
    // either way.
    if (!texts.failureMessages)
        return texts.fallbackMessage.value_or(QString());
    return texts.failureMessages->forReason(failure ? failure->reason : DiscoveryFailureReason::unknown);
}

} // namespace

// --- Sign-in, registration and password reset ------------------------------

QCoro::Task<bool> ApiProvider::login(QString identifier, QString password, LoginTexts texts)
{
    const QString name = identifier.trimmed();
    const Json target {{name.contains(QLatin1Char('@')) ? "email" : "username", name.toStdString()}};
    return joinFlow<bool>(flows_, Operation::authLogin, target,
        [self = QPointer<ApiProvider>(this), identifier, password, texts]() -> QCoro::Task<bool> {
            // A provider destroyed before the flow starts ends it as a failed sign-in, as bool {}
            // is false. The lambda holds a QPointer and copies of the arguments, because this
            // call's own frame need not last as long.
            if (!self)
                co_return bool {};
            co_return co_await self->loginOnce(identifier, password, texts);
        });
}

QCoro::Task<bool> ApiProvider::loginOnce(QString identifier, QString password, LoginTexts texts)
{
    // The provider can be destroyed during a wait, so self is tested after each co_await and
    // before a member is touched again. Keep that pair together when adding a step; using a member
    // first would reach into a destroyed object.
    const QPointer<ApiProvider> self(this);
    // Busy from the press: the endpoint search, the tunnel's stop and the
    // device identity come before the request and count as its wait.
    const std::function<void(bool)> busy = loadingSetter();
    busy(true);
    // The guard owns a copy of the setter and runs on each way out, early co_return included, so
    // busy cannot stay set after a failed search or a vanished provider.
    const auto idle = qScopeGuard([busy] { busy(false); });
    if (!ApiClient::instance().isInitialized()) {
        // The backend may have come back since the start: look for it once
        // more (joining a search already running) before giving up, and
        // say so meanwhile.
        if (texts.connectingMessage) {
            // The waiting text is shown through lastError_, the same field that carries failures.
            // If the search fails, the discovery text below replaces it.
            lastError_ = *texts.connectingMessage;
            notify();
        }
        const bool reached = co_await reachBackend(BackendUse::endpoint);
        if (!self)
            co_return false;
        // Both conditions have to hold: a search that reports success while the client is still
        // uninitialised ends here too. The client's recorded failure then picks the text to show.
        if (!reached || !ApiClient::instance().isInitialized()) {
            lastError_ = discoveryText(texts, ApiClient::instance().lastFailure());
            notify();
            co_return false;
        }
    }
    // The tunnel has to be down before the sign-in request leaves, so this wait stands ahead of
    // the guarded call and outside that call's time limit.
    co_await stopTunnelBeforeAuth();
    if (!self)
        co_return false;
    if (settings_ && settings_->deviceInfo() && settings_->deviceInfo()->is_object()) {
        // Taking a copy keeps appVersion out of the stored identity. An empty version is sent as
        // "unknown". If the store holds no identity object, this step is skipped and the service
        // keeps the device information it has; registration fetches a fresh one instead.
        Json identity = *settings_->deviceInfo();
        const QString version = settings_->appVersion();
        identity["appVersion"] = version.isEmpty() ? std::string("unknown") : version.toStdString();
        service_.setDeviceInfo(std::move(identity));
    }
    auto abandoned = std::make_shared<bool>(false);
    // The action captures the weak pointer and its own copies, never a bare this, since it can go
    // on running after the guard has given up and loginOnce has returned.
    auto action = [self, identifier, secret = password.toStdString(), texts, abandoned]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        auto call = self->service_.login(identifier, secret, abandoned);
        const Json result = co_await std::move(call);
        // An abandoned sign-in stops here, before lastError_ or membershipSettled_ is written.
        // Without this test a late refusal could overwrite the text the user already sees for the
        // time-out.
        if (!self || *abandoned)
            co_return false;
        const std::int64_t code = codeOf(result);
        if (code == 0) {
            // A sign-in that worked makes an older discovery failure stale. Left in place, it
            // could be picked as the explanation for a later network error by the branch below.
            ApiClient::instance().clearLastFailure();
            // The new account's membership is not known until its answer.
            self->membershipSettled_ = false;
            co_return true;
        }
        const std::optional<DiscoveryFailure> failure = ApiClient::instance().lastFailure();
        // The discovery text wins just for a network error or time-out with a recorded failure.
        // Any other refusal shows the backend's message, and if that is missing the caller's
        // fallback, which may be absent and then leaves lastError_ empty.
        if ((code == response_code::networkError || code == response_code::timeout) && failure)
            self->lastError_ = discoveryText(texts, failure);
        else
            self->lastError_ = messageOf(result) ? messageOf(result) : texts.fallbackMessage;
        co_return false;
    };
    auto guarded = runGuardedFor(Operation::authLogin, std::move(action), loadingSetter(), GuardScope::none);
    const RequestResult<bool> result = co_await std::move(guarded);
    // This comes before the test of self because the flag does not depend on the provider, and an
    // action still waiting must find it set in either case.
    markAbandoned(result, abandoned);
    if (!self)
        co_return false;
    finishGuarded(result);
    // A guard that ended without data counts as not signed in, so the follow-up steps start just
    // for an action that returned true.
    const bool signedIn = result.data.value_or(false);
    if (signedIn)
        followNewSession(true, {});
    co_return signedIn;
}

// Loads what a new session needs, strictly one step after another: user data first, then the
// membership if asked for, then the bonus claims in the order given. The user data leads because
// claimBonus refuses to run without a current user and a token.
void ApiProvider::followNewSession(bool membership, std::vector<QString> claims)
{
    // The lambda captures nothing and takes everything as by-value parameters. Parameters are
    // copied into the coroutine's frame, while captures would live in the lambda object, which is
    // destroyed when this method returns and long before the coroutine ends.
    auto follow = [](QPointer<ApiProvider> self, bool membership, std::vector<QString> claims) -> QCoro::Task<> {
        if (!self)
            co_return;
        auto refresh = self->refreshUserData(false);
        co_await std::move(refresh);
        if (self && membership) {
            auto refreshed = self->refreshMembership();
            co_await std::move(refreshed);
        }
        // A claim that fails returns false and the loop goes on, so a refused welcome bonus does
        // not cost the user the referral one. The pointer is tested again on each round because
        // every claim waits on the network.
        for (const QString& name : claims) {
            if (!self)
                co_return;
            auto claim = self->claimBonus(name);
            co_await std::move(claim);
        }
    };
    // Not awaited: the outcome is told already, however slow these are.
    auto started = follow(QPointer<ApiProvider>(this), membership, std::move(claims));
    // A QCoro task starts running when it is called and carries on after its Task object is
    // dropped, so letting this one go out of scope does not cancel the steps.
    Q_UNUSED(started);
}

QCoro::Task<bool> ApiProvider::registerAccount(std::optional<QString> email, QString password, RegisterOptions options)
{
    // The registration's target is its account and code, as the request
    // sends them: a code request for the same address is another.
    Json target = Json::object();
    // A username takes precedence over an email when both are given. With neither, the target
    // holds the code alone or stays an empty object.
    if (options.username)
        target["username"] = options.username->trimmed().toStdString();
    else if (email)
        target["email"] = email->toStdString();
    if (options.code)
        target["code"] = options.code->toStdString();
    return joinFlow<bool>(flows_, Operation::authRegister, std::move(target),
        [self = QPointer<ApiProvider>(this), email, password, options]() -> QCoro::Task<bool> {
            if (!self)
                co_return bool {};
            co_return co_await self->registerAccountOnce(email, password, options);
        });
}

QCoro::Task<bool> ApiProvider::registerAccountOnce(
    std::optional<QString> email, QString password, RegisterOptions options)
{
    const QPointer<ApiProvider> self(this);
    // Busy from the press: the endpoint search, the tunnel's stop and the
    // device identity come before the request and count as its wait.
    const std::function<void(bool)> busy = loadingSetter();
    busy(true);
    const auto idle = qScopeGuard([busy] { busy(false); });
    // Unlike in loginOnce, the search's outcome is not looked at. The registration is attempted
    // either way, and its own result decides what the user is told.
    co_await reachBackend(BackendUse::endpoint);
    if (!self)
        co_return false;
    co_await stopTunnelBeforeAuth();
    if (!self)
        co_return false;
    // With the fallback to a fresh identity, the service has device information set before the
    // account is created, even on a first start where the store is still empty.
    Json identity = co_await deviceIdentityOf(self);
    if (!self)
        co_return false;
    service_.setDeviceInfo(std::move(identity));
    // Keeps an absent value absent while converting it: no username stays nullopt, and an empty
    // but present one becomes an empty string.
    const auto text = [](const std::optional<QString>& value) {
        return value ? std::optional<std::string>(value->toStdString()) : std::nullopt;
    };
    auto abandoned = std::make_shared<bool>(false);
    // An empty referrer counts as none for the bonus, so a form field left blank leads to the
    // welcome claim alone. The value is worked out once here and used again after the guard has
    // returned.
    const bool withReferrer = options.referrer && !options.referrer->isEmpty();
    auto action = [self, mail = text(email), secret = password.toStdString(), username = text(options.username),
                      code = text(options.code), referrer = text(options.referrer), withReferrer,
                      abandoned]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        auto call = self->service_.registerAccount(mail, secret, username, code, referrer, abandoned);
        const Json result = co_await std::move(call);
        // The flag is given to the service and tested here again: an answer after the time-out
        // must neither be adopted as a session nor change the error text.
        if (!self || *abandoned)
            co_return false;
        if (!pj::isSuccess(result)) {
            self->lastError_ = messageOf(result).value_or(QStringLiteral("Registration failed"));
            co_return false;
        }
        co_return true;
    };
    auto guarded = runGuardedFor(Operation::authRegister, std::move(action), loadingSetter(), GuardScope::none);
    const RequestResult<bool> result = co_await std::move(guarded);
    markAbandoned(result, abandoned);
    if (!self)
        co_return false;
    finishGuarded(result);
    const bool registered = result.data.value_or(false);
    if (registered) {
        // The claims run in this order, welcome first. With a referrer "ann" the list is
        // welcome_bonus, refer_bonus; with none, or with an empty one, it is welcome_bonus alone.
        std::vector<QString> claims {QStringLiteral("welcome_bonus")};
        if (withReferrer)
            claims.push_back(QStringLiteral("refer_bonus"));
        // The membership refresh is turned off because claimBonus ends with one of its own; asking
        // for it here would load the membership once more before the first claim.
        followNewSession(false, std::move(claims));
    }
    co_return registered;
}

QCoro::Task<bool> ApiProvider::sendRegistrationCode(QString email, QString password)
{
    // Uses the registration's operation with the address alone as target. The password is not part
    // of it.
    return joinFlow<bool>(flows_, Operation::authRegister, Json {{"email", email.toStdString()}},
        [self = QPointer<ApiProvider>(this), email, password]() -> QCoro::Task<bool> {
            if (!self)
                co_return bool {};
            co_return co_await self->sendRegistrationCodeOnce(email, password);
        });
}

QCoro::Task<bool> ApiProvider::sendRegistrationCodeOnce(QString email, QString password)
{
    const QPointer<ApiProvider> self(this);
    // Busy from the press: the endpoint search, the tunnel's stop and the
    // device identity come before the request and count as its wait.
    const std::function<void(bool)> busy = loadingSetter();
    busy(true);
    const auto idle = qScopeGuard([busy] { busy(false); });
    co_await reachBackend(BackendUse::endpoint);
    if (!self)
        co_return false;
    co_await stopTunnelBeforeAuth();
    if (!self)
        co_return false;
    Json identity = co_await deviceIdentityOf(self);
    if (!self)
        co_return false;
    service_.setDeviceInfo(std::move(identity));
    auto abandoned = std::make_shared<bool>(false);
    // The action's bool can say just that the request succeeded, so whether an account came with
    // it travels through this second shared flag. It is shared for the same reason as abandoned:
    // the action may outlive this frame.
    auto madeAtOnce = std::make_shared<bool>(false);
    auto action = [self, mail = email.toStdString(), secret = password.toStdString(), abandoned,
                      madeAtOnce]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        // The code is requested by a registration that carries no username, code or referrer;
        // registerAccountOnce later makes the same service call with the code filled in.
        auto call = self->service_.registerAccount(mail, secret, std::nullopt, std::nullopt, std::nullopt, abandoned);
        const Json result = co_await std::move(call);
        if (!self || *abandoned)
            co_return false;
        if (!pj::isSuccess(result)) {
            self->lastError_ = messageOf(result).value_or(QStringLiteral("Failed to send verification code"));
            co_return false;
        }
        // Made at once, without a code: the account is signed in, so the
        // registration's own success steps follow; the screen sees isLoggedIn.
        const Json* data = read::field(result, "data");
        *madeAtOnce = data && data->is_object() && read::field(*data, "token");
        co_return true;
    };
    auto guarded = runGuardedFor(Operation::authRegister, std::move(action), loadingSetter(), GuardScope::none);
    const RequestResult<bool> result = co_await std::move(guarded);
    markAbandoned(result, abandoned);
    if (!self)
        co_return false;
    finishGuarded(result);
    const bool sent = result.data.value_or(false);
    // Both conditions are needed. After a time-out sent is false, so no session steps start, and
    // an ordinary code request leaves madeAtOnce false because its answer holds no token. No
    // referrer is known on this path, hence the single claim.
    if (sent && *madeAtOnce)
        followNewSession(false, {QStringLiteral("welcome_bonus")});
    co_return sent;
}

// Returns a map with "success" and "message" instead of a bool, so the caller can show the
// backend's own words on success as well. It does not go through joinFlow, so each call makes its
// own request.
QCoro::Task<ApiProvider::Json> ApiProvider::sendVerificationCode(QString email, QString newPassword)
{
    const QPointer<ApiProvider> self(this);
    // The answer for a provider that vanished during a wait: there is no error text left to read
    // from it, so the message is null.
    const Json failed {{"success", false}, {"message", nullptr}};
    Json identity = co_await deviceIdentityOf(self);
    if (!self)
        co_return failed;
    // The action passes the raw answer on and writes nothing to the provider. All state changes
    // happen after the guard, which is why no abandoned flag is needed here.
    auto action
        = [self, identity, mail = email.toStdString(), secret = newPassword.toStdString()]() -> QCoro::Task<Json> {
        if (!self)
            co_return Json::object();
        auto call = self->service_.sendVerificationCode(identity, mail, secret);
        co_return co_await std::move(call);
    };
    auto guarded
        = runGuardedFor(Operation::authRequestVerificationCode, std::move(action), loadingSetter(), GuardScope::none);
    const RequestResult<Json> result = co_await std::move(guarded);
    if (!self)
        co_return failed;
    // Three outcomes are told apart: the guard failed and supplies its own text, the backend
    // agreed, or it refused. Success returns at once, leaving lastError_ as it was and sending no
    // notification; the other two share the notify and the failed map at the end.
    if (!result.success) {
        lastError_ = QString::fromStdString(result.error.value_or(std::string()));
    } else if (result.data && pj::isSuccess(*result.data)) {
        const Json* message = read::field(*result.data, "message");
        co_return Json {{"success", true}, {"message", message ? *message : Json(nullptr)}};
    } else {
        const std::optional<QString> message = result.data ? messageOf(*result.data) : std::nullopt;
        lastError_ = message.value_or(QStringLiteral("Failed to send verification code"));
    }
    notify();
    co_return Json {{"success", false}, {"message", lastError_ ? Json(lastError_->toStdString()) : Json(nullptr)}};
}

QCoro::Task<bool> ApiProvider::resetPassword(QString email, QString code, QString newPassword)
{
    // A reset is identified by address and code together, so a second attempt with a corrected
    // code is a different target from the first.
    return joinFlow<bool>(flows_, Operation::authResetPassword,
        Json {{"email", email.toStdString()}, {"code", code.toStdString()}},
        [self = QPointer<ApiProvider>(this), email, code, newPassword]() -> QCoro::Task<bool> {
            if (!self)
                co_return bool {};
            co_return co_await self->resetPasswordOnce(email, code, newPassword);
        });
}

QCoro::Task<bool> ApiProvider::resetPasswordOnce(QString email, QString code, QString newPassword)
{
    const QPointer<ApiProvider> self(this);
    Json identity = co_await deviceIdentityOf(self);
    if (!self)
        co_return false;
    auto abandoned = std::make_shared<bool>(false);
    auto action = [self, identity, mail = email.toStdString(), secret = newPassword.toStdString(),
                      code = code.toStdString(), abandoned]() -> QCoro::Task<Json> {
        if (!self)
            co_return Json::object();
        // The service gets the flag as it does for a sign-in, so that an answer arriving after the
        // time-out can be told from one in time.
        auto call = self->service_.resetPassword(identity, mail, secret, code, abandoned);
        co_return co_await std::move(call);
    };
    auto guarded = runGuardedFor(Operation::authResetPassword, std::move(action), loadingSetter(), GuardScope::none);
    const RequestResult<Json> result = co_await std::move(guarded);
    // Does what markAbandoned does, written out because that helper takes a bool result and this
    // one carries Json. It stands before the test of self, as the waiting action needs the flag
    // even when the provider is gone.
    if (!result.success)
        *abandoned = true;
    if (!self)
        co_return false;
    if (!result.success) {
        lastError_ = QString::fromStdString(result.error.value_or(std::string()));
    } else if (result.data && pj::isSuccess(*result.data)) {
        // A successful reset is followed by loading the user data, the membership and the shop,
        // one after the other. These are awaited, so unlike after loginOnce the caller hears of
        // the success when they are finished.
        auto refresh = refreshUserData(false);
        co_await std::move(refresh);
        // From here on a vanished provider still yields true: the backend has changed the
        // password, and nothing that happens to the follow-up loads alters that.
        if (!self)
            co_return true;
        auto membership = refreshMembership();
        co_await std::move(membership);
        if (!self)
            co_return true;
        auto shop = loadShop();
        co_await std::move(shop);
        if (self)
            notify();
        co_return true;
    } else {
        const std::optional<QString> message = result.data ? messageOf(*result.data) : std::nullopt;
        lastError_ = message.value_or(QStringLiteral("Password reset failed"));
    }
    notify();
    co_return false;
}

QCoro::Task<bool> ApiProvider::checkAuth(bool cacheable)
{
    const QPointer<ApiProvider> self(this);
    auto action = [self, cacheable]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        // A QFuture is a shared handle. It is awaited first and read with result() afterwards,
        // which copies the value and leaves the future usable for others holding it; take() would
        // empty it.
        const QFuture<Json> check = self->service_.checkAuthOnce(cacheable);
        co_await check;
        if (!self)
            co_return false;
        const Json result = check.result();
        const Json* data = read::field(result, "data");
        // Counts as signed in only if the answer succeeded, its data is an object and
        // "authenticated" reads as true. A missing or unreadable field is treated as not signed
        // in.
        const bool valid = pj::isSuccess(result) && data && data->is_object()
            && pj::boolOf(read::field(*data, "authenticated")).value_or(false);
        if (!valid)
            co_return false;
        auto refresh = self->refreshUserData(cacheable);
        co_await std::move(refresh);
        co_return true;
    };
    // Runs with a time limit but takes no loading setter, so a session check does not itself
    // switch the busy display.
    auto guarded = runWithTimeout(std::move(action), ViewContext(), false, GuardScope::none);
    const RequestResult<bool> result = co_await std::move(guarded);
    if (!self)
        co_return false;
    // A clear "not signed in" is a normal result and leaves lastError_ alone. The error is written
    // when the check itself failed, and the caller gets false in both cases.
    if (!result.success) {
        lastError_ = QString::fromStdString(result.error.value_or(std::string()));
        notify();
    }
    co_return result.data.value_or(false);
}

// --- Account deletion ----------------------------------------------------------

namespace {

// The local end of a deletion the backend carried out: as a sign-out.
QCoro::Task<> clearAfterDeletion(QPointer<ApiProvider> self)
{
    if (!self)
        co_return;
    // The state is reset before the store is cleared, so the deleted account is not shown while
    // that wait lasts. A second reset follows it, and that one runs even when clearing failed,
    // which is just logged.
    self->resetState();
    if (SettingsProvider* settings = self->settings()) {
        auto clear = settings->clearOnSignOut();
        const StoreStatus cleared = co_await std::move(clear);
        if (!cleared)
            qCWarning(lcApiProvider).noquote() << "[ApiProvider] Sign-out clearing failed: " + cleared.error();
        // The store's notification brings its cached membership back first.
        if (self)
            self->resetState();
    }
}

// The service's own text for a deletion that threw.
constexpr std::string_view kDeletionExceptionPrefix = "Account deletion error: ";

// A deletion the backend carried out after the guard gave up: the service
// has already signed out, and the provider and the store follow, as after an
// answer in time.
QCoro::Task<Json> deletionSettled(QPointer<ApiProvider> self, Json result, std::shared_ptr<const bool> abandoned)
{
    // For an answer in time the flag is still false: the result passes through unchanged and
    // finishDeletion does the clearing. Once the guard has given up, the action is the one place
    // that sees the backend's yes, so the clearing has to happen here.
    if (self && *abandoned && pj::isSuccess(result)) {
        co_await clearAfterDeletion(self);
        if (self)
            Q_EMIT self->changed();
    }
    co_return result;
}

// Both deletions end alike: a local sign-out after the backend's yes, the
// failure's text otherwise.
QCoro::Task<bool> finishDeletion(QPointer<ApiProvider> self, const RequestResult<Json>& result)
{
    // Answered after a sign-out or another sign-in: nothing of it is written.
    if (!self || (result.data && isSessionEndedResult(*result.data)))
        co_return false;
    // No answer takes two forms: the guard failed, or the service returned a failure it made
    // itself, recognised with the help of the prefix. A refusal that really came from the backend
    // is neither and skips the session check.
    const bool unanswered = !result.success
        || (result.data && !pj::isSuccess(*result.data) && isClientMadeFailure(*result.data, kDeletionExceptionPrefix));
    if (unanswered) {
        // The backend may have deleted the account before its answer was
        // lost, and a repeat would be refused: the session check tells, and
        // a session that is gone ends as a deletion.
        auto check = self->checkAuth(false);
        co_await std::move(check);
        if (!self)
            co_return false;
        // Asks for the session itself instead of using checkAuth's bool, because that is also
        // false when the check merely failed. A lost connection must not be taken for a deleted
        // account while the session still stands.
        if (!self->isLoggedIn()) {
            co_await clearAfterDeletion(self);
            if (self)
                Q_EMIT self->changed();
            co_return true;
        }
    }
    // Reached with the session still in place or after a real answer. checkAuth may have written
    // its own error in between, so the deletion's text is set after it and is the one that
    // remains.
    if (!result.success) {
        self->setLastError(QString::fromStdString(result.error.value_or(std::string())));
    } else if (result.data && pj::isSuccess(*result.data)) {
        co_await clearAfterDeletion(self);
        if (self)
            Q_EMIT self->changed();
        co_return true;
    } else {
        const std::optional<QString> message = result.data ? messageOf(*result.data) : std::nullopt;
        self->setLastError(message.value_or(QStringLiteral("Account deletion failed")));
    }
    Q_EMIT self->changed();
    co_return false;
}

} // namespace

QCoro::Task<bool> ApiProvider::deleteUsernameAccount(QString password)
{
    // Without a username the target holds an empty string; deleteUsernameAccountOnce then refuses
    // before a request is made.
    const std::optional<QString> name = username();
    return joinFlow<bool>(flows_, Operation::authRequestAccountDeletion,
        Json {{"username", name.value_or(QString()).toStdString()}},
        [self = QPointer<ApiProvider>(this), password]() -> QCoro::Task<bool> {
            if (!self)
                co_return bool {};
            co_return co_await self->deleteUsernameAccountOnce(password);
        });
}

QCoro::Task<bool> ApiProvider::deleteUsernameAccountOnce(QString password)
{
    const QPointer<ApiProvider> self(this);
    // The name is copied before the first wait, so the request names the account that was signed
    // in when the deletion was asked for, even if the provider's user changes meanwhile.
    const std::optional<QString> name = username();
    if (!name || name->isEmpty()) {
        lastError_ = QStringLiteral("Username not found");
        notify();
        co_return false;
    }
    Json identity = co_await deviceIdentityOf(self);
    if (!self)
        co_return false;
    auto abandoned = std::make_shared<bool>(false);
    auto action = [self, identity, secret = password.toStdString(), account = name->toStdString(),
                      abandoned]() -> QCoro::Task<Json> {
        if (!self)
            co_return Json::object();
        auto call = self->service_.deleteUsernameAccount(identity, secret, account);
        Json answer = co_await std::move(call);
        // The late clearing is part of the action and not of the code after the guard, since after
        // a time-out the action alone is still waiting for the answer.
        co_return co_await deletionSettled(self, std::move(answer), abandoned);
    };
    // The deletion ends its session itself: the service drops an answer
    // that comes after another sign-out or sign-in.
    auto guarded
        = runGuardedFor(Operation::authRequestAccountDeletion, std::move(action), loadingSetter(), GuardScope::none);
    // Right after this wait the flag is set from the result, before another suspension. An action
    // that is still waiting then knows that it has to do the clearing itself.
    const RequestResult<Json> result = co_await std::move(guarded);
    *abandoned = !result.success;
    // finishDeletion takes the result by reference across its own waits. That holds because this
    // frame stays suspended, and result with it, until the awaited call is done; starting it
    // without co_await would leave the reference dangling.
    co_return co_await finishDeletion(self, result);
}

QCoro::Task<bool> ApiProvider::confirmAccountDeletion(QString code, QString password)
{
    const Json* mail = user() ? read::field(*user(), "email") : nullptr;
    return joinFlow<bool>(flows_, Operation::authConfirmAccountDeletion,
        Json {{"email", mail && !mail->is_null() ? pj::textOf(*mail).toStdString() : std::string()},
            {"code", code.toStdString()}},
        [self = QPointer<ApiProvider>(this), code, password]() -> QCoro::Task<bool> {
            if (!self)
                co_return bool {};
            co_return co_await self->confirmAccountDeletionOnce(code, password);
        });
}

QCoro::Task<bool> ApiProvider::confirmAccountDeletionOnce(QString code, QString password)
{
    const QPointer<ApiProvider> self(this);
    // Accounts made with a username are turned away before a request is sent, as they go through
    // deleteUsernameAccount, which needs a password but no code.
    if (isUsernameAccount()) {
        lastError_ = QStringLiteral("This account was registered with a username and is deleted in one step");
        notify();
        co_return false;
    }
    const Json* mailValue = user() ? read::field(*user(), "email") : nullptr;
    // mailValue points into the user record, which may be replaced while this coroutine is
    // suspended. The text is therefore copied out before the device identity is awaited, and the
    // pointer is not used after that.
    const QString mail = mailValue && !mailValue->is_null() ? pj::textOf(*mailValue) : QString();
    if (mail.isEmpty()) {
        lastError_ = QStringLiteral("User email not found");
        notify();
        co_return false;
    }
    Json identity = co_await deviceIdentityOf(self);
    if (!self)
        co_return false;
    auto abandoned = std::make_shared<bool>(false);
    auto action = [self, identity, email = mail.toStdString(), secret = password.toStdString(),
                      code = code.toStdString(), abandoned]() -> QCoro::Task<Json> {
        if (!self)
            co_return Json::object();
        auto call = self->service_.confirmAccountDeletion(identity, email, secret, code);
        Json answer = co_await std::move(call);
        co_return co_await deletionSettled(self, std::move(answer), abandoned);
    };
    // The deletion ends its session itself: the service drops an answer
    // that comes after another sign-out or sign-in.
    auto guarded
        = runGuardedFor(Operation::authConfirmAccountDeletion, std::move(action), loadingSetter(), GuardScope::none);
    const RequestResult<Json> result = co_await std::move(guarded);
    *abandoned = !result.success;
    co_return co_await finishDeletion(self, result);
}

// --- Devices and rating --------------------------------------------------------

QCoro::Task<> ApiProvider::loadDevices()
{
    const QPointer<ApiProvider> self(this);
    // The ticket is taken before the request and tested after each wait beside self. Once the
    // session it stands for is over, devices, limit and error text are left alone, so one
    // account's list cannot appear under another.
    const AnswerRound::Ticket session = service_.sessionTicket();
    auto action = [self, session]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        auto call = self->service_.getDevices();
        const Json result = co_await std::move(call);
        if (!self || !session)
            co_return false;
        // A refusal is thrown, where loginOnce would set the text and return false. The guard thus
        // sees a failed action, and the code at the end writes lastError_ for an unsuccessful
        // result only. The device list stays as it was.
        if (!pj::isSuccess(result))
            throw AppException(messageOf(result).value_or(QStringLiteral("Failed to load devices")).toStdString());
        const Json* data = read::field(result, "data");
        // Two shapes are accepted: "data" as the list itself, or as an object with the list under
        // "devices". With anything else the list is null and the devices end up empty.
        const Json* list = !data ? nullptr
            : data->is_array()   ? data
            : data->is_object()  ? read::field(*data, "devices")
                                 : nullptr;
        JsonList devices;
        // An entry that is not an object becomes an empty one instead of being dropped, so the
        // number and order of devices match the answer.
        if (list && list->is_array())
            for (const Json& item : *list)
                devices.push_back(item.is_object() ? item : Json::object());
        if (data && data->is_object()) {
            std::optional<std::int64_t> limit;
            if (const Json* value = read::field(*data, "device_limit"); value && !value->is_null()) {
                // The limit may come as a number or as text: 5 and " 5 " both give 5. A missing,
                // null, zero or negative limit leaves the earlier deviceLimit_ in place.
                if (value->is_number())
                    limit = pj::integerOf(value);
                else
                    limit = parseDecimalInt(pj::textOf(*value).trimmed().toStdString());
            }
            if (limit && *limit > 0)
                self->deviceLimit_ = limit;
        }
        if (devices != self->devices_)
            self->devices_ = std::move(devices);
        auto current = [self]() -> QCoro::Task<Json> {
            if (!self)
                co_return Json::object();
            auto call = self->service_.getCurrentDevice();
            co_return co_await std::move(call);
        };
        // The current device gets its own time limit inside the action. If this request fails it
        // is logged and the load still counts as done, because the list has been stored by then.
        auto timed = runWithTimeout(std::move(current), ViewContext(), false);
        const RequestResult<Json> found = co_await std::move(timed);
        if (!self || !session)
            co_return true;
        if (!found.success)
            qCWarning(lcApiProvider).noquote()
                << "Error loading current device: " + QString::fromStdString(found.error.value_or(std::string()));
        else if (found.data && pj::isSuccess(*found.data))
            self->notify();
        co_return true;
    };
    auto guarded = runGuarded(std::move(action), ViewContext(), loadingSetter(), false);
    const RequestResult<bool> result = co_await std::move(guarded);
    // An error from a session that has ended is dropped, so a signed-out user does not see a
    // message about the previous account's devices.
    if (!self || !session || result.success)
        co_return;
    lastError_ = QString::fromStdString(result.error.value_or(std::string()));
    notify();
}

QCoro::Task<bool> ApiProvider::removeDevice(QString serial)
{
    const QPointer<ApiProvider> self(this);
    const AnswerRound::Ticket session = service_.sessionTicket();
    auto action = [self, session, key = serial.toStdString()]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        auto call = self->service_.removeDevice(key);
        const Json result = co_await std::move(call);
        if (!self || !session)
            co_return false;
        if (!pj::isSuccess(result))
            throw AppException(messageOf(result).value_or(QStringLiteral("Failed to remove device")).toStdString());
        // The list is loaded anew after the backend's yes instead of erasing the entry here. A
        // failure of that reload is handled inside loadDevices, and the removal still counts as
        // successful.
        auto reload = self->loadDevices();
        co_await std::move(reload);
        co_return true;
    };
    // Not given up at the limit, like an order's cancellation; a second
    // removal of the same device joins the first's request.
    auto timed = runUntilAnswered(std::move(action), ViewContext(), false, {});
    const RequestResult<bool> result = co_await std::move(timed);
    // After a sign-out or another sign-in the caller gets false whatever the backend answered, and
    // no error is written into the new session.
    if (!self || !session)
        co_return false;
    if (!result.success) {
        lastError_ = QString::fromStdString(result.error.value_or(std::string()));
        notify();
        co_return false;
    }
    co_return result.data.value_or(false);
}

QCoro::Task<std::optional<std::int64_t>> ApiProvider::loadRating()
{
    const QPointer<ApiProvider> self(this);
    // No value stands for several cases alike: not signed in, session ended, a refusal, data of
    // another shape, or an exception. Of these just the exception is logged, and none sets
    // lastError_.
    if (!isLoggedIn())
        co_return std::nullopt;
    const AnswerRound::Ticket session = service_.sessionTicket();
    try {
        auto call = service_.getRating();
        const Json result = co_await std::move(call);
        if (!self || !session || !pj::isSuccess(result))
            co_return std::nullopt;
        const Json* data = read::field(result, "data");
        if (!data || !data->is_object())
            co_return std::nullopt;
        co_return pj::integerOf(read::field(*data, "stars"));
    } catch (const std::exception& failure) {
        qCWarning(lcApiProvider).noquote() << "Error loading rating: " + QString::fromUtf8(failure.what());
    }
    co_return std::nullopt;
}

QCoro::Task<bool> ApiProvider::submitRating(std::int64_t stars)
{
    if (!isLoggedIn())
        co_return false;
    try {
        // No weak pointer is needed here: after the wait the code reads its local result and
        // touches no member. Adding a use of the provider below would call for a QPointer as in
        // loadRating.
        auto call = service_.submitRating(stars);
        const Json result = co_await std::move(call);
        co_return pj::isSuccess(result);
    } catch (const std::exception& failure) {
        qCWarning(lcApiProvider).noquote() << "Error submitting rating: " + QString::fromUtf8(failure.what());
    }
    co_return false;
}

QCoro::Task<bool> ApiProvider::claimBonus(QString name)
{
    const QPointer<ApiProvider> self(this);
    // Without a user and a token there is nobody to claim for, so no request is made.
    // followNewSession therefore loads the user data before its first claim.
    if (!service_.currentUser() || !service_.token())
        co_return false;
    const AnswerRound::Ticket session = service_.sessionTicket();
    // Declared outside the try block because the outcome is still returned after the reloads, and
    // on the exits where the provider or session has gone. An exception leaves it false.
    bool claimed = false;
    try {
        auto call = service_.claimBonus(name.toStdString());
        const Json result = co_await std::move(call);
        claimed = pj::isSuccess(result);
    } catch (const std::exception& failure) {
        qCWarning(lcApiProvider).noquote() << "Error claiming bonus: " + QString::fromUtf8(failure.what());
    }
    if (!self || !session)
        co_return claimed;
    // The bonuses and then the membership are loaded after a refused or failed claim too. Neither
    // load changes the returned value, which tells just how the claim went.
    auto bonuses = loadBonuses(true);
    co_await std::move(bonuses);
    if (!self)
        co_return claimed;
    auto membership = refreshMembership();
    co_await std::move(membership);
    co_return claimed;
}

} // namespace quorval
