#include "connection/config/rule_set_files.h"

#include "connection/config/rule_set_environment.h"
#include "core/json_read.h"
#include "core/key_value_store.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <unordered_map>

namespace quorval {

namespace {

constexpr std::string_view kSuffix = ".srs";

bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'
        || c == '_';
}

} // namespace

bool isRuleSetFileName(std::string_view name)
{
    // The name becomes part of a path: no separators, no parent steps, no
    // drive letters, control characters or NUL.
    if (name.size() < kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix)
        return false;
    if (name.find("..") != std::string_view::npos)
        return false;
    for (const char c : name) {
        if (!isNameCharacter(c))
            return false;
    }
    return true;
}

std::optional<std::string> ruleSetFileName(const Json& entry)
{
    if (!entry.is_object())
        return std::nullopt;
    const auto url = entry.find("url");
    if (url == entry.end() || !url->is_string() || url->get_ref<const std::string&>().empty())
        return std::nullopt;
    const QUrl parsed(QString::fromStdString(url->get<std::string>()), QUrl::StrictMode);
    if (!parsed.isValid())
        return std::nullopt;
    // The encoded path keeps an encoded "/" inside its segment.
    const QString path = parsed.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        return std::nullopt;
    const QString lastSegment = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const std::string name = QUrl::fromPercentEncoding(lastSegment.toLatin1()).toStdString();
    if (!isRuleSetFileName(name))
        return std::nullopt;
    return name;
}

bool hasRuleSetHeader(QByteArrayView bytes)
{
    return bytes.size() >= 4 && bytes[0] == 'S' && bytes[1] == 'R' && bytes[2] == 'S';
}

bool isValidRuleSetFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return hasRuleSetHeader(head);
}

QString ruleSetFilePath(const QString& folder, const std::string& name)
{
    return folder + QDir::separator() + QString::fromStdString(name);
}

RuleSetUrls collectRuleSetUrls(const Json& config)
{
    RuleSetUrls urls;
    try {
        const auto route = config.find("route");
        if (route == config.end() || !route->is_object())
            return urls;
        const auto ruleSets = route->find("rule_set");
        if (ruleSets == route->end() || !ruleSets->is_array())
            return urls;
        // A name named again keeps its place and takes the later URL. The
        // map's own look-up searches its keys, so a long list of sets would
        // cost its length for each one.
        std::unordered_map<std::string, std::size_t> places;
        for (const Json& entry : *ruleSets) {
            const std::optional<std::string> name = ruleSetFileName(entry);
            if (!name)
                continue;
            std::string url = entry.at("url").get<std::string>();
            const auto [place, added] = places.try_emplace(*name, urls.size());
            if (added)
                urls.emplace_back(*name, std::move(url));
            else
                (urls.begin() + static_cast<std::ptrdiff_t>(place->second))->second = std::move(url);
        }
    } catch (const std::exception&) {
        // What was collected so far stands.
    }
    return urls;
}

void saveRuleSetUrls(const RuleSetUrls& urls)
{
    if (urls.empty())
        return;
    try {
        KeyValueStore* store = ruleSetEnvironment().openStore();
        if (!store)
            return;
        Json object = Json::object();
        // The names are distinct already.
        auto& members = object.get_ref<Json::object_t&>();
        for (const auto& [name, url] : urls)
            members.emplace_back(name, url);
        const QString text = QString::fromStdString(object.dump());
        // Every build saves the map; a commit to disk only when it changed.
        const StoreRead<QString> stored = store->getString(rule_set_keys::urlsJson);
        if (!stored.hasValue() || stored.value() != text)
            store->setString(rule_set_keys::urlsJson, text);
    } catch (const std::exception&) {
    }
}

RuleSetUrls loadRuleSetUrls()
{
    RuleSetUrls urls;
    try {
        KeyValueStore* store = ruleSetEnvironment().openStore();
        if (!store)
            return urls;
        const StoreRead<QString> stored = store->getString(rule_set_keys::urlsJson);
        if (!stored.hasValue() || stored.value().isEmpty())
            return urls;
        const Json object = parseJsonText(stored.value().toStdString()).value_or(Json());
        if (!object.is_object())
            return urls;
        for (const auto& [name, url] : object.items()) {
            // The names become paths in the rule-set folder: only names that
            // ruleSetFileName could have given are taken back.
            if (url.is_string() && !url.get_ref<const std::string&>().empty() && isRuleSetFileName(name))
                urls.emplace_back(name, url.get<std::string>());
        }
    } catch (const std::exception&) {
        urls.clear();
    }
    return urls;
}

} // namespace quorval
