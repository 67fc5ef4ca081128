/*
 * Describes the machine as a JSON object with a name, a serial and a system text, taken from the
 * registry on Windows and from an OS release file and a machine id file elsewhere.
 * getDeviceIdentity() reads it once and then answers from a process-wide cache. Sources set for
 * testing replace the platform's own and empty that cache. When the files or the registry cannot
 * be read, a fixed unknown identity takes the place of the result and is cached just the same.
 */
#include "shell/device_identity.h"
#include "shell/shell_logging.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QSysInfo>

#if defined(Q_OS_WIN)
#include <QSettings>
#endif

namespace quorval {

namespace {

using Json = nlohmann::ordered_json;

// Names this app in the serial's digest; not a secret.
constexpr QByteArrayView kSerialAppId = "brenmoor.quorval.v1.device-serial";

// Tries the paths in order and returns the first file that opens, even an empty one.
std::optional<QByteArray> readFirst(const QStringList& paths)
{
    for (const QString& path : paths) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return std::nullopt;
}

// One value of an os-release file: KEY=value with optional quotes and
// backslash escapes inside double quotes.
QString osReleaseValue(const QByteArray& content, QByteArrayView key)
{
    for (const QByteArray& rawLine : content.split('\n')) {
        const QByteArrayView line = QByteArrayView(rawLine).trimmed();
        // The equals sign must follow the key at once, so the key NAME passes over a line such as
        // NAME_X=1. The size check keeps at() inside the line.
        if (!line.startsWith(key) || line.size() <= key.size() || line.at(key.size()) != '=')
            continue;
        QByteArrayView value = line.sliced(key.size() + 1);
        // Quotes are stripped only as a matching pair; the size check keeps a lone quote character
        // from counting as both ends.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            const char quote = value.front();
            value = value.sliced(1, value.size() - 2);
            if (quote == '"') {
                QByteArray unescaped;
                for (qsizetype i = 0; i < value.size(); ++i) {
                    // The backslash is dropped and the character after it kept as it stands, so
                    // a\$b gives a$b. A backslash at the very end has nothing to escape and stays.
                    if (value.at(i) == '\\' && i + 1 < value.size())
                        ++i;
                    unescaped.append(value.at(i));
                }
                return QString::fromUtf8(unescaped);
            }
        }
        return QString::fromUtf8(value);
    }
    // A missing key and an empty value look the same to the caller.
    return {};
}

struct IdentityCache {
    std::optional<Json> identity;
    std::optional<DeviceIdentitySources> testSources;
};

IdentityCache& cache()
{
    static IdentityCache c;
    return c;
}

#if defined(Q_OS_WIN)
Json readWindowsIdentity()
{
    // The 64-bit view, so a 32-bit build reads the same keys.
    QSettings current(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"),
        QSettings::Registry64Format);
    QSettings sqm(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\SQMClient"), QSettings::Registry64Format);
    if (current.status() != QSettings::NoError || sqm.status() != QSettings::NoError)
        return unknownDeviceIdentity();
    const QStringList kernel = QSysInfo::kernelVersion().split(QLatin1Char('.'));
    // The build is the third part of the version: 10.0.22631 gives 22631. Fewer parts or a text
    // that is no number give 0, which leaves the product name unchanged.
    const int build = kernel.size() >= 3 ? kernel.at(2).toInt() : 0;
    return windowsDeviceIdentity(current.value(QStringLiteral("ProductName")).toString(),
        current.value(QStringLiteral("DisplayVersion")).toString(), sqm.value(QStringLiteral("MachineId")).toString(),
        build);
}
#endif

Json readMachineIdentity()
{
    IdentityCache& c = cache();
    // Test sources win on Windows too, where they go through the file-based reading.
    if (c.testSources)
        return readPosixDeviceIdentity(*c.testSources).value_or(unknownDeviceIdentity());
#if defined(Q_OS_WIN)
    return readWindowsIdentity();
#else
    return readPosixDeviceIdentity(DeviceIdentitySources {}).value_or(unknownDeviceIdentity());
#endif
}

} // namespace

nlohmann::ordered_json unknownDeviceIdentity()
{
    return {{"name", "Unknown Device"}, {"serial", "unknown"}, {"system", "unknown"}};
}

QString appSpecificSerial(const QString& machineId)
{
    // The machine id is the key and the app id the message, so the serial is stable per machine
    // without showing the id. Trimming and lower-casing come first, so that the same id in another
    // spelling gives the same serial. A change to either input changes the serials.
    const QByteArray digest = QMessageAuthenticationCode::hash(
        kSerialAppId.toByteArray(), machineId.trimmed().toLower().toUtf8(), QCryptographicHash::Sha256);
    // Half of the 32-byte digest, written as 32 hex digits.
    return QString::fromLatin1(digest.first(16).toHex());
}

std::optional<nlohmann::ordered_json> readPosixDeviceIdentity(const DeviceIdentitySources& sources)
{
    const auto release = readFirst(sources.osReleasePaths);
    const auto machineId = readFirst(sources.machineIdPaths);
    if (!release || !machineId) {
        qCDebug(lcDeviceIdentity) << "OS release or machine id unreadable";
        return std::nullopt;
    }
    const QString id = QString::fromUtf8(*machineId).trimmed();
    if (id.isEmpty()) {
        // A blank id would give every such machine the same serial.
        qCDebug(lcDeviceIdentity) << "Machine id is empty";
        return std::nullopt;
    }
    QString name = osReleaseValue(*release, "PRETTY_NAME");
    if (name.isEmpty())
        name = osReleaseValue(*release, "NAME");
    const QString version = osReleaseValue(*release, "VERSION_ID");
    // With kernel type linux and version 24.04 this becomes "linux 24.04"; without a version it is
    // just "linux".
    QString system = QSysInfo::kernelType().toLower();
    if (!version.isEmpty())
        system += QLatin1Char(' ') + version;
    return Json {{"name", name.toStdString()}, {"serial", appSpecificSerial(id).toStdString()},
        {"system", system.toStdString()}};
}

nlohmann::ordered_json windowsDeviceIdentity(
    const QString& productName, const QString& displayVersion, const QString& machineId, int buildNumber)
{
    QString name = productName;
    // The registry still says 10 on Windows 11.
    if (buildNumber >= 22000)
        name.replace(QStringLiteral("10"), QStringLiteral("11"));
    // Only the braces go; unlike the file-based path, the id is not digested here.
    QString serial = machineId;
    serial.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    return {{"name", name.toStdString()}, {"serial", serial.toStdString()},
        {"system", (QStringLiteral("windows ") + displayVersion).toStdString()}};
}

// Dropping the cached identity makes the next call read again; passing no sources returns to the
// platform's own.
void setDeviceIdentitySourcesForTesting(std::optional<DeviceIdentitySources> sources)
{
    IdentityCache& c = cache();
    c.testSources = std::move(sources);
    c.identity.reset();
}

QCoro::Task<nlohmann::ordered_json> getDeviceIdentity()
{
    IdentityCache& c = cache();
    // Nothing suspends between this check and the store, so calls on one thread cannot read twice.
    if (!c.identity)
        c.identity = readMachineIdentity();
    // A copy: the coroutine's return takes its value by moving it.
    Json identity = *c.identity;
    co_return identity;
}

} // namespace quorval
