#pragma once

#include "l10n/territories/territory_name.h"
#include "l10n/territories/territory_row.h"

#include <QHash>
#include <QString>

#include <map>
#include <span>

namespace quorval {

// The territory names of one language, by code. Made once from its constant
// rows and never changed afterwards, so it is neither copied nor moved: the
// lookup index points into the entries.
class TerritoryNames {
public:
    explicit TerritoryNames(std::span<const TerritoryRow> rows);
    TerritoryNames(const TerritoryNames&) = delete;
    TerritoryNames& operator=(const TerritoryNames&) = delete;

    // The entry for the code in upper case (locale-independent, so "gb" and
    // "Gb" find GB; digits stay), or null. No trimming and no aliases: " GB",
    // "UK" and "GBR" find nothing.
    const TerritoryName* lookup(const QString& code) const;

    // Every entry under its code, in ascending code order (the numeric codes
    // first).
    const std::map<QString, TerritoryName>& entries() const { return entries_; }

private:
    std::map<QString, TerritoryName> entries_;
    QHash<QString, const TerritoryName*> index_;
};

} // namespace quorval
