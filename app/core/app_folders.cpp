#include "core/app_folders.h"

#include <QDir>

namespace quorval {

namespace {

const QString kFolderName = QStringLiteral("com.brenmoor.quorval");

std::optional<QString>& baseFolderOverride()
{
    static std::optional<QString> folder;
    return folder;
}

// Only absolute values count, as with the host: a relative one would put
// the store in whatever folder the program was started from.
std::optional<QString> absoluteFromEnvironment(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty() || !QDir::isAbsolutePath(value))
        return std::nullopt;
    return value;
}

std::optional<QString> roamingFolder()
{
#ifdef Q_OS_WIN
    return absoluteFromEnvironment("APPDATA");
#else
    if (auto config = absoluteFromEnvironment("XDG_CONFIG_HOME"))
        return config;
    if (auto home = absoluteFromEnvironment("HOME"))
        return QDir(*home).filePath(QStringLiteral(".config"));
    return std::nullopt;
#endif
}

QString tempFolder()
{
#ifdef Q_OS_WIN
    return QDir::tempPath();
#else
    return absoluteFromEnvironment("TMPDIR").value_or(QStringLiteral("/tmp"));
#endif
}

} // namespace

QString appBaseFolder()
{
    if (const auto& folder = baseFolderOverride())
        return *folder;
    const QString parent = roamingFolder().value_or(tempFolder());
    return QDir::cleanPath(QDir(parent).filePath(kFolderName));
}

void setAppBaseFolderOverride(std::optional<QString> folder)
{
    baseFolderOverride() = std::move(folder);
}

} // namespace quorval
