// The message data itself, before any code is generated from it: every
// message in every variant, the same placeholders as English, no hidden
// characters, and no text left in English by accident.

#include "l10n_data.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

using namespace testing_l10n;

namespace {

const std::vector<std::string> kExpectedLanguages = {"ar", "bn", "de", "en", "es", "fa", "fil", "fr", "hi", "id", "it",
    "ja", "jv", "km", "ko", "ms", "my", "pt", "ru", "ta", "te", "th", "tr", "ur", "vi", "zh", "zh_SG"};

const std::set<std::string> kCategories = {"zero", "one", "two", "few", "many", "other"};
const std::set<std::string> kExactCounts = {"=0", "=1", "=2"};

std::set<std::string> argNames(const Message& message)
{
    std::set<std::string> names;
    for (const auto& [name, type] : message.args)
        names.insert(name);
    return names;
}

} // namespace

TEST(MessageData, HasTheTwentySevenVariantsInOrder)
{
    EXPECT_EQ(l10nData().languages, kExpectedLanguages);
    EXPECT_FALSE(l10nData().messages.empty());
}

TEST(MessageData, EveryMessageExistsInEveryVariant)
{
    const L10nData& data = l10nData();
    for (const std::string& code : data.languages) {
        for (const Message& message : data.messages) {
            const bool own = data.tables.at(code).contains(message.id);
            // Only Simplified Chinese may inherit, from Traditional.
            if (code != "zh_SG") {
                EXPECT_TRUE(own) << code << ": " << message.id << " is missing";
            }
            EXPECT_NE(data.value(code, message.id), nullptr) << code << ": " << message.id;
        }
        for (const auto& [id, value] : data.tables.at(code).items()) {
            EXPECT_NE(data.message(id), nullptr) << code << ": unknown message " << id;
        }
    }
}

TEST(MessageData, SimplifiedChineseHoldsOnlyWhatDiffersFromTraditional)
{
    const L10nData& data = l10nData();
    for (const auto& [id, value] : data.tables.at("zh_SG").items()) {
        EXPECT_NE(value, data.tables.at("zh").at(id)) << id << " repeats the Traditional text";
    }
}

TEST(MessageData, IdsAreUniqueAndLowerCamel)
{
    std::set<std::string> seen;
    for (const Message& message : l10nData().messages) {
        EXPECT_TRUE(seen.insert(message.id).second) << message.id << " twice";
        EXPECT_TRUE(std::islower(static_cast<unsigned char>(message.id.front()))) << message.id;
        EXPECT_EQ(message.id.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
            std::string::npos)
            << message.id;
    }
}

TEST(MessageData, ValuesHaveTheShapeOfTheirKind)
{
    const L10nData& data = l10nData();
    for (const Message& message : data.messages) {
        for (const std::string& code : data.languages) {
            const Json* value = data.value(code, message.id);
            if (!value)
                continue;
            if (message.kind != "plural") {
                EXPECT_TRUE(value->is_string()) << code << ": " << message.id;
                continue;
            }
            ASSERT_TRUE(value->is_object()) << code << ": " << message.id;
            EXPECT_TRUE(value->contains("other")) << code << ": " << message.id << " has no other form";
            for (const auto& [form, text] : value->items()) {
                EXPECT_TRUE(kCategories.contains(form) || kExactCounts.contains(form))
                    << code << ": " << message.id << ": form " << form;
                EXPECT_TRUE(text.is_string()) << code << ": " << message.id << ": " << form;
            }
        }
    }
}

TEST(MessageData, EnglishTextIsTheManifestsText)
{
    for (const Message& message : l10nData().messages) {
        EXPECT_EQ(mainText(*l10nData().value("en", message.id)), message.english) << message.id;
    }
}

// A category form shows the number where English does; a form for an
// exact count may write the count out ("1 day remaining", "Expired").
TEST(MessageData, PlaceholdersAreTheEnglishOnesInEveryVariant)
{
    const L10nData& data = l10nData();
    for (const Message& message : data.messages) {
        const std::set<std::string> english = placeholders(message.english);
        const std::set<std::string> args = argNames(message);
        for (const std::string& name : english) {
            EXPECT_TRUE(args.contains(name)) << message.id << ": {" << name << "} is no argument";
        }
        for (const std::string& code : data.languages) {
            const Json* value = data.value(code, message.id);
            if (!value)
                continue;
            if (!value->is_object()) {
                EXPECT_EQ(placeholders(value->get<std::string>()), english) << code << ": " << message.id;
                continue;
            }
            for (const auto& [form, text] : value->items()) {
                const std::set<std::string> found = placeholders(text.get<std::string>());
                if (kExactCounts.contains(form)) {
                    EXPECT_TRUE(std::includes(english.begin(), english.end(), found.begin(), found.end()))
                        << code << ": " << message.id << ": " << form;
                } else {
                    EXPECT_EQ(found, english) << code << ": " << message.id << ": " << form;
                }
            }
        }
    }
}

TEST(MessageData, TextsMarkedTheSameInAllLanguagesAreIdentical)
{
    const L10nData& data = l10nData();
    int marked = 0;
    for (const Message& message : data.messages) {
        if (!message.sameInAll)
            continue;
        ++marked;
        for (const std::string& code : data.languages) {
            EXPECT_EQ(*data.value(code, message.id), *data.value("en", message.id)) << code << ": " << message.id;
        }
    }
    EXPECT_GE(marked, 2); // the poster's bare number and the verification address
}

// The files show every character: a zero-width non-joiner, a no-break
// space or a direction mark is written as a \u escape, never raw.
TEST(MessageData, NoRawInvisibleCharacterInTheFiles)
{
    std::vector<std::string> files = {"manifest.json", "same_as_english.json"};
    for (const std::string& code : l10nData().languages)
        files.push_back(code + ".json");
    for (const std::string& name : files) {
        QFile file(dataFolder() + QLatin1Char('/') + QString::fromStdString(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = file.readAll();
        const QString text = QString::fromUtf8(bytes);
        EXPECT_EQ(text.toUtf8(), bytes) << name << " is not valid UTF-8";
        int line = 1;
        for (const char32_t c : text.toUcs4()) {
            if (c == U'\n') {
                ++line;
                continue;
            }
            const QChar::Category category = QChar::category(c);
            const bool invisible = category == QChar::Other_Format || category == QChar::Other_Control
                || category == QChar::Separator_Line || category == QChar::Separator_Paragraph
                || category == QChar::Other_PrivateUse || category == QChar::Other_NotAssigned
                || (category == QChar::Separator_Space && c != U' ') || (c >= 0xFE00 && c <= 0xFE0F);
            EXPECT_FALSE(invisible) << name << ":" << line << ": raw U+" << std::hex << std::uppercase
                                    << static_cast<unsigned>(c);
        }
    }
}

TEST(MessageData, PersianNonJoinersSurviveAsCharacters)
{
    // The files escape them; the loaded text holds the character itself.
    bool found = false;
    for (const auto& [id, value] : l10nData().tables.at("fa").items())
        found = found || value.dump().find("\xe2\x80\x8c") != std::string::npos;
    EXPECT_TRUE(found) << "no zero-width non-joiner in any Persian text";
}

// A text of another language equal to the English one is a name, a code
// or a true cognate that the allowlist names; anything else is a text left
// untranslated.
TEST(MessageData, TextsEqualToEnglishAreAllowlisted)
{
    const L10nData& data = l10nData();
    for (const std::string& code : data.languages) {
        if (code == "en")
            continue;
        const std::set<std::string>& allowed
            = data.sameAsEnglish.contains(code) ? data.sameAsEnglish.at(code) : std::set<std::string> {};
        for (const Message& message : data.messages) {
            if (message.sameInAll)
                continue;
            const bool same = mainText(*data.value(code, message.id)) == message.english;
            if (same) {
                EXPECT_TRUE(allowed.contains(message.id))
                    << code << ": " << message.id << " is the English text \"" << message.english << "\"";
            } else {
                EXPECT_FALSE(allowed.contains(message.id))
                    << code << ": " << message.id << " is allowlisted but translated: drop it from the list";
            }
        }
        for (const std::string& id : allowed) {
            EXPECT_NE(data.message(id), nullptr) << code << ": allowlisted unknown message " << id;
        }
    }
}

// Two messages with one English text are two roles, and for these the
// languages tell them apart (the application's two names, a person's and
// a thing's name, the theme mode and the system language).
TEST(MessageData, MessagesSharingAnEnglishTextDifferSomewhere)
{
    const L10nData& data = l10nData();
    for (const std::string english : {"Quorval", "Name", "System"}) {
        std::vector<std::string> ids;
        for (const Message& message : data.messages) {
            if (message.english == english && message.kind == "plain")
                ids.push_back(message.id);
        }
        ASSERT_EQ(ids.size(), 2u) << english;
        bool differ = false;
        for (const std::string& code : data.languages)
            differ = differ || *data.value(code, ids[0]) != *data.value(code, ids[1]);
        EXPECT_TRUE(differ) << ids[0] << " and " << ids[1] << " (\"" << english << "\") are the same in every language";
    }
}

namespace {

// Every text of a language, forms of plural messages one by one.
std::vector<std::pair<std::string, QString>> textsOf(const std::string& code, const std::set<std::string>& areas = {})
{
    std::vector<std::pair<std::string, QString>> out;
    for (const Message& message : l10nData().messages) {
        if (!areas.empty() && !areas.contains(message.area))
            continue;
        const Json& value = *l10nData().value(code, message.id);
        if (value.is_object()) {
            for (const auto& [form, text] : value.items())
                out.emplace_back(message.id + " " + form, QString::fromStdString(text.get<std::string>()));
        } else {
            out.emplace_back(message.id, QString::fromStdString(value.get<std::string>()));
        }
    }
    return out;
}

const std::set<std::string> kShellAreas = {"shell", "counts", "params"};

} // namespace

// Right-to-left texts are stored in logical order; the paragraph gives the
// direction, so no text carries direction marks or embeddings.
TEST(MessageTypography, NoDirectionMarks)
{
    const QRegularExpression marks(
        QStringLiteral("[\\x{200E}\\x{200F}\\x{061C}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    for (const std::string& code : l10nData().languages) {
        for (const auto& [id, text] : textsOf(code))
            EXPECT_FALSE(text.contains(marks)) << code << ": " << id;
    }
}

TEST(MessageTypography, NoSpacesBetweenChineseOrJapaneseWords)
{
    const QRegularExpression spaced(
        QStringLiteral("[\\p{Han}\\p{Hiragana}\\p{Katakana}\\x{3000}-\\x{303F}\\x{FF00}-\\x{FFEF}] "
                       "[\\p{Han}\\p{Hiragana}\\p{Katakana}\\x{3000}-\\x{303F}\\x{FF00}-\\x{FFEF}]"));
    for (const std::string code : {"ja", "zh", "zh_SG"}) {
        for (const auto& [id, text] : textsOf(code))
            EXPECT_FALSE(text.contains(spaced)) << code << ": " << id << ": " << text.toStdString();
    }
}

// The shell's, count and parameterised messages: one ellipsis character
// (the English and Simplified Chinese waiting texts keep their written
// three full stops), French spacing before high punctuation, and no
// straight double quotes outside English.
TEST(MessageTypography, ShellCountAndParameterisedMessages)
{
    const QRegularExpression frenchTight(QStringLiteral("[^ \\x{00A0}\\x{202F}][:;!?»]|«[^ \\x{00A0}\\x{202F}]"));
    for (const std::string& code : l10nData().languages) {
        for (const auto& [id, text] : textsOf(code, kShellAreas)) {
            if (code == "en")
                continue;
            const bool writtenDots = code == "zh_SG" && id == "pleaseWaitSeconds";
            if (!writtenDots) {
                EXPECT_FALSE(text.contains(QStringLiteral("..."))) << code << ": " << id;
            }
            EXPECT_FALSE(text.contains(QLatin1Char('"'))) << code << ": " << id;
            if (code == "fr") {
                EXPECT_FALSE(text.contains(frenchTight)) << id << ": " << text.toStdString();
            }
        }
    }
}

// Every language's own punctuation, in every message not fixed in all
// languages: no straight double quotes outside English, French spacing
// before high punctuation, the Arabic comma, semicolon and question mark
// in Arabic, Persian and Urdu, full-width marks in Chinese and Japanese,
// Spanish opening marks, and the sentence stops of Hindi, Bengali, Urdu
// and Burmese.
TEST(MessageTypography, PunctuationOfEachScript)
{
    const QRegularExpression frenchTight(QStringLiteral("[^ \\x{00A0}\\x{202F}][:;!?»]|«[^ \\x{00A0}\\x{202F}]"));
    const QRegularExpression latinRtlMarks(QStringLiteral("[,;?]"));
    // A colon followed by a space is the ASCII form left before a Latin
    // link or code; the full-width one takes none.
    const QRegularExpression latinCjkMarks(QStringLiteral("[,;?!]|:(?! )"));
    const QRegularExpression asciiStop(QStringLiteral("(?<!\\.)\\.(?!\\.)(?= |$)"));
    const std::set<std::string> rtl = {"ar", "fa", "ur"};
    const std::set<std::string> cjk = {"ja", "zh", "zh_SG"};
    const std::set<std::string> ownStop = {"hi", "bn", "ur", "my"};
    for (const std::string& code : l10nData().languages) {
        if (code == "en")
            continue;
        for (const auto& [id, text] : textsOf(code)) {
            const Message* message = l10nData().message(id.substr(0, id.find(' ')));
            if (message->sameInAll || text == QString::fromStdString(message->english))
                continue;
            const std::string where = code + ": " + id + ": " + text.toStdString();
            EXPECT_FALSE(text.contains(QLatin1Char('"'))) << where;
            if (code == "fr") {
                EXPECT_FALSE(text.contains(frenchTight)) << where;
            }
            if (rtl.contains(code)) {
                EXPECT_FALSE(text.contains(latinRtlMarks)) << where;
            }
            if (cjk.contains(code)) {
                EXPECT_FALSE(text.contains(latinCjkMarks)) << where;
            }
            if (code == "es") {
                EXPECT_EQ(text.contains(QLatin1Char('?')), text.contains(QChar(0x00BF))) << where;
                EXPECT_EQ(text.contains(QLatin1Char('!')), text.contains(QChar(0x00A1))) << where;
            }
            if (ownStop.contains(code)) {
                EXPECT_FALSE(text.contains(asciiStop)) << where;
            }
        }
    }
}
