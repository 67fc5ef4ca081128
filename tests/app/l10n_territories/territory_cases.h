#pragma once

// The 27 territory tables as the tests know them: accessor, the key under
// which the zone list registers it, its language code in the data, and the
// values that tell the tables apart.

#include "l10n/territories/territory_locale.h"

#include <QString>

#include <set>
#include <span>
#include <string>

namespace testing_territories {

struct TableCase {
    quorval::TerritoryLocale locale;
    const char* language; // the data file's code: "zh" Traditional, "zh_SG" Simplified
    int entries;
    const char* world; // name of 001
    const char* hongKongShort;
};

std::span<const TableCase> tableCases();

// The 294 codes every table holds.
const std::set<QString>& commonCodes();

// Named in gtest output.
std::string caseName(const TableCase& table);

} // namespace testing_territories
