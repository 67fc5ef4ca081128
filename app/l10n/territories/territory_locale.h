#pragma once

#include <cstddef>

namespace quorval {

class TerritoryNames;

// The accessor of one language's territory table. The 27 accessors are
// constants that hold nothing but which table they stand for, so callers can
// keep them in constant data. A table is made at the first request for it
// and then kept for the life of the process.
class TerritoryLocale {
public:
    static const TerritoryLocale arabic;
    static const TerritoryLocale bengali;
    static const TerritoryLocale german;
    static const TerritoryLocale english;
    static const TerritoryLocale spanish;
    static const TerritoryLocale persian;
    static const TerritoryLocale filipino;
    static const TerritoryLocale french;
    static const TerritoryLocale hindi;
    static const TerritoryLocale indonesian;
    static const TerritoryLocale italian;
    static const TerritoryLocale japanese;
    static const TerritoryLocale javanese;
    static const TerritoryLocale khmer;
    static const TerritoryLocale korean;
    static const TerritoryLocale malay;
    static const TerritoryLocale burmese;
    static const TerritoryLocale portuguese;
    static const TerritoryLocale russian;
    static const TerritoryLocale tamil;
    static const TerritoryLocale telugu;
    static const TerritoryLocale thai;
    static const TerritoryLocale turkish;
    static const TerritoryLocale urdu;
    static const TerritoryLocale vietnamese;
    static const TerritoryLocale simplifiedChinese;
    static const TerritoryLocale traditionalChinese;

    static constexpr std::size_t count = 27;

    // The language's table: the same object on every call.
    const TerritoryNames& territories() const;

    friend constexpr bool operator==(TerritoryLocale, TerritoryLocale) = default;

private:
    constexpr explicit TerritoryLocale(std::size_t table)
        : table_(table)
    {
    }

    // Position in the app's order of the tables.
    std::size_t table_;
};

inline constexpr TerritoryLocale TerritoryLocale::arabic {0};
inline constexpr TerritoryLocale TerritoryLocale::bengali {1};
inline constexpr TerritoryLocale TerritoryLocale::german {2};
inline constexpr TerritoryLocale TerritoryLocale::english {3};
inline constexpr TerritoryLocale TerritoryLocale::spanish {4};
inline constexpr TerritoryLocale TerritoryLocale::persian {5};
inline constexpr TerritoryLocale TerritoryLocale::filipino {6};
inline constexpr TerritoryLocale TerritoryLocale::french {7};
inline constexpr TerritoryLocale TerritoryLocale::hindi {8};
inline constexpr TerritoryLocale TerritoryLocale::indonesian {9};
inline constexpr TerritoryLocale TerritoryLocale::italian {10};
inline constexpr TerritoryLocale TerritoryLocale::japanese {11};
inline constexpr TerritoryLocale TerritoryLocale::javanese {12};
inline constexpr TerritoryLocale TerritoryLocale::khmer {13};
inline constexpr TerritoryLocale TerritoryLocale::korean {14};
inline constexpr TerritoryLocale TerritoryLocale::malay {15};
inline constexpr TerritoryLocale TerritoryLocale::burmese {16};
inline constexpr TerritoryLocale TerritoryLocale::portuguese {17};
inline constexpr TerritoryLocale TerritoryLocale::russian {18};
inline constexpr TerritoryLocale TerritoryLocale::tamil {19};
inline constexpr TerritoryLocale TerritoryLocale::telugu {20};
inline constexpr TerritoryLocale TerritoryLocale::thai {21};
inline constexpr TerritoryLocale TerritoryLocale::turkish {22};
inline constexpr TerritoryLocale TerritoryLocale::urdu {23};
inline constexpr TerritoryLocale TerritoryLocale::vietnamese {24};
inline constexpr TerritoryLocale TerritoryLocale::simplifiedChinese {25};
inline constexpr TerritoryLocale TerritoryLocale::traditionalChinese {26};

} // namespace quorval
