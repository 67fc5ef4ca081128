/*
 * Puts the app's three providers and its surroundings behind the dashboard's interfaces. One
 * private adapter per provider forwards calls, passes on the provider's change signal and holds
 * the provider through a QPointer, so a provider destroyed later turns into fallback values and
 * tasks that end without work. A further class, without state of its own, reaches the messenger,
 * dialogs, clipboard and windows. `over` bundles them and leaves a service null when its provider
 * was missing from the start. Page changes go through one process-wide pair of functions, which do
 * nothing until they are installed.
 */
#include "connection/dashboard/dashboard_services.h"

#include "api/api_client.h"
#include "api/api_provider.h"
#include "connection/config/config_pipeline.h"
#include "connection/connection_logging.h"
#include "connection/vmx_provider.h"
#include "core/provider_tree.h"
#include "core/services/connectivity_service.h"
#include "core/settings_provider.h"
#include "l10n/app_localizations.h"
#include "ui/messenger/app_dialog.h"
#include "ui/messenger/vmx_messenger.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QWindow>

#include <stdexcept>

namespace quorval {

namespace {

class ProviderTunnel final : public DashboardTunnel {
public:
    // Expects a non-null provider; `over` makes the adapter only after checking that.
    explicit ProviderTunnel(VmxProvider* vmx)
        : vmx_(vmx)
    {
        // Signal to signal, so the dashboard listens to the adapter and never to the provider
        // itself. Qt drops the connection when either end is destroyed; the provider's own end is
        // therefore not announced through it.
        connect(vmx, &VmxProvider::changed, this, &DashboardNotifier::changed);
    }

    QString status() const override { return vmx_ ? vmx_->status() : QStringLiteral("STOPPED"); }
    bool isLoading() const override { return vmx_ && vmx_->isLoading(); }
    bool canToggle() const override { return vmx_ && vmx_->canToggle(); }
    ServiceLogLines* logLines() const override { return vmx_ ? vmx_->logLines() : nullptr; }
    QString exportLogs() const override { return vmx_ ? vmx_->exportLogs() : QString(); }
    QString stateText(QObject* view) const override { return vmx_ ? vmx_->stateText(view) : QString(); }
    QString actionText(QObject* view) const override { return vmx_ ? vmx_->actionText(view) : QString(); }
    QCoro::Task<> clearLogs() override
    {
        if (vmx_) {
            // The task stays in this coroutine's frame for the whole wait. `vmx_` is not read
            // after resuming, so a provider destroyed meanwhile is not touched here.
            auto clearing = vmx_->clearLogs();
            co_await std::move(clearing);
        }
    }
    // `config` comes by value so that the coroutine owns it, then moves on to the provider. With
    // the provider gone the task ends normally, so its end alone does not show that anything was
    // toggled.
    QCoro::Task<> toggleVmx(QQuickItem* context, std::optional<QString> config) override
    {
        if (vmx_) {
            auto toggling = vmx_->toggleVmx(context, std::move(config));
            co_await std::move(toggling);
        }
    }
    QCoro::Task<bool> switchRouteMode(bool global) override
    {
        if (!vmx_)
            co_return false;
        auto switching = vmx_->switchRouteMode(global);
        co_return co_await std::move(switching);
    }
    VmxProvider* provider() const override { return vmx_; }

private:
    QPointer<VmxProvider> vmx_;
};

class ProviderApi final : public DashboardApi {
public:
    explicit ProviderApi(ApiProvider* api)
        : api_(api)
    {
        connect(api, &ApiProvider::changed, this, &DashboardNotifier::changed);
    }

    bool isLoggedIn() const override { return api_ && api_->isLoggedIn(); }
    bool isGuest() const override { return api_ && api_->isGuest(); }
    bool isMembership() const override { return api_ && api_->isMembership(); }
    // The fallback is the restrictive one: without a provider the membership counts as expired, in
    // line with `isMembership` giving false.
    bool isMembershipExpired() const override { return !api_ || api_->isMembershipExpired(); }
    bool isCachedMembershipExpired() const override { return !api_ || api_->isCachedMembershipExpired(); }
    std::optional<QString> membershipExpiresAt() const override
    {
        return api_ ? api_->membershipExpiresAt() : std::nullopt;
    }
    QCoro::Task<> reachBackend() override
    {
        if (!api_)
            co_return;
        auto reaching = api_->reachBackend(ApiProvider::BackendUse::session);
        co_await std::move(reaching);
    }
    // Asks the shared ApiClient and not `api_`, so the answer does not depend on the provider
    // still being there. No recorded failure, or one with another reason, gives false.
    bool clockBlocksBackend() const override
    {
        const auto failure = ApiClient::instance().lastFailure();
        return failure && failure->reason == DiscoveryFailureReason::clockWrong;
    }
    // Ends without an exception when the provider is already gone, so a normal end does not prove
    // that the membership was refreshed.
    QCoro::Task<> refreshMembership() override
    {
        if (!api_)
            co_return;
        auto refreshing = api_->refreshMembership();
        co_await std::move(refreshing);
        // The provider keeps the membership it held when the backend gave no
        // answer; here that is a refresh that failed, not one that confirmed
        // the expiry held.
        if (membershipRefreshFailedInTransport())
            throw std::runtime_error("no answer from the backend");
    }
    bool membershipRefreshFailedInTransport() const override
    {
        return api_ && api_->membershipRefreshFailedInTransport();
    }
    bool configFetchFailedInTransport() const override { return api_ && api_->configFetchFailedInTransport(); }
    QCoro::Task<std::optional<QString>> getConfig() override
    {
        if (!api_)
            co_return std::nullopt;
        auto getting = api_->getConfig();
        co_return co_await std::move(getting);
    }
    QCoro::Task<std::optional<QString>> fetchUnsavedConfig() override
    {
        if (!api_)
            co_return std::nullopt;
        ConfigFetchOptions options;
        // The one option set here; the rest keep their defaults. The interface's promise that this
        // configuration is not stored rests on it.
        options.persist = false;
        auto fetching = api_->fetchConfig(options);
        co_return co_await std::move(fetching);
    }
    QCoro::Task<std::optional<QString>> fetchConfigNow() override
    {
        if (!api_)
            co_return std::nullopt;
        auto fetching = api_->fetchConfigNow();
        co_return co_await std::move(fetching);
    }
    QCoro::Task<> saveEncodedConfig(QString config) override
    {
        if (api_) {
            auto saving = api_->saveEncodedConfig(std::move(config));
            co_await std::move(saving);
        }
    }
    QCoro::Task<> loadServers() override
    {
        if (api_) {
            auto loading = api_->loadServers();
            co_await std::move(loading);
        }
    }
    // Read by property name, which the compiler does not check: if the provider's "servers"
    // property were renamed, this would give an empty list instead of a build error.
    QVariantList servers() const override { return api_ ? api_->property("servers").toList() : QVariantList(); }
    bool isAutoNode() const override { return !api_ || api_->isAutoNode(); }
    QString selectedNodeName() const override { return api_ ? api_->selectedNodeName() : QString(); }
    qint64 serverCountOffset() const override { return api_ ? api_->serverCountOffset() : 50; }
    bool isZoneBlocked(const QString& zone) const override { return api_ && api_->isZoneBlocked(zone); }
    void selectNode(const QString& name) override
    {
        if (api_)
            api_->selectNode(name);
    }
    void setSelectedNodeName(const QString& name) override
    {
        if (api_)
            api_->setSelectedNodeName(name);
    }
    bool showUsageWarning() const override { return api_ && api_->showUsageWarning(); }
    bool isOverQuota() const override { return api_ && api_->isOverQuota(); }
    qint64 monthUsageGb() const override { return api_ ? api_->monthUsageGb() : 0; }
    qint64 capGb() const override { return api_ ? api_->capGb() : 0; }

private:
    QPointer<ApiProvider> api_;
};

class ProviderSettings final : public DashboardSettings {
public:
    explicit ProviderSettings(SettingsProvider* settings)
        : settings_(settings)
    {
        connect(settings, &SettingsProvider::changed, this, &DashboardNotifier::changed);
    }

    std::optional<QString> selectedZone() const override
    {
        return settings_ ? settings_->selectedZone() : std::nullopt;
    }
    QCoro::Task<> setSelectedZone(std::optional<QString> zone) override
    {
        // With the provider gone the value is dropped and the task still ends normally; the other
        // setters here behave alike.
        if (settings_) {
            auto storing = settings_->setSelectedZone(std::move(zone));
            co_await std::move(storing);
        }
    }
    bool routeModeGlobal() const override { return settings_ && settings_->routeModeGlobal(); }
    QCoro::Task<> setRouteModeGlobal(bool global) override
    {
        if (settings_) {
            auto storing = settings_->setRouteModeGlobal(global);
            co_await std::move(storing);
        }
    }
    std::optional<QString> membershipExpiredAt() const override
    {
        return settings_ ? settings_->membershipExpiredAt() : std::nullopt;
    }
    bool showServiceLogs() const override { return settings_ && settings_->showServiceLogs(); }

private:
    QPointer<SettingsProvider> settings_;
};

// Watches the route without owning it: destroying this object leaves the dialog open, so a holder
// that wants it gone must call `close` first.
class RouteNotice final : public DashboardNotice {
public:
    explicit RouteNotice(ModalRoute* route)
        : route_(route)
    {
    }
    QCoro::Task<> closed() override
    {
        auto closing = routeResult(route_);
        co_await std::move(closing);
    }
    void close() override
    {
        // The route may have been closed by the user or destroyed already; both cases end here,
        // which also lets `close` be called repeatedly.
        if (route_ && route_->isOpen())
            route_->close();
    }

private:
    QPointer<ModalRoute> route_;
};

class AppEnvironment final : public DashboardEnvironment {
public:
    QCoro::Task<std::optional<QStringList>> connectivity() override
    {
        auto asking = ConnectivityService::instance().checkConnectivity();
        co_return co_await std::move(asking);
    }
    void showMessage(QQuickItem* context, DashboardMessageKind kind, const QString& message,
        std::optional<std::chrono::milliseconds> duration) override
    {
        switch (kind) {
        case DashboardMessageKind::error:
            // `duration` is not passed on for errors: a call with 2 s shows the same message as a
            // call without one. The other two kinds use it and fall back to their own default.
            VmxMessenger::showError(context, message);
            break;
        case DashboardMessageKind::warning:
            VmxMessenger::showWarning(context, message, duration.value_or(kSnackBarDuration));
            break;
        case DashboardMessageKind::info:
            VmxMessenger::showInfo(context, message, duration.value_or(kInfoSnackBarDuration));
            break;
        }
    }
    void go(const QString& location) override
    {
        // An empty function tests as false, so a call before installation is ignored. The
        // reference points into the static store and not into a temporary.
        if (const auto& navigate = DashboardNavigation::installed().go)
            navigate(location);
    }
    void push(const QString& location) override
    {
        if (const auto& navigate = DashboardNavigation::installed().push)
            navigate(location);
    }
    void copyToClipboard(const QString& text) override
    {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    }
    bool isAppResumed() const override
    {
        // The foreground on a desktop: some window of the app is on screen.
        const auto windows = QGuiApplication::topLevelWindows();
        for (const QWindow* window : windows) {
            // Both tests are needed, since a minimized window can still report itself visible.
            // Focus does not count: one window behind another app's gives true, while a hidden
            // window plus a minimized one gives false, as does having no windows.
            if (window->isVisible() && window->visibility() != QWindow::Minimized)
                return true;
        }
        return false;
    }
    QCoro::Task<QString> buildConfig(QString text, bool global, std::optional<QString> zone) override
    {
        // The namespace must be spelled out: a bare `buildConfig` would find this member first and
        // call itself without end. The same holds for `disableCacheFile` below.
        auto building = quorval::buildConfig(std::move(text), global, std::move(zone));
        co_return co_await std::move(building);
    }
    QString disableCacheFile(const QString& text) override { return quorval::disableCacheFile(text); }
    std::unique_ptr<DashboardNotice> showStatusNotice(QQuickItem* context) override
    {
        QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
        // These checks come before the components are created, so returning here leaves nothing to
        // clean up.
        if (!engine || !VmxMessenger::hostFor(context))
            return nullptr;
        const AppLocalizations* texts = AppLocalizations::forContext(context);
        if (!texts)
            return nullptr;
        auto* content = new QQmlComponent(
            engine, QUrl(QStringLiteral("qrc:/Quorval/Connection/dashboard/StatusNoticeBody.qml")), context);
        // Its close is an x beside the title.
        auto* action = new QQmlComponent(
            engine, QUrl(QStringLiteral("qrc:/Quorval/Connection/dashboard/NoticeCloseAction.qml")), context);
        AppDialogOptions options;
        options.title = texts->connectingTakingLonger();
        options.icon = MessengerIcons::infoIcon;
        options.content = content;
        options.headerAction = action;
        ModalRoute* route = openAppDialog(context, options);
        // Without a route there is no destruction to tie the components to, so they are released
        // here; otherwise they would stay with their parent, `context`, until it goes.
        if (!route) {
            content->deleteLater();
            action->deleteLater();
            return nullptr;
        }
        // The components last as long as the route that uses them. Without these connections, each
        // notice would leave two more components on `context`. If `context` goes first it deletes
        // them as its children, and Qt drops the connections.
        QObject::connect(route, &QObject::destroyed, content, &QObject::deleteLater);
        QObject::connect(route, &QObject::destroyed, action, &QObject::deleteLater);
        return std::make_unique<RouteNotice>(route);
    }
    void log(const QString& line) override { qCDebug(lcDashboard).noquote() << line; }
};

// The single store behind `install`, `installed` and each `go` and `push` here. Being a local
// static, it is created on first use, with both functions empty.
DashboardNavigation& navigation()
{
    static DashboardNavigation installed;
    return installed;
}

} // namespace

// A null argument leaves its service null, while the environment is always set: `over(vmx,
// nullptr, settings)` gives a tunnel and settings but no `api`. Callers must therefore test the
// three services before use. Each call makes new adapters with their own connections.
DashboardServices DashboardServices::over(VmxProvider* vmx, ApiProvider* api, SettingsProvider* settings)
{
    DashboardServices services;
    if (vmx)
        services.tunnel = std::make_shared<ProviderTunnel>(vmx);
    if (api)
        services.api = std::make_shared<ProviderApi>(api);
    if (settings)
        services.settings = std::make_shared<ProviderSettings>(settings);
    services.environment = std::make_shared<AppEnvironment>();
    return services;
}

// The lookup happens once per call; a provider that appears later is not added to a bundle already
// returned.
DashboardServices DashboardServices::fromProviderTree()
{
    return over(findVmxProvider(), findApiProvider(), findSettingsProvider());
}

// Replaces both functions together, so installing one with only `go` set clears an earlier `push`.
// Callers read the store at each navigation, so the change applies from the next one.
void DashboardNavigation::install(DashboardNavigation installed)
{
    navigation() = std::move(installed);
}

const DashboardNavigation& DashboardNavigation::installed()
{
    return navigation();
}

void DashboardNavigatorQml::go(const QString& location)
{
    if (const auto& navigate = DashboardNavigation::installed().go)
        navigate(location);
}

void DashboardNavigatorQml::push(const QString& location)
{
    if (const auto& navigate = DashboardNavigation::installed().push)
        navigate(location);
}

} // namespace quorval
