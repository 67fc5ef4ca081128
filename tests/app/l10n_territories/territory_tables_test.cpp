// What every table holds: its codes, its short and variant forms, and the
// values that tell the tables apart.

#include "territory_cases.h"

#include "l10n/territories/territory_names.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <set>

using namespace testing_territories;
using quorval::TerritoryLocale;
using quorval::TerritoryName;
using quorval::TerritoryNames;

namespace {

// Collects the keys under which the entries are stored, not the codes inside the entries; a
// separate test checks that the two agree.
std::set<QString> codesOf(const TerritoryNames& table)
{
    std::set<QString> codes;
    for (const auto& [code, entry] : table.entries())
        codes.insert(code);
    return codes;
}

// Turns a blank-separated list into a set, so the order of codes in the lists below does not
// matter.
std::set<QString> codeSet(const char* spaced)
{
    std::set<QString> codes;
    for (const QString& code : QString::fromUtf8(spaced).split(u' ', Qt::SkipEmptyParts))
        codes.insert(code);
    return codes;
}

// Goes through string_view to compare the characters; comparing the char pointers directly would
// compare addresses.
bool oneOf(const char* language, std::initializer_list<const char*> languages)
{
    return std::any_of(
        languages.begin(), languages.end(), [&](const char* other) { return std::string_view(language) == other; });
}

TEST(TerritoryTables, HoldTheCommonCodesAndEnglishAlsoSark)
{
    // Checks the reference list itself first. A code typed twice would collapse in the set and
    // leave 293, and the comparisons below would then blame the tables.
    ASSERT_EQ(commonCodes().size(), 294u);
    for (const TableCase& table : tableCases()) {
        SCOPED_TRACE(caseName(table));
        const TerritoryNames& names = table.locale.territories();
        EXPECT_EQ(int(names.entries().size()), table.entries);
        // A copy, because the shared set is const and the English code must not reach the other
        // languages. English then expects 294 + 1 = 295 codes, the count in its row.
        std::set<QString> expected = commonCodes();
        if (table.locale == TerritoryLocale::english)
            expected.insert(QStringLiteral("CQ"));
        EXPECT_EQ(codesOf(names), expected);
    }
}

// An absent short or variant form passes, but one that is present must have text. Code that
// prefers the short form can therefore test for presence alone and will not show a blank.
TEST(TerritoryTables, EachEntryIsStoredUnderItsOwnCodeWithANonEmptyName)
{
    for (const TableCase& table : tableCases()) {
        SCOPED_TRACE(caseName(table));
        for (const auto& [code, entry] : table.locale.territories().entries()) {
            EXPECT_EQ(entry.code(), code);
            EXPECT_FALSE(entry.name().isEmpty()) << code.toStdString();
            EXPECT_FALSE(entry.shortName() && entry.shortName()->isEmpty()) << code.toStdString();
            EXPECT_FALSE(entry.variantName() && entry.variantName()->isEmpty()) << code.toStdString();
        }
    }
}

// The pair of values does not identify a table by itself: Spanish, Filipino and Portuguese all
// have "Mundo" with "Hong Kong", and Japanese and both Chinese tables share "世界" with "香港". Other
// tests here separate the Chinese two.
TEST(TerritoryTables, NameTheWorldAndHongKongInTheirLanguage)
{
    for (const TableCase& table : tableCases()) {
        SCOPED_TRACE(caseName(table));
        const TerritoryNames& names = table.locale.territories();
        const TerritoryName* world = names.lookup(QStringLiteral("001"));
        ASSERT_NE(world, nullptr);
        EXPECT_EQ(world->name(), QString::fromUtf8(table.world));
        const TerritoryName* hongKong = names.lookup(QStringLiteral("HK"));
        ASSERT_NE(hongKong, nullptr);
        // An optional without a value is unequal to any string, so a missing short form is
        // reported as a failure without being dereferenced.
        EXPECT_EQ(hongKong->shortName(), QString::fromUtf8(table.hongKongShort));
    }
}

// Builds the expected sets from a base shared by all languages plus the exceptions. Arabic keeps
// the five base short forms, German adds UN for six, Persian adds UN and SA for seven, and English
// adds UN, BA and MM for eight. The nine variants hold everywhere, with CV as a tenth in English.
TEST(TerritoryTables, CarryShortAndVariantFormsWhereTheLanguageHasThem)
{
    for (const TableCase& table : tableCases()) {
        SCOPED_TRACE(caseName(table));
        std::set<QString> shortForms = codeSet("GB HK MO PS US");
        // These 17 languages have a short form for UN. The language codes are those of the data
        // files, so neither "zh" nor "zh_SG" is among them.
        if (oneOf(table.language,
                {"de", "en", "fa", "fil", "fr", "id", "it", "ja", "km", "ko", "ms", "pt", "ru", "ta", "te", "tr",
                    "vi"}))
            shortForms.insert(QStringLiteral("UN"));
        std::set<QString> variants = codeSet("CD CG CI CZ FK NZ SZ TL TR");
        if (table.locale == TerritoryLocale::english) {
            shortForms.insert({QStringLiteral("BA"), QStringLiteral("MM")});
            variants.insert(QStringLiteral("CV"));
        }
        if (table.locale == TerritoryLocale::persian)
            shortForms.insert(QStringLiteral("SA"));

        std::set<QString> withShort, withVariant;
        for (const auto& [code, entry] : table.locale.territories().entries()) {
            if (entry.shortName())
                withShort.insert(code);
            if (entry.variantName())
                withVariant.insert(code);
        }
        // Whole sets are compared, so an unexpected form fails just as a missing one does.
        EXPECT_EQ(withShort, shortForms);
        EXPECT_EQ(withVariant, variants);
    }
}

// One expected English entry. A null in either of the last two fields means the entry must not
// have that form.
struct EnglishRow {
    const char* code;
    const char* name;
    const char* shortName; // null: none
    const char* variantName;
};

TEST(TerritoryTables, EnglishRowsWithShortOrVariantForms)
{
    // These 18 rows are the eight short forms and ten variants that the test above expects for
    // English; no code has both. A form added to the English data needs a change in both places.
    const EnglishRow kRows[] = {
        {"BA", "Bosnia & Herzegovina", "Bosnia", nullptr},
        {"CD", "Congo - Kinshasa", nullptr, "Congo (DRC)"},
        {"CG", "Congo - Brazzaville", nullptr, "Congo (Republic)"},
        {"CI", "Côte d’Ivoire", nullptr, "Ivory Coast"},
        {"CV", "Cape Verde", nullptr, "Cabo Verde"},
        {"CZ", "Czechia", nullptr, "Czech Republic"},
        {"FK", "Falkland Islands", nullptr, "Falkland Islands (Islas Malvinas)"},
        {"GB", "United Kingdom", "UK", nullptr},
        {"HK", "Hong Kong SAR China", "Hong Kong", nullptr},
        {"MM", "Myanmar (Burma)", "Myanmar", nullptr},
        {"MO", "Macao SAR China", "Macao", nullptr},
        {"NZ", "New Zealand", nullptr, "Aotearoa New Zealand"},
        {"PS", "Palestinian Territories", "Palestine", nullptr},
        {"SZ", "Eswatini", nullptr, "Swaziland"},
        {"TL", "Timor-Leste", nullptr, "East Timor"},
        {"TR", "Türkiye", nullptr, "Turkey"},
        {"UN", "United Nations", "UN", nullptr},
        {"US", "United States", "US", nullptr},
    };
    const TerritoryNames& english = TerritoryLocale::english.territories();
    for (const EnglishRow& row : kRows) {
        SCOPED_TRACE(row.code);
        const TerritoryName* entry = english.lookup(QString::fromUtf8(row.code));
        ASSERT_NE(entry, nullptr);
        // Null has to become an empty optional. Passed straight to fromUtf8() it would give an
        // optional that holds an empty string, which is not equal to having no form. The explicit
        // optional type lets both branches of the conditional share one type.
        const auto optional
            = [](const char* text) { return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt; };
        EXPECT_EQ(*entry,
            TerritoryName(QString::fromUtf8(row.code), QString::fromUtf8(row.name), optional(row.shortName),
                optional(row.variantName)));
    }
}

// One expected text in one table. The first test using it reads "name" as the full name, the
// second as the short form.
struct NamedRow {
    TerritoryLocale locale;
    const char* code;
    const char* name;
};

// The two HK rows for Chinese tell the scripts apart by the full name, which their common short
// form "香港" cannot do.
TEST(TerritoryTables, NamesOfTheCodesCldrAddsAndOtherTellingRows)
{
    const NamedRow kRows[] = {
        {TerritoryLocale::english, "AC", "Ascension Island"},
        {TerritoryLocale::english, "CP", "Clipperton Island"},
        {TerritoryLocale::english, "DG", "Diego Garcia"},
        {TerritoryLocale::english, "EA", "Ceuta & Melilla"},
        {TerritoryLocale::english, "EU", "European Union"},
        {TerritoryLocale::english, "EZ", "Eurozone"},
        {TerritoryLocale::english, "IC", "Canary Islands"},
        {TerritoryLocale::english, "QO", "Outlying Oceania"},
        {TerritoryLocale::english, "TA", "Tristan da Cunha"},
        {TerritoryLocale::english, "UN", "United Nations"},
        {TerritoryLocale::english, "XA", "Pseudo-Accents"},
        {TerritoryLocale::english, "XB", "Pseudo-Bidi"},
        {TerritoryLocale::english, "XK", "Kosovo"},
        {TerritoryLocale::english, "ZZ", "Unknown Region"},
        {TerritoryLocale::english, "CQ", "Sark"},
        {TerritoryLocale::english, "001", "world"},
        {TerritoryLocale::english, "419", "Latin America"},
        {TerritoryLocale::german, "001", "Welt"},
        {TerritoryLocale::simplifiedChinese, "HK", "中国香港特别行政区"},
        {TerritoryLocale::traditionalChinese, "HK", "中國香港特別行政區"},
    };
    for (const NamedRow& row : kRows) {
        SCOPED_TRACE(row.code);
        const TerritoryName* entry = row.locale.territories().lookup(QString::fromUtf8(row.code));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name(), QString::fromUtf8(row.name));
    }
}

TEST(TerritoryTables, ShortFormsThatDifferByLanguage)
{
    // MO is written differently in the two Chinese scripts, unlike the short form of HK. SA has a
    // short form in the Persian table only.
    const NamedRow kShortForms[] = {
        {TerritoryLocale::traditionalChinese, "MO", "澳門"},
        {TerritoryLocale::simplifiedChinese, "MO", "澳门"},
        {TerritoryLocale::persian, "SA", "عربستان"},
    };
    for (const NamedRow& row : kShortForms) {
        SCOPED_TRACE(row.code);
        const TerritoryName* entry = row.locale.territories().lookup(QString::fromUtf8(row.code));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->shortName(), QString::fromUtf8(row.name));
    }
}

// A short form that repeats the name is still stored. If the table left it out as redundant, the
// optional would be empty and unequal to the name, and callers could no longer tell that the
// language defines one.
TEST(TerritoryTables, ShortFormEqualToTheNameIsKept)
{
    const TerritoryName* britain = TerritoryLocale::arabic.territories().lookup(QStringLiteral("GB"));
    ASSERT_NE(britain, nullptr);
    EXPECT_EQ(britain->shortName(), britain->name());
}

// Needs only the presence of the forms, not their text.
TEST(TerritoryTables, HongKongAndMacaoHaveAShortFormEverywhereBosniaOnlyInEnglish)
{
    for (const TableCase& table : tableCases()) {
        SCOPED_TRACE(caseName(table));
        const TerritoryNames& names = table.locale.territories();
        for (const char* code : {"HK", "MO"}) {
            const TerritoryName* entry = names.lookup(QString::fromUtf8(code));
            ASSERT_NE(entry, nullptr);
            EXPECT_TRUE(entry->shortName().has_value()) << code;
        }
        const TerritoryName* bosnia = names.lookup(QStringLiteral("BA"));
        ASSERT_NE(bosnia, nullptr);
        // Works in both directions: English must have the form, and each other table must lack it.
        EXPECT_EQ(bosnia->shortName().has_value(), table.locale == TerritoryLocale::english);
    }
}

// Compares addresses, so an accessor that built a new table per call, even with equal contents,
// would fail.
TEST(TerritoryTables, AnAccessorGivesTheSameTableEachTimeAndTheChineseScriptsDiffer)
{
    for (const TableCase& table : tableCases()) {
        SCOPED_TRACE(caseName(table));
        EXPECT_EQ(&table.locale.territories(), &table.locale.territories());
    }
    EXPECT_NE(&TerritoryLocale::simplifiedChinese.territories(), &TerritoryLocale::traditionalChinese.territories());
}

// Two accessors that shared a table would add the same address twice and leave 26 instead of 27.
// The size is compared with the locale count, so a locale counted there but without a row in
// tableCases() fails here too; the loops of the other tests would pass over it silently.
TEST(TerritoryTables, EveryAccessorHasATableOfItsOwn)
{
    std::set<const TerritoryNames*> tables;
    for (const TableCase& table : tableCases())
        tables.insert(&table.locale.territories());
    EXPECT_EQ(tables.size(), TerritoryLocale::count);
}

} // namespace
