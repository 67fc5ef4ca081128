#pragma once

#include "api/api_provider.h"
#include "connection/vmx_provider.h"
#include "core/provider_tree.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace quorval {

class ApiService;
class AppConfiguration;
class VmxChannel;

class RootApp;

// The root view's state: the tree of the three long-lived providers, each
// made the first time something looks it up, and the app configuration
// below them, rebuilt at every change of the settings store. It answers
// the lookups that the layers below state, each for its own provider.
class RootAppState : public QObject, public SettingsSource, public VmxProviderSource, public ApiProviderSource {
    Q_OBJECT
public:
    explicit RootAppState(RootApp& app);
    ~RootAppState() override;

    // The tree's lookups; each creates its provider on first use.
    SettingsProvider& settingsProvider() override;
    VmxProvider& vmxProvider() override;
    ApiProvider& apiProvider() override;

    // What exists so far, without creating anything.
    SettingsProvider* existingSettingsProvider() const { return settings_.get(); }
    VmxProvider* existingVmxProvider() const { return vmx_.get(); }
    ApiProvider* existingApiProvider() const { return api_.get(); }

    AppConfiguration& configuration() const { return *configuration_; }

    // The service layer's sign-in-needed report: offers the session dialog
    // after the next frame, unless one is up or on its way.
    void onSessionExpired();
    // True from the moment a session dialog is scheduled until it closes or
    // is given up.
    bool sessionDialogShown = false;

Q_SIGNALS:
    // A replacing navigation the app's router carries out ("go").
    void navigateRequested(const QString& location);

private:
    void registerSessionHook();
    void presentSessionDialog();
    // A setting the disk had no room for: told once per run, since the
    // disk stays full a while and every later change would say the same.
    void tellSettingNotSaved();
    bool settingNotSavedTold_ = false;
    QCoro::Task<> signOutLocally(bool thenSignIn);

    std::unique_ptr<SettingsProvider> createSettingsProvider();
    std::unique_ptr<VmxProvider> createVmxProvider();
    std::unique_ptr<ApiProvider> createApiProvider();
    void buildApp();

    RootApp& app_;
    std::unique_ptr<AppConfiguration> configuration_;
    // Declared outermost first, so the tree goes innermost first.
    std::unique_ptr<SettingsProvider> settings_;
    std::unique_ptr<VmxProvider> vmx_;
    std::unique_ptr<ApiProvider> api_;
};

// The app's root: the process-wide service and channel client that main
// hands over, and the state built over them. Owned by the root view's item.
class RootApp : public QObject {
    Q_OBJECT
public:
    RootApp(ApiService& apiService, VmxChannel& vmxChannel, QObject* parent = nullptr);
    ~RootApp() override;

    ApiService& apiService() const { return apiService_; }
    VmxChannel& vmxChannel() const { return vmxChannel_; }
    RootAppState& state() const { return *state_; }

private:
    ApiService& apiService_;
    VmxChannel& vmxChannel_;
    std::unique_ptr<RootAppState> state_;
};

} // namespace quorval
