#pragma once

#include <QFuture>
#include <QString>

#include <memory>

namespace quorval {

class ApiProvider;
class SettingsProvider;
class VmxProvider;

// What the landing screen asks of the tunnel provider.
class LandingTunnel {
public:
    virtual ~LandingTunnel() = default;
    // Reads the provider's simulation flag and status; true when both
    // reads answered.
    virtual bool answers() = 0;
};

// What the landing screen asks of ApiProvider. The operations answer
// futures, so the landing can bound its wait without cancelling them.
class LandingApi {
public:
    virtual ~LandingApi() = default;
    virtual bool hasRestoredSession() = 0;
    virtual QFuture<void> runStartupSequence() = 0;
    virtual bool isEndpointUnavailable() = 0;
    virtual QFuture<bool> checkAuth(bool useSharedStartupAnswer) = 0;
    virtual bool isLoggedIn() = 0;
    virtual QFuture<bool> bootstrapGuestSilently() = 0;
    virtual QFuture<void> loadShop() = 0;
    virtual bool hasProducts() = 0;
    virtual bool hasBonuses() = 0;
};

// What the landing screen asks of SettingsProvider.
class LandingSettings {
public:
    virtual ~LandingSettings() = default;
    virtual QFuture<void> loaded() = 0;
    virtual bool hasCachedMembership() = 0;
};

// The providers the landing found; any of them may be missing. Shared, so
// the work the landing leaves running in the background keeps them.
struct LandingServices {
    std::shared_ptr<LandingTunnel> tunnel;
    std::shared_ptr<LandingApi> api;
    std::shared_ptr<LandingSettings> settings;

    // Over the real providers; a null provider gives a missing service.
    static LandingServices over(VmxProvider* vmx, ApiProvider* api, SettingsProvider* settings);
    // Over the providers of the root view's tree.
    static LandingServices fromProviderTree();
};

} // namespace quorval
