#include "api/api_provider.h"

#include "api/api_logging.h"
#include "api/api_service.h"
#include "connection/vmx_provider.h"
#include "shell/settings_provider.h"

#include <QCoro/QCoroFuture>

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
    // No endpoint is known until discovery has settled one.
    return true;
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
    if (isEndpointUnavailable()) {
        qCInfo(lcApiProvider).noquote() << "[ApiProvider] Cannot create guest account - client not initialized";
        co_return false;
    }
    co_return false;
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

} // namespace quorval
