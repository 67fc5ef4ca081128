#include "l10n/territories/territory_locale.h"

#include "l10n/territories/territory_names.h"
#include "l10n/territories/territory_row_sets.h"

#include <array>
#include <memory>
#include <mutex>
#include <string_view>

namespace quorval {

namespace {

// The accessors name the generated row sets by position: the two lists must
// agree.
constexpr std::array<std::string_view, TerritoryLocale::count> kLanguages {"ar", "bn", "de", "en", "es", "fa", "fil",
    "fr", "hi", "id", "it", "ja", "jv", "km", "ko", "ms", "my", "pt", "ru", "ta", "te", "th", "tr", "ur", "vi", "zh_SG",
    "zh"};

constexpr bool rowSetsInAccessorOrder()
{
    if (kTerritoryRowSets.size() != kLanguages.size())
        return false;
    for (std::size_t i = 0; i < kLanguages.size(); ++i) {
        if (kTerritoryRowSets[i].language != kLanguages[i])
            return false;
    }
    return true;
}
static_assert(rowSetsInAccessorOrder());
static_assert(TerritoryLocale::simplifiedChinese != TerritoryLocale::traditionalChinese);

} // namespace

const TerritoryNames& TerritoryLocale::territories() const
{
    // Made on first request, one language at a time, and never released.
    static std::array<std::once_flag, count> made;
    static std::array<std::unique_ptr<const TerritoryNames>, count> tables;
    std::call_once(made[table_],
        [this] { tables[table_] = std::make_unique<const TerritoryNames>(kTerritoryRowSets[table_].rows()); });
    return *tables[table_];
}

} // namespace quorval
