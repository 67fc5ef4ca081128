#include "api/api_provider.h"

#include "api/api_client.h"
#include "api/api_logging.h"
#include "api/api_service.h"
#include "api/traced_http_client.h"
#include "api/tunnel_control.h"
#include "core/device_identity.h"
#include "core/provider_tree.h"
#include "core/settings_provider.h"
#include "core/tunnel_status.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

namespace quorval {

namespace {

std::vector<ApiProvider::Json> listOf(const std::optional<ApiProvider::Json>& cached)
{
    if (!cached || !cached->is_array())
        return {};
    return std::vector<ApiProvider::Json>(cached->begin(), cached->end());
}

QCoro::Task<> startupThenNotify(QPointer<ApiProvider> self, QFuture<void> startup)
{
    co_await startup;
    if (self)
        Q_EMIT self->changed();
}

QCoro::Task<ApiProvider::Json> logoutThenClear(
    QPointer<ApiProvider> self, ApiService* service, bool localOnly, std::function<void()> resetState)
{
    auto logout = service->logout(localOnly);
    ApiProvider::Json answer = co_await std::move(logout);
    if (!self || answer.value("code", -1) != 0)
        co_return answer;
    resetState();
    if (SettingsProvider* settings = self->settings()) {
        auto clear = settings->clearOnSignOut();
        const StoreStatus cleared = co_await std::move(clear);
        if (!cleared)
            qCWarning(lcApiProvider).noquote() << "[ApiProvider] Sign-out clearing failed: " + cleared.error();
    }
    if (self)
        Q_EMIT self->changed();
    co_return answer;
}

} // namespace

ApiProvider::ApiProvider(ApiService& service, QObject* parent)
    : QObject(parent)
    , service_(service)
{
    connect(&service_, &ApiService::userChanged, this, &ApiProvider::changed);
}

ApiProvider::~ApiProvider()
{
    disconnect(settingsChanges_);
    disconnect(sessionSaves_);
}

void ApiProvider::setVmxProvider(TunnelControl* vmx)
{
    vmxProvider_ = vmx;
    vmxObject_ = dynamic_cast<QObject*>(vmx);
}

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
    onSettingsChanged();
}

void ApiProvider::onSettingsChanged()
{
    if (!settings_)
        return;
    membership_ = settings_->cachedMembership();
    selectedZone_ = settings_->selectedZone();
}

std::optional<ApiProvider::Json> ApiProvider::deviceInfo() const
{
    return settings_ ? settings_->deviceInfo() : std::nullopt;
}

const std::optional<ApiProvider::Json>& ApiProvider::user() const
{
    return service_.currentUser();
}

bool ApiProvider::isLoggedIn() const
{
    return service_.currentUser().has_value() && service_.token().has_value();
}

bool ApiProvider::hasRestoredSession() const
{
    return service_.sessionRestored() && isLoggedIn();
}

bool ApiProvider::isEndpointUnavailable() const
{
    return ApiClient::instance().isEndpointUnavailable();
}

QCoro::Task<> ApiProvider::runStartupSequence()
{
    return startupThenNotify(QPointer<ApiProvider>(this), service_.runStartupSequence());
}

QCoro::Task<bool> ApiProvider::checkAuth(bool useSharedStartupAnswer)
{
    Q_UNUSED(useSharedStartupAnswer);
    co_return false;
}

QCoro::Task<bool> ApiProvider::bootstrapGuestSilently()
{
    const QPointer<ApiProvider> self(this);
    if (!ApiClient::instance().isInitialized()) {
        qCInfo(lcApiProvider).noquote() << "[ApiProvider] Cannot create guest account - client not initialized";
        co_return false;
    }
    if (TunnelControl* vmx = vmxProvider(); vmx && isTunnelStatus(vmx->status(), TunnelStatus::Started)) {
        qCInfo(lcApiProvider).noquote() << "[ApiProvider] Silent guest bootstrap skipped: tunnel is up";
        co_return false;
    }
    std::optional<Json> info = settings_ ? settings_->deviceInfo() : std::nullopt;
    if (!info) {
        Json identity = co_await getDeviceIdentity();
        if (!self)
            co_return false;
        info = std::move(identity);
    }
    const QString version = settings_ ? settings_->appVersion() : QString();
    (*info)["appVersion"] = version.isEmpty() ? std::string("unknown") : version.toStdString();
    service_.setDeviceInfo(info);

    std::optional<QString> failure;
    try {
        const Json result = co_await service_.registerGuest();
        if (!self)
            co_return false;
        if (result.value("guarded", false)) {
            qCInfo(lcApiProvider).noquote() << "[ApiProvider] Silent guest bootstrap stood down";
            co_return true;
        }
        if (result.value("code", Json(-1)) == 0) {
            ApiClient::instance().clearLastFailure();
            co_await refreshUserData();
            if (!self)
                co_return false;
            co_await refreshMembership();
            if (!self)
                co_return false;
            qCInfo(lcApiProvider).noquote() << "[ApiProvider] Guest account created silently";
            Q_EMIT changed();
            co_return true;
        }
        const Json message = result.value("message", Json(""));
        qCWarning(lcApiProvider).noquote() << "[ApiProvider] Silent guest account creation failed: "
                + QString::fromStdString(message.is_string() ? message.get<std::string>() : message.dump());
        co_return false;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    qCWarning(lcApiProvider).noquote() << "[ApiProvider] Silent guest account creation error: " + *failure;
    co_return false;
}

QCoro::Task<> ApiProvider::stopTunnelBeforeAuth()
{
    const QPointer<ApiProvider> self(this);
    TunnelControl* vmx = vmxProvider();
    if (!vmx || !isTunnelStatus(vmx->status(), TunnelStatus::Started))
        co_return;
    qCInfo(lcApiProvider).noquote() << "[ApiProvider] Stopping VMX service before auth API call";
    co_await vmx->toggleVmx(std::nullopt);
    for (int poll = 0; poll < kTunnelStopPolls; ++poll) {
        vmx = self ? vmxProvider() : nullptr;
        if (!vmx || !isTunnelStatus(vmx->status(), TunnelStatus::Started))
            break;
        co_await QCoro::sleepFor(kTunnelStopPoll);
    }
    // The sign-in request opens a fresh connection outside the tunnel.
    resetSharedHttpClient();
}

// Seams: the provider's data loaders fill these in.
QCoro::Task<> ApiProvider::refreshUserData()
{
    co_return;
}

QCoro::Task<> ApiProvider::refreshMembership()
{
    co_return;
}

QCoro::Task<> ApiProvider::loadShop()
{
    if (settings_) {
        if (products_.empty())
            products_ = listOf(settings_->cachedProducts());
        if (bonuses_.empty())
            bonuses_ = listOf(settings_->cachedBonuses());
    }
    Q_EMIT changed();
    co_return;
}

QCoro::Task<ApiProvider::Json> ApiProvider::logout(bool localOnly)
{
    return logoutThenClear(QPointer<ApiProvider>(this), &service_, localOnly, [this] { resetState(); });
}

void ApiProvider::resetState()
{
    membership_.reset();
    products_.clear();
    bonuses_.clear();
    lastError_.clear();
}

ApiProvider* findApiProvider()
{
    ApiProviderSource* tree = ProviderTree::instance().source<ApiProviderSource>();
    return keptByTree(tree ? &tree->apiProvider() : nullptr);
}

} // namespace quorval
