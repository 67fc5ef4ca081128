/*
 * Adapts the tunnel, API and settings providers to the small interfaces the landing asks. Each
 * adapter watches its provider through a QPointer, so one that outlives its provider answers with
 * a fixed fallback. API tasks are turned into futures, which lets the landing stop waiting while
 * the work goes on.
 */
#include "shell/landing/landing_services.h"

#include "api/api_provider.h"
#include "connection/vmx_provider.h"
#include "core/settings_provider.h"
#include "shell/landing/bounded_wait.h"
#include "shell/providers.h"

#include <QPointer>

namespace quorval {

namespace {

// Finished as well as cancelled: a future left unfinished would keep an unlimited wait from ever
// ending.
template <typename T> QFuture<T> failedFuture()
{
    QPromise<T> promise;
    promise.start();
    promise.future().cancel();
    promise.finish();
    return promise.future();
}

class ProviderTunnel final : public LandingTunnel {
public:
    explicit ProviderTunnel(VmxProvider* vmx)
        : vmx_(vmx)
    {
    }

    bool answers() override
    {
        if (!vmx_)
            return false;
        // The values are thrown away; what counts is that both reads return without throwing.
        try {
            [[maybe_unused]] const bool simulation = vmx_->isSimulation();
            [[maybe_unused]] const QString status = vmx_->status();
            return true;
        } catch (...) {
            return false;
        }
    }

private:
    QPointer<VmxProvider> vmx_;
};

// Sharing this object keeps the adapter alive, not the provider. Once the provider is destroyed,
// the yes-or-no reads give false and the operations give failed futures.
class ProviderApi final : public LandingApi {
public:
    explicit ProviderApi(ApiProvider* api)
        : api_(api)
    {
    }

    bool hasRestoredSession() override { return api_ && api_->hasRestoredSession(); }
    QFuture<void> runStartupSequence() override
    {
        return api_ ? futureOf(api_->runStartupSequence()) : failedFuture<void>();
    }
    // The one read that falls back to true: without a provider the endpoint counts as unavailable,
    // which stops the account steps before their first mark.
    bool isEndpointUnavailable() override { return !api_ || api_->isEndpointUnavailable(); }
    QFuture<bool> checkAuth(bool useSharedStartupAnswer) override
    {
        return api_ ? futureOf(api_->checkAuth(useSharedStartupAnswer)) : failedFuture<bool>();
    }
    bool isLoggedIn() override { return api_ && api_->isLoggedIn(); }
    QFuture<bool> bootstrapGuestSilently() override
    {
        return api_ ? futureOf(api_->bootstrapGuestSilently()) : failedFuture<bool>();
    }
    QFuture<void> loadShop() override { return api_ ? futureOf(api_->loadShop()) : failedFuture<void>(); }
    bool hasProducts() override { return api_ && !api_->products().empty(); }
    bool hasBonuses() override { return api_ && !api_->bonuses().empty(); }

private:
    QPointer<ApiProvider> api_;
};

class ProviderSettings final : public LandingSettings {
public:
    explicit ProviderSettings(SettingsProvider* settings)
        : settings_(settings)
    {
    }

    // The provider already answers with a future here, so futureOf is not needed.
    QFuture<void> loaded() override { return settings_ ? settings_->loaded() : failedFuture<void>(); }
    bool hasCachedMembership() override { return settings_ && settings_->hasCachedMembership(); }

private:
    QPointer<SettingsProvider> settings_;
};

} // namespace

// A null provider leaves its pointer empty rather than wrapping null, because the landing tests
// these pointers to choose its path: without an API it exits without waiting.
LandingServices LandingServices::over(VmxProvider* vmx, ApiProvider* api, SettingsProvider* settings)
{
    LandingServices services;
    if (vmx)
        services.tunnel = std::make_shared<ProviderTunnel>(vmx);
    if (api)
        services.api = std::make_shared<ProviderApi>(api);
    if (settings)
        services.settings = std::make_shared<ProviderSettings>(settings);
    return services;
}

LandingServices LandingServices::fromProviderTree()
{
    Providers& providers = Providers::instance();
    return over(providers.vmx(), providers.api(), providers.settings());
}

} // namespace quorval
