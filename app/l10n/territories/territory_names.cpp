/*
 * Builds one language's lookup table from its constant rows: an ordered map owns the entries, and
 * a hash holds pointers to them for lookup.
 */
#include "l10n/territories/territory_names.h"

namespace quorval {

namespace {

std::optional<QString> optionalText(const char* utf8)
{
    // Null means the form is absent; an empty string would still count as present.
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(utf8);
}

} // namespace

TerritoryNames::TerritoryNames(std::span<const TerritoryRow> rows)
{
    index_.reserve(qsizetype(rows.size()));
    for (const TerritoryRow& row : rows) {
        QString code = QString::fromUtf8(row.code);
        TerritoryName entry(
            code, QString::fromUtf8(row.name), optionalText(row.shortName), optionalText(row.variantName));
        // The rows come sorted, so each insertion lands at the end.
        auto it = entries_.emplace_hint(entries_.end(), code, std::move(entry));
        // Map nodes keep their address as more are added, so this pointer stays valid.
        index_.insert(code, &it->second);
    }
}

const TerritoryName* TerritoryNames::lookup(const QString& code) const
{
    return index_.value(code.toUpper(), nullptr);
}

} // namespace quorval
