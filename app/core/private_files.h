#pragma once

#include <QFile>
#include <QString>

namespace quorval {

// The profile folder holds the session token and the files the elevated
// tunnel core reads: it must be this user's alone. Creates `folder` 0700
// when missing (its parents as usual); an existing one must be a real
// folder, not a link, owned by this user and writable by no one else, and
// is narrowed to 0700. Empty when the folder is fit, otherwise why not.
QString preparePrivateFolder(const QString& folder);

// Opens `file` (by its fileName()) for writing without following a link at
// its path, created 0600 when missing; Truncate in `mode` empties it.
// False when it is a link or cannot be opened.
bool openWithoutLinks(QFile& file, QIODevice::OpenMode mode);

} // namespace quorval
