#pragma once

#include <QFuture>
#include <QString>

#include <string>
#include <vector>

namespace quorval {

// Places the bundled seed copy of each named rule set into the folder
// where the folder lacks a valid file. While one preparation runs, every
// caller gets that one (the new names are not added to it).
QFuture<void> prepareRuleSets(const QString& folder, const std::vector<std::string>& names);

// The seeding itself, one name after another, each on its own; for the
// preparation above and for tests.
void seedRuleSets(const QString& folder, const std::vector<std::string>& names, const QString& assetFolder);

// Writes `bytes` to a sibling of `path` named path + `suffix`, then renames
// it over `path`: a reader of `path` sees the old file or the new one,
// never a half-written one. False on any failure.
bool replaceFileAtomically(const QString& path, const QByteArray& bytes, const QString& suffix);

} // namespace quorval
