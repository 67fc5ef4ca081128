/*
 * Makes a folder private to its owner, and opens files while refusing a symbolic link at the
 * path's end. On Unix both work through a descriptor, elsewhere through plain Qt calls. The folder
 * function returns the reason for a failure, or an empty string on success.
 */
#include "core/private_files.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quorval {

QString preparePrivateFolder(const QString& folder)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(folder);
    const QString parent = QFileInfo(folder).absolutePath();
    // Only the parents are made here, with default permissions; the last folder is left to mkdir,
    // which creates it with mode 0700 from the start.
    if (!QDir().mkpath(parent))
        return QStringLiteral("cannot create the folder");
    // A folder that already exists is no failure: its owner and mode are checked below.
    if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return QStringLiteral("cannot create the folder");
    // Opened without following a link, so the checks and the narrowing are
    // of the very folder that was looked at.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP || errno == ENOTDIR ? QStringLiteral("the folder is a link or not a folder")
                                                  : QStringLiteral("cannot open the folder");
    struct stat info { };
    QString why;
    if (::fstat(fd, &info) != 0)
        why = QStringLiteral("cannot read the folder's owner");
    else if (info.st_uid != ::geteuid())
        why = QStringLiteral("the folder belongs to another user");
    else if (info.st_mode & (S_IWGRP | S_IWOTH))
        why = QStringLiteral("other users may write to the folder");
    else if ((info.st_mode & 0777) != S_IRWXU && ::fchmod(fd, S_IRWXU) != 0)
        why = QStringLiteral("cannot make the folder private");
    ::close(fd);
    return why;
#else
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create the folder");
    return {};
#endif
}

bool openWithoutLinks(QFile& file, QIODevice::OpenMode mode)
{
#ifdef Q_OS_UNIX
    int flags = O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    flags |= (mode & QIODevice::ReadOnly) ? O_RDWR : O_WRONLY;
    if (mode & QIODevice::Truncate)
        flags |= O_TRUNC;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    // Mode 0600 applies only when this call creates the file; an existing one keeps its mode.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), flags, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    // Once this succeeds, the QFile owns the descriptor and closes it; until then it must be
    // closed here.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#else
    return file.open(mode);
#endif
}

} // namespace quorval
