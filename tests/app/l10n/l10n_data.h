#pragma once

// The message data as the generator reads it: the manifest, one table per
// language variant and the allowlist of texts that may equal English.

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace testing_l10n {

using Json = nlohmann::ordered_json;

struct Message {
    std::string id;
    std::string kind; // plain, template, plural
    std::vector<std::pair<std::string, std::string>> args; // name, type
    std::string plural;
    std::string english;
    std::string area;
    bool sameInAll = false;
};

struct L10nData {
    std::vector<std::string> languages;
    std::vector<Message> messages;
    std::map<std::string, Json> tables; // code -> {id: text or forms}
    std::map<std::string, std::set<std::string>> sameAsEnglish; // code -> ids

    const Message* message(const std::string& id) const;
    // The language's value of a message; zh_SG falls back to zh. Null when
    // missing.
    const Json* value(const std::string& code, const std::string& id) const;
};

// The data folder given to the build; loaded once.
const L10nData& l10nData();
QString dataFolder();

// The {name} placeholders of a text.
std::set<std::string> placeholders(const std::string& text);

// A text's value as one string: the text, or for a plural message its
// other form.
std::string mainText(const Json& value);

// The text with format characters removed and every space character turned
// into U+0020: the form in which the fixed texts are compared.
QString comparable(const QString& text);

// A plain message that keeps its English text in every language but
// `except`, where it must differ.
struct FixedText {
    const char* english;
    std::set<std::string> except;
};

// A translation the product fixes word for word in one language.
struct FixedTranslation {
    const char* code;
    const char* english;
    const char* text;
};

// The English texts of `area`'s messages are exactly `english` (as a
// multiset), and every one is a plain message.
void expectAreaEnglishTexts(const std::string& area, std::span<const char* const> english);

// Checks each row against the plain messages of `area`.
void expectFixedTexts(const std::string& area, const std::vector<FixedText>& rows);
void expectFixedTranslations(const std::string& area, const std::vector<FixedTranslation>& rows);

// The plain messages of `area` whose English text is `english`.
std::vector<const Message*> plainMessagesWithText(const std::string& area, const std::string& english);

// A plain message's text in one language, ready to compare; empty when the
// language has none.
QString plainTextIn(const std::string& code, const Message& message);

// Each placeholder replaced by its value; nothing else touched.
std::string substitute(const std::string& text, const std::map<std::string, std::string>& values);

} // namespace testing_l10n
