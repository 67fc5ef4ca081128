#include "connection/node_selection_controller.h"

#include "api/api_provider.h"
#include "connection/vmx_provider.h"
#include "core/settings_provider.h"

#include <memory>

namespace quorval {

namespace {
std::unique_ptr<NodeSelectionController>& instanceSlot()
{
    static std::unique_ptr<NodeSelectionController> slot;
    return slot;
}
} // namespace

NodeSelectionController::NodeSelectionController() = default;
NodeSelectionController::~NodeSelectionController() = default;

NodeSelectionController& NodeSelectionController::instance()
{
    auto& slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<NodeSelectionController>();
    return *slot;
}

void NodeSelectionController::resetInstanceForTesting()
{
    instanceSlot().reset();
}

void NodeSelectionController::bind(
    ApiProvider& api, SettingsProvider& settings, StatusQuery statusQuery, VmxProvider& vmx)
{
    api_ = &api;
    settings_ = &settings;
    vmx_ = &vmx;
    statusQuery_ = std::move(statusQuery);
}

} // namespace quorval
