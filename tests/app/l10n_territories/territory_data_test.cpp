// The compiled tables reproduce the committed data byte for byte: the
// generator's escaping loses nothing, invisible characters included.

#include "territory_cases.h"

#include "l10n/territories/territory_names.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

using namespace testing_territories;
using quorval::TerritoryName;

namespace {

// A missing file gives a null value and malformed JSON a discarded one, since parsing is told not
// to throw. Neither is an object, so the caller's one check covers both.
nlohmann::json readData(const std::string& language)
{
    std::ifstream file(std::string(QUORVAL_TERRITORIES_DATA_DIR) + "/" + language + ".json");
    if (!file)
        return {};
    return nlohmann::json::parse(file, nullptr, false);
}

// Keeps "no form" apart from an empty form, so that the result compares directly with what form()
// reads from the data.
std::optional<std::string> utf8(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return text->toStdString();
}

std::optional<std::string> form(const nlohmann::json& forms, const char* key)
{
    if (!forms.contains(key))
        return std::nullopt;
    return forms[key].get<std::string>();
}

TEST(TerritoryData, CompiledTablesMatchTheData)
{
    for (const TableCase& table : tableCases()) {
        SCOPED_TRACE(caseName(table));
        const nlohmann::json data = readData(table.language);
        ASSERT_TRUE(data.is_object() && data.contains("territories"));
        const nlohmann::json& rows = data["territories"];
        const auto& names = table.locale.territories();
        // The loop below walks the data's rows only and would not notice an additional entry in
        // the compiled table; the equal sizes rule that out.
        EXPECT_EQ(names.entries().size(), rows.size());
        for (const auto& [code, forms] : rows.items()) {
            SCOPED_TRACE(code);
            const TerritoryName* entry = names.lookup(QString::fromStdString(code));
            // The entry is dereferenced below, so a missing one ends the whole test, later tables
            // included.
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->name().toStdString(), forms["name"].get<std::string>());
            // Two optionals are equal when both are empty or both hold the same text, so a form
            // present on one side only fails too.
            EXPECT_EQ(utf8(entry->shortName()), form(forms, "short"));
            EXPECT_EQ(utf8(entry->variantName()), form(forms, "variant"));
        }
    }
}

TEST(TerritoryData, InvisibleCharactersOfCldrAreKept)
{
    // The two words of the Persian short form of HK are joined by a zero-width
    // non-joiner.
    const TerritoryName* hongKong = quorval::TerritoryLocale::persian.territories().lookup(QStringLiteral("HK"));
    ASSERT_NE(hongKong, nullptr);
    ASSERT_TRUE(hongKong->shortName().has_value());
    // The character is invisible in an editor and in test output, so it is checked by its code
    // point.
    EXPECT_TRUE(hongKong->shortName()->contains(QChar(0x200C)));
}

} // namespace
