/*
 * Keeps the last known list of interface kinds and calls the callback when a fresh reading differs
 * from it. Starting takes the base reading and picks the trigger, system notifications or else the
 * poll timer; both lead to the same refresh, which does nothing while watching is off.
 */
#include "plugins/connectivity/connectivity_monitor.h"
#include "plugins/plugin_logging.h"

#include <QNetworkInformation>

namespace engine::plugins {

ConnectivityMonitor::ConnectivityMonitor(Options options, ChangeCallback onChange)
    : options_(std::move(options))
    , onChange_(std::move(onChange))
{
    pollTimer_.setInterval(options_.pollInterval);
    QObject::connect(&pollTimer_, &QTimer::timeout, this, [this] { refresh(); });
}

std::vector<std::string> ConnectivityMonitor::currentKinds() const
{
    return connectivityKinds(options_.source());
}

std::vector<std::string> ConnectivityMonitor::start()
{
    // Read afresh on a repeated start too, so a change since the last report shows up in the
    // returned list and not through the callback.
    last_ = currentKinds();
    if (!watching_) {
        watching_ = true;
        if (!followSystemNotifications()) {
            qCInfo(lcPluginConnectivity) << "no network notifications; reading the interfaces every"
                                         << options_.pollInterval.count() << "ms";
            pollTimer_.start();
        }
    }
    return last_;
}

void ConnectivityMonitor::stop()
{
    // Notification connections stay in place after a stop; this flag is what makes refresh ignore
    // them.
    watching_ = false;
    pollTimer_.stop();
}

bool ConnectivityMonitor::followSystemNotifications()
{
    if (!options_.useNetworkInformation)
        return false;
    // Connecting again on a restart would run refresh twice for each notification.
    if (notificationsConnected_)
        return true;
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        return false;
    auto* information = QNetworkInformation::instance();
    if (!information)
        return false;
    // The notifications only say that something changed; the list itself
    // always comes from the interfaces, which also tell tunnels apart.
    QObject::connect(information, &QNetworkInformation::reachabilityChanged, this, [this] { refresh(); });
    QObject::connect(information, &QNetworkInformation::transportMediumChanged, this, [this] { refresh(); });
    notificationsConnected_ = true;
    qCInfo(lcPluginConnectivity) << "following network notifications of" << information->backendName();
    return true;
}

void ConnectivityMonitor::refresh()
{
    if (!watching_)
        return;
    auto kinds = currentKinds();
    // Order counts: "wifi, vpn" turning into "vpn, wifi" is reported as a change.
    if (kinds == last_)
        return;
    last_ = kinds;
    if (onChange_)
        onChange_(last_);
}

} // namespace engine::plugins
