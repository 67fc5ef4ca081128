#include "shell/root_app.h"

#include "account/account_display.h"
#include "api/api_client.h"
#include "api/api_provider.h"
#include "api/api_service.h"
#include "connection/network_monitor.h"
#include "connection/node_selection_controller.h"
#include "connection/vmx_channel.h"
#include "connection/vmx_provider.h"
#include "core/app_locale.h"
#include "core/platform_appearance.h"
#include "core/services/connectivity_service.h"
#include "core/settings_provider.h"
#include "l10n/app_localizations.h"
#include "shell/app_configuration.h"
#include "shell/navigation/route_table.h"
#include "shell/providers.h"
#include "ui/messenger/after_next_frame.h"
#include "ui/messenger/session_expired_dialog.h"
#include "ui/messenger/vmx_messenger.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include <algorithm>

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
    registerSessionHook();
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
    // The route mode the user picks reaches the request core from here.
    SettingsProvider::Options options;
    options.routeModeTarget = &ApiClient::routeModeTarget();
    auto settings = std::make_unique<SettingsProvider>(std::move(options));
    connect(settings.get(), &SettingsProvider::changed, this, &RootAppState::buildApp);
    connect(settings.get(), &SettingsProvider::settingNotSaved, this, &RootAppState::tellSettingNotSaved);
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
    // A network that comes back brings back the backend missed at the start.
    connect(&ConnectivityService::instance(), &ConnectivityService::connectivityChanged, api.get(),
        [provider = api.get()](const QStringList& kinds) { provider->onNetworkChanged(kinds); });
    // A backend down at the start is looked for again by itself while the
    // window is on screen, so that the dashboard fills without a press.
    api->keepReachingBackend(Clock::system(), [] {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        return std::any_of(windows.begin(), windows.end(),
            [](const QWindow* window) { return window->isVisible() && window->windowState() != Qt::WindowMinimized; });
    });
    return api;
}

void RootAppState::registerSessionHook()
{
    // The slot keeps the last root's handler for the rest of the run; one
    // whose root has gone does nothing.
    ApiService::setSessionHook([state = QPointer<RootAppState>(this)] {
        if (state)
            state->onSessionExpired();
    });
}

void RootAppState::onSessionExpired()
{
    if (sessionDialogShown)
        return;
    sessionDialogShown = true;
    MessengerHost* host = VmxMessenger::rootHost();
    callAfterNextFrame(host ? host->window() : nullptr, this, [this] { presentSessionDialog(); });
}

void RootAppState::presentSessionDialog()
{
    MessengerHost* host = VmxMessenger::rootHost();
    if (!host) {
        // Nothing to show it on yet; the next report tries again.
        sessionDialogShown = false;
        return;
    }
    const std::optional<QString>& config = settingsProvider().encodedConfig();
    const bool hasSavedConfig = config && !config->isEmpty();
    const QPointer<RootAppState> state(this);
    std::function<void()> onSignOut;
    if (hasSavedConfig) {
        onSignOut = [state] {
            if (state)
                state->signOutLocally(false);
        };
    }
    auto onSignIn = [state] {
        if (state)
            state->signOutLocally(true);
    };
    auto onDismiss = [state] {
        if (state)
            state->sessionDialogShown = false;
    };
    // The dialog's answer changes nothing here: its actions did the work.
    showSessionDialog(host, hasSavedConfig, std::move(onSignOut), std::move(onSignIn), std::move(onDismiss));
}

QCoro::Task<> RootAppState::signOutLocally(bool thenSignIn)
{
    const QPointer<RootAppState> state(this);
    // The name the account signs in with, read while the session still
    // holds it: the sign-in page opens with it typed in.
    const QString account = thenSignIn ? signInNameOf(&apiProvider()) : QString();
    auto logout = apiProvider().logout(true);
    const ApiProvider::Json answer = co_await std::move(logout);
    if (!state)
        co_return;
    sessionDialogShown = false;
    // A sign-in made while the sign-out waited keeps its session and its
    // page.
    const bool superseded = answer.value("superseded", false) || apiProvider().isLoggedIn();
    if (thenSignIn && !superseded)
        Q_EMIT navigateRequested(signInLocationFor(account));
}

void RootAppState::tellSettingNotSaved()
{
    if (settingNotSavedTold_)
        return;
    settingNotSavedTold_ = true;
    // In the language just chosen, when that is the setting that failed.
    MessengerHost* host = VmxMessenger::rootHost();
    const AppLocalizations* found = host ? AppLocalizations::forContext(host) : nullptr;
    static const std::unique_ptr<AppLocalizations> english = AppLocalizations::forLocale(localeFromCode("en"));
    const AppLocalizations& texts = found ? *found : *english;
    VmxMessenger::showWarning(nullptr, texts.settingsNotSavedDiskFull());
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
