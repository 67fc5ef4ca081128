#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace quorval {

// This computer as the backend knows it: {"name", "serial", "system"}.
// Never fails: without a reading it answers "Unknown Device", "unknown",
// "unknown". The machine is read once per process and the answer kept.
QCoro::Task<nlohmann::ordered_json> getDeviceIdentity();

nlohmann::ordered_json unknownDeviceIdentity();

// Where a POSIX system describes itself; each list is tried in order and the
// first file that can be read is taken.
struct DeviceIdentitySources {
    QStringList osReleasePaths {QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release")};
    QStringList machineIdPaths {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")};
};

// The POSIX reading: the name from the OS release file, the system as the
// kernel's lower-case name and the release's version, and a serial derived
// from the machine id. The machine id is private to the machine, so only a
// one-way digest of it, keyed to this app, leaves it. None when either file
// cannot be read or the machine id is blank.
std::optional<nlohmann::ordered_json> readPosixDeviceIdentity(const DeviceIdentitySources& sources);

// The serial of a machine id: 32 hex digits of HMAC-SHA256 keyed by the
// machine id over this app's identifier, the same every run of this app and
// different for every other app on the machine.
QString appSpecificSerial(const QString& machineId);

// The Windows reading as the registry gives it: braces are removed from the
// machine id, and the product name says 11 from build 22000 on.
nlohmann::ordered_json windowsDeviceIdentity(
    const QString& productName, const QString& displayVersion, const QString& machineId, int buildNumber);

// The identity that the next getDeviceIdentity answers, read from these
// sources instead of the machine (none: the machine again); for tests.
void setDeviceIdentitySourcesForTesting(std::optional<DeviceIdentitySources> sources);

// The shop's platform switch: the in-app purchase path exists only there.
constexpr bool isApplePlatform()
{
#if defined(Q_OS_DARWIN)
    return true;
#else
    return false;
#endif
}

} // namespace quorval
