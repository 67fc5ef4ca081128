#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>

namespace quorval {

// The CLDR plural categories of integers.
enum class PluralCategory { zero, one, two, few, many, other };

// The forms a plural message can have: one for an exact count, or one for
// a category.
enum class PluralForm { exact0, exact1, exact2, zero, one, two, few, many, other };

// The forms one language's text of a message has.
class PluralFormSet {
public:
    constexpr PluralFormSet(std::initializer_list<PluralForm> forms)
    {
        for (PluralForm form : forms)
            bits_ |= bit(form);
    }
    constexpr bool contains(PluralForm form) const { return (bits_ & bit(form)) != 0; }

private:
    static constexpr std::uint16_t bit(PluralForm form) { return std::uint16_t(1u << static_cast<unsigned>(form)); }
    std::uint16_t bits_ = 0;
};

// The category of `count` under the CLDR rules for integers of the variant's
// language: "zh_SG" has the rules of "zh", and a language without rules of
// its own puts every count in other.
PluralCategory pluralCategory(const QString& localeCode, qint64 count);

// The form a plural message shows for `count`: the exact count's form, else
// the category's; a message without the category's form falls back to few
// for two, and to other for everything else.
PluralForm choosePluralForm(const QString& localeCode, qint64 count, PluralFormSet available);

} // namespace quorval
