#pragma once

// What the dashboard asks of the providers and of the app around it, as
// small interfaces: the real ones sit over VmxProvider, ApiProvider and
// SettingsProvider; tests put in scripted ones.

#include "connection/service_log_lines.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QQuickItem;

namespace quorval {

class ApiProvider;
class SettingsProvider;
class VmxProvider;

// Every provider notifies through one signal; the dashboard follows it.
class DashboardNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void changed();
};

class DashboardTunnel : public DashboardNotifier {
    Q_OBJECT
public:
    using DashboardNotifier::DashboardNotifier;
    virtual QString status() const = 0;
    virtual bool isLoading() const = 0;
    virtual bool canToggle() const = 0;
    // The service log's lines, which the view follows row by row; null
    // when the provider is gone.
    virtual ServiceLogLines* logLines() const = 0;
    virtual QString exportLogs() const = 0;
    virtual QString stateText(QObject* view) const = 0;
    virtual QString actionText(QObject* view) const = 0;
    virtual QCoro::Task<> clearLogs() = 0;
    // Starts with `config`, or stops when the tunnel runs.
    virtual QCoro::Task<> toggleVmx(QQuickItem* context, std::optional<QString> config) = 0;
    virtual QCoro::Task<bool> switchRouteMode(bool global) = 0;
    // The real provider, for the views; null in tests.
    virtual VmxProvider* provider() const { return nullptr; }
};

class DashboardApi : public DashboardNotifier {
    Q_OBJECT
public:
    using DashboardNotifier::DashboardNotifier;
    virtual bool isLoggedIn() const = 0;
    virtual bool isGuest() const = 0;
    virtual bool isMembership() const = 0;
    virtual bool isMembershipExpired() const = 0;
    virtual bool isCachedMembershipExpired() const = 0;
    virtual std::optional<QString> membershipExpiresAt() const = 0;
    // Without a known endpoint, looks for the backend again (and makes the
    // guest account when nobody is signed in) before an action that needs it.
    virtual QCoro::Task<> reachBackend() { co_return; }
    // The backend was last out of reach because its certificate is outside
    // its dates by this computer's clock.
    virtual bool clockBlocksBackend() const { return false; }
    // Fails (throws) when the backend gave no answer; the membership held
    // then stays as it was.
    virtual QCoro::Task<> refreshMembership() = 0;
    // The last refresh, whoever ran it, got no backend answer.
    virtual bool membershipRefreshFailedInTransport() const = 0;
    virtual QCoro::Task<std::optional<QString>> getConfig() = 0;
    // The last configuration fetch got no answer from the backend.
    virtual bool configFetchFailedInTransport() const { return false; }
    // A fresh configuration that is not stored.
    virtual QCoro::Task<std::optional<QString>> fetchUnsavedConfig() = 0;
    virtual QCoro::Task<std::optional<QString>> fetchConfigNow() = 0;
    virtual QCoro::Task<> saveEncodedConfig(QString config) = 0;
    virtual QCoro::Task<> loadServers() = 0;
    // Server records as maps.
    virtual QVariantList servers() const = 0;
    virtual bool isAutoNode() const = 0;
    virtual QString selectedNodeName() const = 0;
    virtual qint64 serverCountOffset() const = 0;
    virtual bool isZoneBlocked(const QString& zone) const = 0;
    virtual void selectNode(const QString& name) = 0;
    virtual void setSelectedNodeName(const QString& name) = 0;
    virtual bool showUsageWarning() const = 0;
    virtual bool isOverQuota() const = 0;
    virtual qint64 monthUsageGb() const = 0;
    virtual qint64 capGb() const = 0;
};

class DashboardSettings : public DashboardNotifier {
    Q_OBJECT
public:
    using DashboardNotifier::DashboardNotifier;
    virtual std::optional<QString> selectedZone() const = 0;
    virtual QCoro::Task<> setSelectedZone(std::optional<QString> zone) = 0;
    virtual bool routeModeGlobal() const = 0;
    virtual QCoro::Task<> setRouteModeGlobal(bool global) = 0;
    virtual std::optional<QString> membershipExpiredAt() const = 0;
    virtual bool showServiceLogs() const = 0;
};

enum class DashboardMessageKind { error, warning, info };

// The dashboard's status notice while it is on screen.
class DashboardNotice {
public:
    virtual ~DashboardNotice() = default;
    // Completes when the notice has closed, for whatever reason.
    virtual QCoro::Task<> closed() = 0;
    // Closes it when it is still open; nothing otherwise.
    virtual void close() = 0;
};

// The app around the dashboard: connectivity, snack bars, navigation, the
// clipboard, the foreground state, the configuration build and dialogs.
class DashboardEnvironment {
public:
    virtual ~DashboardEnvironment() = default;
    // The interface kinds now; none when the query failed.
    virtual QCoro::Task<std::optional<QStringList>> connectivity() = 0;
    virtual void showMessage(QQuickItem* context, DashboardMessageKind kind, const QString& message,
        std::optional<std::chrono::milliseconds> duration = std::nullopt)
        = 0;
    // Replaces the current location.
    virtual void go(const QString& location) = 0;
    // Puts a page above the current one.
    virtual void push(const QString& location) = 0;
    virtual void copyToClipboard(const QString& text) = 0;
    virtual bool isAppResumed() const = 0;
    virtual QCoro::Task<QString> buildConfig(QString text, bool global, std::optional<QString> zone) = 0;
    virtual QString disableCacheFile(const QString& text) = 0;
    // Opens the connecting notice over the root navigator; null when there
    // is nowhere to show it.
    virtual std::unique_ptr<DashboardNotice> showStatusNotice(QQuickItem* context) = 0;
    virtual void log(const QString& line) = 0;
};

// The providers the dashboard found; any may be missing.
struct DashboardServices {
    std::shared_ptr<DashboardTunnel> tunnel;
    std::shared_ptr<DashboardApi> api;
    std::shared_ptr<DashboardSettings> settings;
    std::shared_ptr<DashboardEnvironment> environment;

    // Over the real providers (null ones are missing services) and the app.
    static DashboardServices over(VmxProvider* vmx, ApiProvider* api, SettingsProvider* settings);
    static DashboardServices fromProviderTree();
};

// How the app's router is reached from below the shell: the shell puts its
// "go" and "push" here at start.
struct DashboardNavigation {
    std::function<void(const QString&)> go;
    std::function<void(const QString&)> push;

    static void install(DashboardNavigation navigation);
    static const DashboardNavigation& installed();
};

// The same for the views: the guest card's "/register".
class DashboardNavigatorQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DashboardNavigator)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static void go(const QString& location);
    Q_INVOKABLE static void push(const QString& location);
};

} // namespace quorval
