#include "shell/root_app.h"

#include "api/api_provider.h"
#include "api/api_service.h"
#include "connection/network_monitor.h"
#include "connection/node_selection_controller.h"
#include "connection/vmx_channel.h"
#include "connection/vmx_provider.h"
#include "shell/app_configuration.h"
#include "shell/platform_appearance.h"
#include "shell/providers.h"
#include "shell/settings_provider.h"

namespace quorval {

RootAppState::RootAppState(RootApp& app)
    : app_(app)
    , configuration_(std::make_unique<AppConfiguration>())
{
    // The first build reads the settings store, which makes it.
    settingsProvider();
    connect(&PlatformAppearance::instance(), &PlatformAppearance::changed, this, &RootAppState::buildApp);
    buildApp();
    Providers::instance().setTree(this);
}

RootAppState::~RootAppState()
{
    Providers::instance().clearTree(this);
    // Innermost first, as the tree goes away.
    api_.reset();
    vmx_.reset();
    settings_.reset();
}

SettingsProvider& RootAppState::settingsProvider()
{
    if (!settings_)
        settings_ = createSettingsProvider();
    return *settings_;
}

VmxProvider& RootAppState::vmxProvider()
{
    if (!vmx_)
        vmx_ = createVmxProvider();
    return *vmx_;
}

ApiProvider& RootAppState::apiProvider()
{
    if (!api_)
        api_ = createApiProvider();
    return *api_;
}

std::unique_ptr<SettingsProvider> RootAppState::createSettingsProvider()
{
    auto settings = std::make_unique<SettingsProvider>();
    connect(settings.get(), &SettingsProvider::changed, this, &RootAppState::buildApp);
    return settings;
}

std::unique_ptr<VmxProvider> RootAppState::createVmxProvider()
{
    return std::make_unique<VmxProvider>(app_.vmxChannel());
}

std::unique_ptr<ApiProvider> RootAppState::createApiProvider()
{
    auto api = std::make_unique<ApiProvider>(app_.apiService());
    SettingsProvider& settings = settingsProvider();
    VmxProvider& vmx = vmxProvider();
    api->attachSettings(settings);
    api->setVmxProvider(&vmx);
    VmxChannel* channel = &app_.vmxChannel();
    NodeSelectionController::instance().bind(
        *api, settings, [channel] { return channel->getVmxStatus(); }, vmx);
    NetworkMonitor::instance().attach(
        vmx, [provider = QPointer<VmxProvider>(&vmx)] { return provider ? provider->status() : QString(); });
    return api;
}

void RootAppState::buildApp()
{
    if (settings_)
        configuration_->build(*settings_, PlatformAppearance::instance().isDark());
}

RootApp::RootApp(ApiService& apiService, VmxChannel& vmxChannel, QObject* parent)
    : QObject(parent)
    , apiService_(apiService)
    , vmxChannel_(vmxChannel)
    , state_(std::make_unique<RootAppState>(*this))
{
}

RootApp::~RootApp() = default;

} // namespace quorval
