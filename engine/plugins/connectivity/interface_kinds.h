#pragma once

#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace engine::plugins {

// What the kind of an interface is read from; a plain value so that the
// mapping can be checked without the machine's own interfaces.
struct NetworkInterfaceInfo {
    QString name;
    QNetworkInterface::InterfaceType type = QNetworkInterface::Unknown;
    QNetworkInterface::InterfaceFlags flags;
    QList<QHostAddress> addresses;
};

// The kind of one interface ("wifi", "ethernet", "mobile", "vpn", "other"),
// or nothing when it does not connect the machine: a loopback, an interface
// that is down or not running, or one with only loopback or link-local
// addresses.
std::optional<std::string> interfaceKind(const NetworkInterfaceInfo& info);

// The kinds of all interfaces, each once, in the order first seen; "none"
// alone when none of them counts.
std::vector<std::string> connectivityKinds(const std::vector<NetworkInterfaceInfo>& interfaces);

// The machine's interfaces now.
std::vector<NetworkInterfaceInfo> systemInterfaces();

} // namespace engine::plugins
