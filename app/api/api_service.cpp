#include "api/api_service.h"

#include "api/api_client.h"
#include "core/key_value_store.h"
#include "core/startup_trace.h"

#include <QPromise>

namespace quorval {

namespace {

std::unique_ptr<ApiService>& instanceSlot()
{
    static std::unique_ptr<ApiService> slot;
    return slot;
}

// Endpoint discovery for now; the start-up batch will be its probe.
QCoro::Task<void> runStartup(QPromise<void> promise)
{
    QCoro::Task<void> discovery = ApiClient::instance().runDiscovery();
    co_await std::move(discovery);
    promise.finish();
}

std::function<void()>& sessionHookSlot()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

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

QCoro::Task<StoreStatus> ApiService::initStorage()
{
    const KeyValueStore::Shared shared = KeyValueStore::shared();
    storageLocation_ = shared.path;
    if (!shared.store)
        co_return StoreStatus::failure(shared.error);
    storage_ = std::make_unique<SessionStorage>(*shared.store);
    QCoro::Task<void> network = ApiClient::instance().initNetworkManager();
    co_await std::move(network);
    ApiClient::instance().applyRoomId();
    ApiClient::instance().onAuthRequired = [] { ApiService::instance().onAuthRequired(); };
    co_return StoreStatus::success();
}

QFuture<void> ApiService::runStartupSequence(bool force)
{
    Q_UNUSED(force);
    if (startup_ && !startup_->isFinished())
        return *startup_;
    StartupTrace::instance().mark(QStringLiteral("start-up sequence begin"));
    QPromise<void> promise;
    promise.start();
    startup_ = promise.future();
    runStartup(std::move(promise));
    return *startup_;
}

void ApiService::onAuthRequired()
{
    if (const auto& hook = sessionHookSlot())
        hook();
}

void ApiService::setSessionHook(std::function<void()> handler)
{
    sessionHookSlot() = std::move(handler);
}

QCoro::Task<ApiService::Json> ApiService::logout(bool localOnly)
{
    Q_UNUSED(localOnly);
    currentUser_.reset();
    token_.reset();
    sessionRestored_ = false;
    Q_EMIT userChanged(currentUser_);
    co_return Json {{"code", 0}, {"message", "Logout successful"}, {"data", nullptr}};
}

} // namespace quorval
