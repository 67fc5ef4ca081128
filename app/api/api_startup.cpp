// The start-up sequence (credentials, the bootstrap phase, endpoint
// discovery with the batch as its probe, the authentication check) and the
// authentication check itself.

#include "api/api_client.h"
#include "api/api_logging.h"
#include "api/api_service.h"
#include "api/records/service_result.h"
#include "api/records/user.h"
#include "api/requests/user_api.h"
#include "core/startup_trace.h"

#include <QPointer>
#include <QPromise>

#include <QCoro/QCoroFuture>

namespace quorval {

namespace {

using Json = nlohmann::ordered_json;

Json authAnswer(std::int64_t code, const char* message, bool authenticated, const std::optional<Json>* user = nullptr,
    bool cached = false)
{
    Json data = Json {{"authenticated", authenticated}};
    if (user)
        data["user"] = *user ? **user : Json(nullptr);
    if (cached)
        data["cached"] = true;
    return makeServiceResult(code, message, std::move(data));
}

Json notAuthenticated()
{
    return authAnswer(0, "Not authenticated", false);
}

bool mentionsExpiry(const std::string& text)
{
    return text.find("401") != std::string::npos || text.find("expired") != std::string::npos
        || text.find("Invalid") != std::string::npos;
}

QCoro::Task<> runStartup(
    QPointer<ApiService> self, QCoro::Task<> sequence, QPromise<void> promise, std::function<void()> ended)
{
    co_await std::move(sequence);
    if (self)
        ended();
    promise.finish();
}

QCoro::Task<> runAuthCheck(
    QPointer<ApiService> self, QCoro::Task<Json> check, QPromise<Json> promise, std::function<void()> ended)
{
    Json answer = co_await std::move(check);
    if (self)
        ended();
    promise.addResult(std::move(answer));
    promise.finish();
}

} // namespace

QFuture<void> ApiService::runStartupSequence(bool force)
{
    if (runningStartup_)
        return *runningStartup_;
    if (!force && lastStartupSuccess_) {
        const std::int64_t since = nowMs() - *lastStartupSuccess_;
        if (since >= 0 && since < kStartupQuietMs && !ApiClient::instance().isEndpointUnavailable())
            return QtFuture::makeReadyFuture();
    }
    QPromise<void> promise;
    promise.start();
    QFuture<void> future = promise.future();
    runningStartup_ = future;
    runStartup(QPointer<ApiService>(this), startupSequence(), std::move(promise), [this] { runningStartup_.reset(); });
    return future;
}

QCoro::Task<> ApiService::startupSequence()
{
    // The service and the request core live for the process; a test may
    // replace them while a sequence runs, and then the sequence stops.
    const QPointer<ApiService> self(this);
    StartupTrace::instance().mark(QStringLiteral("start-up sequence begin"));
    std::optional<QString> failure;
    try {
        co_await loadCredentials();
        syncClientToken();
        ApiClient::instance().beginBootstrapPhase();
        probeVerified_.reset();
        QCoro::Task<void> discovery
            = ApiClient::instance().runDiscovery([this](QString url) { return startupProbe(std::move(url)); });
        co_await std::move(discovery);
        if (!self)
            co_return;
        ApiClient& client = ApiClient::instance();
        if (!client.isEndpointUnavailable()) {
            if (probeVerified_ != true) {
                QCoro::Task<BootstrapResult> batch = client.runBootstrapBatch(false);
                co_await std::move(batch);
                if (!self)
                    co_return;
            }
            StartupTrace::instance().mark(QStringLiteral("endpoint settled"));
            ApiClient::instance().releaseBootstrapWaiters();
            co_await checkAuthOnce(true);
            if (!self)
                co_return;
            StartupTrace::instance().mark(QStringLiteral("session refreshed"));
            if (!ApiClient::instance().isEndpointUnavailable())
                lastStartupSuccess_ = nowMs();
        }
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (!self)
        co_return;
    if (failure)
        qCWarning(lcApiService).noquote() << "[ApiService] Start-up sequence error: " + *failure;
    ApiClient::instance().endBootstrapPhase();
}

QCoro::Task<bool> ApiService::startupProbe(QString baseUrl)
{
    Q_UNUSED(baseUrl); // the batch asks the endpoint discovery is probing
    const QPointer<ApiService> self(this);
    QCoro::Task<BootstrapResult> batch = ApiClient::instance().runBootstrapBatch(true);
    const BootstrapResult result = co_await std::move(batch);
    if (self)
        probeVerified_ = result.verified;
    co_return result.verified;
}

QFuture<Json> ApiService::checkAuthOnce(bool cacheable)
{
    if (runningAuthCheck_)
        return *runningAuthCheck_;
    QPromise<Json> promise;
    promise.start();
    QFuture<Json> future = promise.future();
    runningAuthCheck_ = future;
    runAuthCheck(
        QPointer<ApiService>(this), checkAuth(cacheable), std::move(promise), [this] { runningAuthCheck_.reset(); });
    return future;
}

QCoro::Task<std::optional<Json>> ApiService::storedUser()
{
    if (!storage_)
        co_return std::nullopt;
    const StoreRead<QString> text = storage_->getString(kCurrentUserKey);
    if (text.isAbsent())
        co_return std::nullopt;
    std::optional<Json> user = text.hasValue() ? parseJsonText(text.value().toStdString()) : std::nullopt;
    if (user && user->is_object())
        co_return user;
    co_await storage_->remove(kCurrentUserKey);
    co_return std::nullopt;
}

QCoro::Task<Json> ApiService::expireSession(const std::optional<QString>& checkedToken)
{
    if (token_ != checkedToken)
        co_return authAnswer(0, "Session changed during auth check", currentUser_ && token_, &currentUser_);
    // An account holder is asked to sign in again; a silent guest is not.
    if (!isGuest())
        reportSessionRefused(sessionTicket());
    endSession();
    // Gone at once, before the stored copies: a sign-in while they are
    // removed begins a session of its own, which no removal and no late
    // user event touches.
    const AnswerRound::Ticket expired = sessionTicket();
    token_.reset();
    currentDeviceId_.reset();
    currentUser_.reset();
    restoredUser_.reset();
    sessionRestored_ = false;
    syncClientToken();
    // Purged, as a sign-out does: a removal a full disk took back would
    // restore the refused session at the next start.
    if (storage_ && expired) {
        auto purge = storage_->purge({kTokenKey, kCurrentUserKey, kCurrentDeviceIdKey});
        co_await std::move(purge);
    }
    if (expired)
        publishUser();
    else
        // A removal on its way when it began may have taken its stored copy.
        co_await saveSession();
    co_return authAnswer(401, "Authentication expired or invalid", false);
}

QCoro::Task<Json> ApiService::checkAuth(bool cacheable)
{
    if (authFlowCount_ >= 1)
        co_return authAnswer(0, "Auth flow in progress", currentUser_ && token_, &currentUser_);
    const QPointer<ApiService> self(this);
    co_await loadCredentials();
    syncClientToken();
    const std::optional<QString> checked = token_;

    if (!checked) {
        std::optional<Json> stored = co_await storedUser();
        if (!stored)
            co_return notAuthenticated();
        currentUser_ = std::move(stored);
        publishUser();
        co_return authAnswer(0, "User data cached but not authenticated", false, &currentUser_);
    }

    std::optional<ApiResponse<User>> answer;
    std::string failure;
    try {
        QCoro::Task<ApiResponse<User>> send = UserApi().getUser(cacheable);
        answer = co_await std::move(send);
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown error";
    }
    if (!self)
        co_return notAuthenticated();

    if (answer) {
        if (token_ != checked || authFlowCount_ > 0)
            co_return authAnswer(0, "Session changed during auth check", currentUser_ && token_, &currentUser_);
        if (answer->code == 0 && answer->data) {
            currentUser_ = answer->data->toJson();
            restoredUser_.reset();
            currentDeviceId_.reset();
            if (answer->data->device)
                currentDeviceId_ = QString::fromStdString(answer->data->device->id);
            markCurrentDevice();
            co_await saveSession();
            publishUser();
            co_return authAnswer(0, "Authentication valid", true, &currentUser_);
        }
        // The backend refused the token: keeping it would leave a dead
        // session that no guest bootstrap replaces. An account holder is
        // told and asked to sign in again; a silent guest is not.
        if (answer->isUnauthorized())
            co_return co_await expireSession(checked);
        if (restoredUser_ && currentUser_ == restoredUser_)
            co_return authAnswer(0, "Using cached authentication", true, &currentUser_, true);
        co_return notAuthenticated();
    }

    if (mentionsExpiry(failure))
        co_return co_await expireSession(checked);
    std::optional<Json> stored = co_await storedUser();
    if (token_ && stored) {
        currentUser_ = std::move(stored);
        publishUser();
        co_return authAnswer(0, "Using cached authentication", true, &currentUser_, true);
    }
    if (!stored)
        currentUser_.reset();
    co_return notAuthenticated();
}

} // namespace quorval
