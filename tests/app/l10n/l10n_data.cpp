/*
 * Reads the message data from JSON files once and gives the tests lookups and shared checks over
 * it. l10nData() loads the manifest first, then one table for each language it lists, then the
 * list of texts allowed to equal the English; later calls return the same object. The lookups hand
 * out pointers into that object, so they stay valid while tests run. The expect functions find
 * messages by area and English text and compare them after comparable() has evened out invisible
 * differences.
 */
#include "l10n_data.h"

#include <QFile>

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

namespace testing_l10n {

namespace {

// Throws when the file cannot be opened, and the parser throws on malformed text, so broken data
// stops a test instead of looking like empty tables.
Json readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return Json::parse(file.readAll().toStdString());
}

// Matches a name in braces that starts with a letter, with the bare name as group 1: {code} gives
// code, while {0} is left as text. The pattern is static because regex iterators keep a pointer to
// it.
const std::regex& placeholderPattern()
{
    static const std::regex pattern(R"(\{([A-Za-z][A-Za-z0-9]*)\})");
    return pattern;
}

} // namespace

QString dataFolder()
{
    return QStringLiteral(QUORVAL_L10N_DATA_DIR);
}

const L10nData& l10nData()
{
    // If loading throws, the static stays uninitialised and the next call tries again, so each
    // test that needs the data fails for itself.
    static const L10nData data = [] {
        L10nData loaded;
        const Json manifest = readJson(dataFolder() + QStringLiteral("/manifest.json"));
        loaded.languages = manifest.at("languages").get<std::vector<std::string>>();
        for (const Json& entry : manifest.at("messages")) {
            Message message;
            message.id = entry.at("id").get<std::string>();
            message.kind = entry.at("kind").get<std::string>();
            // Arguments are optional and default to an empty array, as plural and sameInAll have
            // defaults below. Fields read with at() are required and throw when absent.
            for (const Json& arg : entry.value("args", Json::array()))
                message.args.emplace_back(arg.at("name").get<std::string>(), arg.at("type").get<std::string>());
            message.plural = entry.value("plural", std::string());
            message.english = entry.at("en").get<std::string>();
            message.area = entry.at("area").get<std::string>();
            message.sameInAll = entry.value("sameInAll", false);
            loaded.messages.push_back(std::move(message));
        }
        for (const std::string& code : loaded.languages) {
            const Json table
                = readJson(dataFolder() + QLatin1Char('/') + QString::fromStdString(code) + QStringLiteral(".json"));
            loaded.tables[code] = table.at("messages");
        }
        const Json allowed = readJson(dataFolder() + QStringLiteral("/same_as_english.json"));
        for (const auto& [code, ids] : allowed.at("languages").items())
            loaded.sameAsEnglish[code] = ids.get<std::set<std::string>>();
        return loaded;
    }();
    return data;
}

// Returns null for an unknown id; the pointer stays valid as long as the data object does.
const Message* L10nData::message(const std::string& id) const
{
    for (const Message& message : messages) {
        if (message.id == id)
            return &message;
    }
    return nullptr;
}

// Returns null when the language has no table or the id is in none that applies.
const Json* L10nData::value(const std::string& code, const std::string& id) const
{
    const auto table = tables.find(code);
    if (table == tables.end())
        return nullptr;
    if (const auto found = table->second.find(id); found != table->second.end())
        return &*found;
    // The zh_SG table may leave out what it shares with zh. The second call passes zh, so it
    // cannot recurse further.
    return code == "zh_SG" ? value("zh", id) : nullptr;
}

// Returns a set, so order and repetition are lost: "{a} of {b}, {a}" gives a and b. Two
// translations can thus be compared although they place the names differently.
std::set<std::string> placeholders(const std::string& text)
{
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholderPattern()); it != std::sregex_iterator();
         ++it)
        names.insert((*it)[1].str());
    return names;
}

// Plural messages are stored as an object of forms, of which other has to exist; the rest are
// plain strings.
std::string mainText(const Json& value)
{
    return value.is_object() ? value.at("other").get<std::string>() : value.get<std::string>();
}

// Drops invisible format characters such as direction marks and turns each space separator, the
// no-break space among them, into a plain space. Texts that look alike then compare equal. Working
// on UCS-4 keeps characters outside the basic plane whole.
QString comparable(const QString& text)
{
    QString out;
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Format)
            continue;
        if (category == QChar::Separator_Space)
            out += QLatin1Char(' ');
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

// Copies the text in a single pass and never scans inserted values again: "Hi {name}" with name
// set to "x{code}" gives "Hi x{code}". A placeholder without a value stays as it is.
std::string substitute(const std::string& text, const std::map<std::string, std::string>& values)
{
    std::string out;
    auto last = text.cbegin();
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholderPattern()); it != std::sregex_iterator();
         ++it) {
        // last marks the end of the previous match, so this copies the plain text between two
        // placeholders; the append after the loop adds the tail.
        out.append(last, (*it)[0].first);
        const auto found = values.find((*it)[1].str());
        out += found != values.end() ? found->second : (*it)[0].str();
        last = (*it)[0].second;
    }
    out.append(last, text.cend());
    return out;
}

std::vector<const Message*> plainMessagesWithText(const std::string& area, const std::string& english)
{
    std::vector<const Message*> out;
    for (const Message& message : l10nData().messages) {
        if (message.area == area && message.kind == "plain" && message.english == english)
            out.push_back(&message);
    }
    return out;
}

// Gives an empty string both for a missing message and for one with plural forms, so callers have
// to check for it.
QString plainTextIn(const std::string& code, const Message& message)
{
    const Json* value = l10nData().value(code, message.id);
    if (!value || !value->is_string())
        return {};
    return comparable(QString::fromStdString(value->get<std::string>()));
}

// Checks texts that stay English everywhere except in the languages a row lists, where they have
// to differ.
void expectFixedTexts(const std::string& area, const std::vector<FixedText>& rows)
{
    const L10nData& data = l10nData();
    for (const FixedText& row : rows) {
        SCOPED_TRACE(row.english);
        const auto messages = plainMessagesWithText(area, row.english);
        // The English text has to identify one message within the area. A failure here leaves the
        // function, so the remaining rows are not checked.
        ASSERT_EQ(messages.size(), 1u);
        const Message& message = *messages.front();
        // The manifest's flag has to agree with the row: it is set exactly when no language is
        // excepted.
        EXPECT_EQ(message.sameInAll, row.except.empty());
        const QString english = comparable(QString::fromUtf8(row.english));
        for (const std::string& code : data.languages) {
            const QString text = plainTextIn(code, message);
            ASSERT_FALSE(text.isEmpty()) << code;
            if (row.except.contains(code))
                EXPECT_NE(text, english) << code;
            else
                EXPECT_EQ(text, english) << code;
        }
    }
}

// Pins single translations word for word, up to the differences that comparable() removes.
void expectFixedTranslations(const std::string& area, const std::vector<FixedTranslation>& rows)
{
    for (const FixedTranslation& row : rows) {
        SCOPED_TRACE(std::string(row.code) + " " + row.english);
        const auto messages = plainMessagesWithText(area, row.english);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(plainTextIn(row.code, *messages.front()), comparable(QString::fromUtf8(row.text)));
    }
}

// Compares as multisets, so a text used by two messages has to be listed twice, and both missing
// and extra messages fail. Order does not matter.
void expectAreaEnglishTexts(const std::string& area, std::span<const char* const> english)
{
    const std::multiset<std::string> expected(english.begin(), english.end());
    std::multiset<std::string> found;
    for (const Message& message : l10nData().messages) {
        if (message.area != area)
            continue;
        EXPECT_EQ(message.kind, "plain") << message.id;
        found.insert(message.english);
    }
    EXPECT_EQ(found, expected);
}

} // namespace testing_l10n
