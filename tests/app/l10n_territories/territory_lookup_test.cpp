// The lookup: upper-cases the code and nothing else.

#include "territory_cases.h"

#include "l10n/territories/territory_names.h"

#include <gtest/gtest.h>

using namespace testing_territories;
using quorval::TerritoryLocale;
using quorval::TerritoryName;

namespace {

TEST(TerritoryLookup, AnyCaseOfALetterCodeFindsTheSameEntry)
{
    // The rows mix the four spellings of one code with lower-case codes from other places, CQ
    // among them, which only the English table holds.
    const struct {
        const char* code;
        const char* name;
    } kCases[] = {
        {"gb", "United Kingdom"},
        {"Gb", "United Kingdom"},
        {"gB", "United Kingdom"},
        {"GB", "United Kingdom"},
        {"hk", "Hong Kong SAR China"},
        {"cq", "Sark"},
        {"zz", "Unknown Region"},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.code);
        const TerritoryName* entry = TerritoryLocale::english.territories().lookup(QString::fromUtf8(testCase.code));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name(), QString::fromUtf8(testCase.name));
    }
}

// Compares addresses, not values: the lookup has to return the very entry that sits in the table.
// Codes made of digits pass through toLower() unchanged, so they are covered as well.
TEST(TerritoryLookup, LowerCaseFindsEveryEntryOfEveryTable)
{
    for (const TableCase& table : tableCases()) {
        SCOPED_TRACE(caseName(table));
        const auto& names = table.locale.territories();
        for (const auto& [code, entry] : names.entries())
            EXPECT_EQ(names.lookup(code.toLower()), &entry) << code.toStdString();
    }
}

// Digits have no case, so upper-casing leaves them alone. "1" and "0001" must not be taken for
// "001", because the code is matched as text and not as a number.
TEST(TerritoryLookup, NumericCodesAreFoundAsTheyAre)
{
    EXPECT_EQ(TerritoryLocale::german.territories().lookup(QStringLiteral("001"))->name(), QStringLiteral("Welt"));
    EXPECT_EQ(
        TerritoryLocale::english.territories().lookup(QStringLiteral("419"))->name(), QStringLiteral("Latin America"));
    // No padding or trimming of digits either.
    EXPECT_EQ(TerritoryLocale::english.territories().lookup(QStringLiteral("1")), nullptr);
    EXPECT_EQ(TerritoryLocale::english.territories().lookup(QStringLiteral("0001")), nullptr);
}

TEST(TerritoryLookup, SarkIsEnglishOnly)
{
    for (const TableCase& table : tableCases()) {
        SCOPED_TRACE(caseName(table));
        const TerritoryName* sark = table.locale.territories().lookup(QStringLiteral("CQ"));
        // English must have the entry; in the other 26 tables the lookup must give null, not fall
        // back to the English one.
        if (table.locale == TerritoryLocale::english) {
            ASSERT_NE(sark, nullptr);
            EXPECT_EQ(sark->name(), QStringLiteral("Sark"));
        } else {
            EXPECT_EQ(sark, nullptr);
        }
    }
}

// "UK" is the English short form of GB, yet it finds nothing, because the lookup goes by code and
// not by displayed text. "uk" becomes "UK" and misses in the same way. Blanks, tabs and line ends
// count as part of the code.
TEST(TerritoryLookup, AliasesLongFormsAndUntrimmedCodesFindNothing)
{
    const char* const kMisses[] = {"UK", "uk", "GBR", "gbr", "", " GB", "GB ", " gb ", "G B", "GB\n", "\tGB", "*"};
    for (const TableCase& table : tableCases()) {
        SCOPED_TRACE(caseName(table));
        // The quotes in the message make leading and trailing blanks visible when a case fails.
        for (const char* code : kMisses)
            EXPECT_EQ(table.locale.territories().lookup(QString::fromUtf8(code)), nullptr) << '"' << code << '"';
    }
}

} // namespace
