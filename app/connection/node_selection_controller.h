#pragma once

#include "api/api_provider.h"
#include "connection/vmx_provider.h"
#include "core/settings_provider.h"

#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace quorval {

// Picks the node the tunnel starts with; process-wide, bound once to the
// providers it follows.
class NodeSelectionController {
public:
    using StatusQuery = std::function<QCoro::Task<QString>()>;

    static NodeSelectionController& instance();
    static void resetInstanceForTesting();

    NodeSelectionController();
    ~NodeSelectionController();

    void bind(ApiProvider& api, SettingsProvider& settings, StatusQuery statusQuery, VmxProvider& vmx);

    bool isBound() const { return api_ && settings_ && vmx_; }
    ApiProvider* apiProvider() const { return api_; }
    SettingsProvider* settingsProvider() const { return settings_; }
    VmxProvider* vmxProvider() const { return vmx_; }
    const StatusQuery& statusQuery() const { return statusQuery_; }

private:
    QPointer<ApiProvider> api_;
    QPointer<SettingsProvider> settings_;
    QPointer<VmxProvider> vmx_;
    StatusQuery statusQuery_;
};

} // namespace quorval
