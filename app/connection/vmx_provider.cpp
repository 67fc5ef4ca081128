#include "connection/vmx_provider.h"

#include "connection/vmx_channel.h"
#include "core/provider_tree.h"
#include "core/tunnel_status.h"

#include <QCoro/QCoroTimer>

#include <QPointer>

namespace quorval {

namespace {

bool isTransitional(const QString& status)
{
    return isTunnelStatus(status, TunnelStatus::Starting) || isTunnelStatus(status, TunnelStatus::Stopping);
}

QCoro::Task<> refresh(
    QPointer<VmxProvider> self, VmxChannel* channel, QString before, std::function<void(const QString&)> apply)
{
    auto ask = channel->getVmxStatus();
    const QString answer = co_await std::move(ask);
    if (self && !self->isLoading() && self->status() == before)
        apply(answer);
}

QCoro::Task<> toggle(QPointer<VmxProvider> self, VmxChannel* channel, std::optional<QString> config,
    std::function<void(bool loading, std::optional<QString> status)> update)
{
    const bool starting = isTunnelStatus(self->status(), TunnelStatus::Stopped)
        || isTunnelStatus(self->status(), TunnelStatus::Invalid);
    if (starting) {
        auto check = channel->checkVmxPermission();
        bool permitted = co_await std::move(check);
        if (!self)
            co_return;
        if (!permitted) {
            auto request = channel->requestVmxPermission();
            permitted = co_await std::move(request);
            if (!self)
                co_return;
            if (!permitted) {
                update(false, std::nullopt);
                co_return;
            }
            // The elevated host needs a moment before it takes calls.
            auto settle = QCoro::sleepFor(std::chrono::milliseconds(800));
            co_await std::move(settle);
            if (!self)
                co_return;
        }
        if (!config || config->isEmpty()) {
            update(false, std::nullopt);
            co_return;
        }
        auto start = channel->startVmx(*config);
        const bool started = co_await std::move(start);
        // A started tunnel is followed by status events, which end the load.
        if (self && !started)
            update(false, std::nullopt);
        co_return;
    }
    auto stop = channel->stopVmx();
    const bool stopped = co_await std::move(stop);
    if (self && !stopped)
        update(false, std::nullopt);
}

} // namespace

VmxProvider::VmxProvider(VmxChannel& channel, QObject* parent)
    : QObject(parent)
    , channel_(channel)
{
    connect(&channel_, &VmxChannel::statusChanged, this, &VmxProvider::onStatusEvent);
    refreshStatus();
}

VmxProvider::~VmxProvider()
{
    disposed_ = true;
    channel_.close();
}

bool VmxProvider::canToggle() const
{
    return !isLoading_ && !isTransitional(status_);
}

void VmxProvider::onStatusEvent(const QString& status)
{
    if (disposed_)
        return;
    status_ = status;
    isLoading_ = isTransitional(status);
    Q_EMIT changed();
}

QCoro::Task<> VmxProvider::refreshStatus()
{
    return refresh(QPointer<VmxProvider>(this), &channel_, status_, [this](const QString& answer) {
        status_ = answer;
        isLoading_ = isTransitional(answer);
        Q_EMIT changed();
    });
}

QCoro::Task<> VmxProvider::toggleVmx(std::optional<QString> config)
{
    if (disposed_ || isLoading_ || isTransitional(status_))
        return []() -> QCoro::Task<> { co_return; }();
    isLoading_ = true;
    Q_EMIT changed();
    return toggle(
        QPointer<VmxProvider>(this), &channel_, std::move(config), [this](bool loading, std::optional<QString> status) {
            isLoading_ = loading;
            if (status)
                status_ = *status;
            Q_EMIT changed();
        });
}

VmxProvider* findVmxProvider()
{
    VmxProviderSource* tree = ProviderTree::instance().source<VmxProviderSource>();
    return keptByTree(tree ? &tree->vmxProvider() : nullptr);
}

} // namespace quorval
