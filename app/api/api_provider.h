#pragma once

#include "core/settings_provider.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <vector>

namespace quorval {

class ApiProvider;
class ApiService;
class TunnelControl;

// What the API layer asks of the root view's provider tree (the shell's):
// its ApiProvider, made on first use.
class ApiProviderSource {
public:
    virtual ApiProvider& apiProvider() = 0;

protected:
    ~ApiProviderSource() = default;
};

// The screens' face of the API layer: the signed-in user and the data the
// screens show, with change notification.
class ApiProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root view")
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY changed)
    Q_PROPERTY(bool hasRestoredSession READ hasRestoredSession NOTIFY changed)
    Q_PROPERTY(QString lastError READ lastError NOTIFY changed)

public:
    using Json = nlohmann::ordered_json;

    explicit ApiProvider(ApiService& service, QObject* parent = nullptr);
    ~ApiProvider() override;

    // Follows the settings store: its device identity, cached membership
    // and selected zone.
    void attachSettings(SettingsProvider& settings);
    SettingsProvider* settings() const { return settings_; }

    // The tunnel, from the connection area; null once it is gone.
    void setVmxProvider(TunnelControl* vmx);
    TunnelControl* vmxProvider() const { return vmxObject_ ? vmxProvider_ : nullptr; }
    ApiService& service() const { return service_; }

    const std::optional<Json>& user() const;
    bool isLoggedIn() const;
    bool hasRestoredSession() const;
    bool isEndpointUnavailable() const;
    const QString& lastError() const { return lastError_; }
    // The settings store's device identity, read when asked: the store
    // loads it without telling anyone.
    std::optional<Json> deviceInfo() const;
    const std::optional<QString>& selectedZone() const { return selectedZone_; }
    const std::vector<Json>& products() const { return products_; }
    const std::vector<Json>& bonuses() const { return bonuses_; }

    QCoro::Task<> runStartupSequence();
    QCoro::Task<bool> checkAuth(bool useSharedStartupAnswer = false);
    // A guest account when nobody is signed in; true when one now exists or
    // another session made it unnecessary. Never through a running tunnel.
    QCoro::Task<bool> bootstrapGuestSilently();
    // Stops a running tunnel before a sign-in or registration request, so
    // that it leaves outside the tunnel; waits at most 10 x 200 ms.
    QCoro::Task<> stopTunnelBeforeAuth();
    static constexpr int kTunnelStopPolls = 10;
    static constexpr std::chrono::milliseconds kTunnelStopPoll {200};

    // What a new session loads: the user's data and the membership.
    QCoro::Task<> refreshUserData();
    QCoro::Task<> refreshMembership();
    QCoro::Task<> loadShop();
    // Answers the service's result map; on code 0 the provider's state and
    // the settings store's user data are cleared.
    QCoro::Task<Json> logout(bool localOnly = false);

Q_SIGNALS:
    void changed();

private:
    void onSettingsChanged();
    void resetState();

    ApiService& service_;
    QPointer<SettingsProvider> settings_;
    TunnelControl* vmxProvider_ = nullptr;
    // The same object, to see it go.
    QPointer<QObject> vmxObject_;
    QMetaObject::Connection settingsChanges_;
    QMetaObject::Connection sessionSaves_;
    std::optional<QString> selectedZone_;
    std::optional<Json> membership_;
    std::vector<Json> products_;
    std::vector<Json> bonuses_;
    QString lastError_;
};

// The ApiProvider of the root view's tree, or null without one; as
// findSettingsProvider (core/provider_tree.h).
ApiProvider* findApiProvider();

} // namespace quorval
