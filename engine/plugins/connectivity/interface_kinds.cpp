/*
 * Reads the machine's interfaces into plain values and reduces them to a list of distinct kinds.
 * An interface first has to pass the checks for loopback, running state and a usable address, and
 * then gets its kind from its type and name. The tunnel check comes before the switch on the type,
 * so a tunnel's name wins over the type the system reports.
 */
#include "plugins/connectivity/interface_kinds.h"

#include "plugins/platform_plugins.h"

#include <algorithm>
#include <initializer_list>

namespace engine::plugins {

namespace {

bool hasUsableAddress(const QList<QHostAddress>& addresses)
{
    // One good address is enough: a link-local address beside a private one passes, a link-local
    // one alone does not. An empty list gives false.
    return std::any_of(addresses.cbegin(), addresses.cend(), [](const QHostAddress& address) {
        return !address.isNull() && !address.isLoopback() && !address.isLinkLocal();
    });
}

bool nameStartsWithAny(const QString& name, std::initializer_list<const char*> prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(),
        [&name](const char* prefix) { return name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive); });
}

} // namespace

std::optional<std::string> interfaceKind(const NetworkInterfaceInfo& info)
{
    using Flag = QNetworkInterface::InterfaceFlag;
    if (info.type == QNetworkInterface::Loopback || info.flags.testFlag(Flag::IsLoopBack))
        return std::nullopt;
    // Both flags are needed: an interface can be enabled, and so up, while it has no cable or link
    // and is not running.
    if (!info.flags.testFlag(Flag::IsUp) || !info.flags.testFlag(Flag::IsRunning))
        return std::nullopt;
    if (!hasUsableAddress(info.addresses))
        return std::nullopt;

    // Tunnels are named, not typed: Linux reports tun and wg devices as
    // "unknown", and macOS has utun.
    if (info.type == QNetworkInterface::Ppp || nameStartsWithAny(info.name, {"tun", "wg", "ppp", "utun"}))
        return connectivity::kVpn;
    switch (info.type) {
    case QNetworkInterface::Wifi:
        return connectivity::kWifi;
    // Only here does the name decide between two kinds: eth0 and enp3s0 give ethernet, wlan0 and
    // wlp2s0 give wifi.
    case QNetworkInterface::Ethernet:
        // Linux types wireless devices as Ethernet; their names give them away.
        return nameStartsWithAny(info.name, {"wl"}) ? connectivity::kWifi : connectivity::kEthernet;
    case QNetworkInterface::Phonet:
    case QNetworkInterface::Ieee80216:
        return connectivity::kMobile;
    // Takes in the Virtual and Unknown types, such as a bridge whose name has no tunnel prefix.
    default:
        return connectivity::kOther;
    }
}

std::vector<std::string> connectivityKinds(const std::vector<NetworkInterfaceInfo>& interfaces)
{
    std::vector<std::string> kinds;
    for (const auto& info : interfaces) {
        auto kind = interfaceKind(info);
        // For wlan0, tun0 and wlp2s0, all connected, the result is wifi, vpn: the second wifi is
        // skipped.
        if (kind && std::find(kinds.begin(), kinds.end(), *kind) == kinds.end())
            kinds.push_back(std::move(*kind));
    }
    // Callers can rely on at least one entry.
    if (kinds.empty())
        kinds.emplace_back(connectivity::kNone);
    return kinds;
}

std::vector<NetworkInterfaceInfo> systemInterfaces()
{
    std::vector<NetworkInterfaceInfo> result;
    const auto all = QNetworkInterface::allInterfaces();
    result.reserve(std::size_t(all.size()));
    for (const QNetworkInterface& iface : all) {
        NetworkInterfaceInfo info {iface.name(), iface.type(), iface.flags(), {}};
        for (const QNetworkAddressEntry& entry : iface.addressEntries())
            info.addresses.append(entry.ip());
        result.push_back(std::move(info));
    }
    return result;
}

} // namespace engine::plugins
