/*
 * Puts the dashboard into one of a few named, fixed states; everything below the guard is compiled
 * only with QUORVAL_DEV_SEAMS. demoState turns the name into a DemoState, and installDashboardDemo
 * wraps it in default dependencies for the screens created afterwards. When such a screen asks for
 * its services, each replacement provider receives its own copy of the state, so the providers
 * agree without sharing anything that changes. The settings still pass the route mode through to
 * the real ones, and the environment is the real one.
 */
#include "connection/dashboard/dashboard_demo.h"

#ifdef QUORVAL_DEV_SEAMS

#include "connection/dashboard/dashboard_screen.h"
#include "connection/vmx_service_log.h"
#include "core/app_locale.h"
#include "l10n/app_localizations.h"

#include <QVariantMap>

namespace quorval {

namespace {

struct DemoState {
    QString status = QStringLiteral("STOPPED");
    bool busy = false;
    bool usage = false;
    bool guest = false;
    bool logs = false;
    bool openLogs = false;
    bool picker = false;
    bool routeMode = false;
};

// Falls back to English when there is no view or the view has no texts of its own; the fallback is
// built on first use and kept, so the returned reference stays valid.
const AppLocalizations& textsFor(const QObject* view)
{
    if (const AppLocalizations* messages = view ? AppLocalizations::forContext(view) : nullptr)
        return *messages;
    static const std::unique_ptr<AppLocalizations> english
        = AppLocalizations::forLocale(AppLocale(QStringLiteral("en")));
    return *english;
}

class DemoTunnel final : public DashboardTunnel {
public:
    explicit DemoTunnel(DemoState state)
        : state_(std::move(state))
    {
        // Five lines covering the error, warning and debug kinds of logLineKind, plus two "[I]"
        // lines that come out as plain.
        if (state_.logs) {
            lines_.append({QStringLiteral("[I] core started"), QStringLiteral("[D] dns: resolving through the tunnel"),
                QStringLiteral("[W] outbound de-fra1: slow handshake"), QStringLiteral("[E] outbound us-nyc2: refused"),
                QStringLiteral("[I] connected")});
        }
    }
    QString status() const override { return state_.status; }
    bool isLoading() const override { return state_.busy; }
    bool canToggle() const override { return !state_.busy; }
    ServiceLogLines* logLines() const override { return &lines_; }
    QString exportLogs() const override { return lines_.lines().join(QLatin1Char('\n')); }
    QString stateText(QObject* view) const override
    {
        const AppLocalizations& texts = textsFor(view);
        if (state_.status == QLatin1String("STARTED"))
            return texts.connected();
        if (state_.status == QLatin1String("STARTING"))
            return texts.connecting();
        return texts.disconnected();
    }
    // While busy, the status tells the direction: STARTED means going down, anything else coming
    // up. The "connecting" state is STARTING and busy, so it reads as connecting.
    QString actionText(QObject* view) const override
    {
        const AppLocalizations& texts = textsFor(view);
        if (state_.busy)
            return state_.status == QLatin1String("STARTED") ? texts.disconnecting() : texts.connecting();
        return state_.status == QLatin1String("STARTED") ? texts.disconnectButton() : texts.connectButton();
    }
    QCoro::Task<> clearLogs() override { co_return; }
    // Completes at once and leaves state_ alone, so pressing the button does not move the
    // dashboard out of the chosen state.
    QCoro::Task<> toggleVmx(QQuickItem*, std::optional<QString>) override { co_return; }
    QCoro::Task<bool> switchRouteMode(bool) override { co_return true; }

private:
    DemoState state_;
    // Mutable because logLines() is const yet hands out a pointer through which the lines can be
    // changed.
    mutable ServiceLogLines lines_ {VmxServiceLog::kMaxLines};
};

// The real provider with the state's values over it.
class DemoApi final : public DashboardApi {
public:
    DemoApi(std::shared_ptr<DashboardApi> real, DemoState state)
        : real_(std::move(real))
        , state_(std::move(state))
    {
    }
    bool isLoggedIn() const override { return true; }
    bool isGuest() const override { return state_.guest; }
    bool isMembership() const override { return true; }
    bool isMembershipExpired() const override { return false; }
    bool isCachedMembershipExpired() const override { return false; }
    // With DemoSettings::membershipExpiredAt() empty as well, the expiry guard finds no expiry to
    // judge and so never closes the demo tunnel.
    std::optional<QString> membershipExpiresAt() const override { return std::nullopt; }
    QCoro::Task<> refreshMembership() override { co_return; }
    bool membershipRefreshFailedInTransport() const override { return false; }
    QCoro::Task<std::optional<QString>> getConfig() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> fetchUnsavedConfig() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> fetchConfigNow() override { co_return std::nullopt; }
    QCoro::Task<> saveEncodedConfig(QString) override { co_return; }
    QCoro::Task<> loadServers() override { co_return; }
    QVariantList servers() const override
    {
        QVariantList list;
        // Germany appears twice, so the list also holds two servers of one country.
        for (const char* country : {"Germany", "Japan", "United States", "Singapore", "UK", "Germany"})
            list.append(QVariantMap {{QStringLiteral("country"), QString::fromLatin1(country)}});
        return list;
    }
    // Goes together with selectedNodeName(): the picker state has Japan chosen by hand, the others
    // are on Auto.
    bool isAutoNode() const override { return !state_.picker; }
    QString selectedNodeName() const override
    {
        return state_.picker ? QStringLiteral("Japan") : QStringLiteral("Auto");
    }
    qint64 serverCountOffset() const override { return 50; }
    bool isZoneBlocked(const QString& zone) const override
    {
        // Singapore is in the list above, so the usage states show one blocked zone among open
        // ones.
        return state_.usage && zone == QLatin1String("Singapore");
    }
    void selectNode(const QString&) override { }
    void setSelectedNodeName(const QString&) override { }
    bool showUsageWarning() const override { return state_.usage; }
    bool isOverQuota() const override { return state_.usage; }
    // Together with capGb() this gives 102 of 100 GB, in line with isOverQuota(); outside the
    // usage states both are 0.
    qint64 monthUsageGb() const override { return state_.usage ? 102 : 0; }
    qint64 capGb() const override { return state_.usage ? 100 : 0; }

private:
    std::shared_ptr<DashboardApi> real_;
    DemoState state_;
};

class DemoSettings final : public DashboardSettings {
public:
    DemoSettings(std::shared_ptr<DashboardSettings> real, DemoState state)
        : real_(std::move(real))
        , state_(std::move(state))
    {
        // The route mode is read from the real settings, so their change signal has to be passed
        // on or the screen would not redraw after a switch.
        if (real_)
            connect(real_.get(), &DashboardNotifier::changed, this, &DashboardNotifier::changed);
    }
    std::optional<QString> selectedZone() const override { return std::nullopt; }
    QCoro::Task<> setSelectedZone(std::optional<QString>) override { co_return; }
    bool routeModeGlobal() const override { return real_ && real_->routeModeGlobal(); }
    // Writes through to the real settings, so a switch made in the demo changes the stored mode;
    // without real settings it does nothing.
    QCoro::Task<> setRouteModeGlobal(bool global) override
    {
        if (real_) {
            auto storing = real_->setRouteModeGlobal(global);
            co_await std::move(storing);
        }
    }
    std::optional<QString> membershipExpiredAt() const override { return std::nullopt; }
    bool showServiceLogs() const override { return state_.logs; }

private:
    std::shared_ptr<DashboardSettings> real_;
    DemoState state_;
};

// Empty for an unknown name, which installDashboardDemo reports as false. The two states that are
// not connected return early.
std::optional<DemoState> demoState(const QString& name)
{
    DemoState state;
    if (name == QLatin1String("disconnected"))
        return state;
    if (name == QLatin1String("connecting")) {
        state.status = QStringLiteral("STARTING");
        state.busy = true;
        return state;
    }
    // From here on each named state is a connected one with its own flag added.
    state.status = QStringLiteral("STARTED");
    if (name == QLatin1String("connected"))
        return state;
    if (name == QLatin1String("usage")) {
        state.usage = true;
        return state;
    }
    if (name == QLatin1String("guest")) {
        state.guest = true;
        return state;
    }
    if (name == QLatin1String("logs")) {
        state.logs = true;
        return state;
    }
    if (name == QLatin1String("route-mode")) {
        state.routeMode = true;
        return state;
    }
    if (name == QLatin1String("picker")) {
        state.picker = true;
        // The picker also takes the usage values, so that its list contains the blocked zone.
        state.usage = true;
        return state;
    }
    return std::nullopt;
}

} // namespace

// Has to run before the screen is created: the screen copies the default dependencies in its
// constructor, and later changes do not reach it.
bool installDashboardDemo(const QString& name)
{
    const std::optional<DemoState> state = demoState(name);
    if (!state)
        return false;
    DashboardScreen::Dependencies dependencies;
    if (state->logs)
        dependencies.expandedSection = QStringLiteral("logs");
    if (state->picker)
        dependencies.openDialog = QStringLiteral("picker");
    if (state->routeMode)
        dependencies.openDialog = QStringLiteral("route-mode");
    // Runs when the screen asks for its services after the first frame, not here, so the provider
    // tree is looked up only then. The state is captured by value because the local one is gone by
    // that time.
    dependencies.services = [state = *state] {
        DashboardServices real = DashboardServices::fromProviderTree();
        DashboardServices demo;
        demo.tunnel = std::make_shared<DemoTunnel>(state);
        demo.api = std::make_shared<DemoApi>(real.api, state);
        demo.settings = std::make_shared<DemoSettings>(real.settings, state);
        demo.environment = real.environment;
        return demo;
    };
    DashboardScreen::setDefaultDependencies(dependencies);
    return true;
}

} // namespace quorval

#endif
