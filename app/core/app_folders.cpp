#include "core/app_folders.h"

#include <QDir>
#include <QFile>

#ifndef Q_OS_WIN
#include <pwd.h>
#include <unistd.h>
#endif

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
    // Without either: the user's home as the system knows it.
    if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir && user->pw_dir[0] == '/')
        return QDir(QFile::decodeName(user->pw_dir)).filePath(QStringLiteral(".config"));
    return std::nullopt;
#endif
}

// The last resort, still this user's own: a folder that is shared by every
// user could be made by another one first, and the store refuses to open
// in a folder that is not the user's alone.
QString perUserTempFolder()
{
#ifdef Q_OS_WIN
    return QDir::tempPath();
#else
    if (auto runtime = absoluteFromEnvironment("XDG_RUNTIME_DIR"))
        return *runtime;
    const QString temp = absoluteFromEnvironment("TMPDIR").value_or(QStringLiteral("/tmp"));
    return QDir(temp).filePath(QStringLiteral("quorval-") + QString::number(::geteuid()));
#endif
}

} // namespace

QString appBaseFolder()
{
    if (const auto& folder = baseFolderOverride())
        return *folder;
    const QString parent = roamingFolder().value_or(perUserTempFolder());
    return QDir::cleanPath(QDir(parent).filePath(kFolderName));
}

void setAppBaseFolderOverride(std::optional<QString> folder)
{
    baseFolderOverride() = std::move(folder);
}

} // namespace quorval
