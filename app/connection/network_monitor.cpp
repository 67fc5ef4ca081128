#include "connection/network_monitor.h"

#include "connection/vmx_provider.h"

#include <memory>

namespace quorval {

namespace {
std::unique_ptr<NetworkMonitor>& instanceSlot()
{
    static std::unique_ptr<NetworkMonitor> slot;
    return slot;
}
} // namespace

NetworkMonitor& NetworkMonitor::instance()
{
    auto& slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<NetworkMonitor>();
    return *slot;
}

void NetworkMonitor::resetInstanceForTesting()
{
    instanceSlot().reset();
}

NetworkMonitor::NetworkMonitor() = default;

NetworkMonitor::~NetworkMonitor()
{
    detach();
}

void NetworkMonitor::attach(VmxProvider& vmx, StatusReader readStatus)
{
    detach();
    vmx_ = &vmx;
    readStatus_ = std::move(readStatus);
    lastStatus_ = readStatus_ ? readStatus_() : QString();
    changes_ = QObject::connect(&vmx, &VmxProvider::changed, &vmx, [this] {
        if (readStatus_)
            lastStatus_ = readStatus_();
    });
}

void NetworkMonitor::detach()
{
    QObject::disconnect(changes_);
    vmx_.clear();
    readStatus_ = nullptr;
}

} // namespace quorval
