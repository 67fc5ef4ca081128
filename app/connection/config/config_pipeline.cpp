/*
 * Builds the configuration in a fixed order: selector defaults, then the attached reorderer, then
 * local rule sets. The usual path keeps one decoded configuration and turns it into text only for
 * the reorderer and at the end. A text that does not decode, or a result that does not encode,
 * goes through the text versions of the steps instead. The reorderer is one process-wide pointer,
 * read anew on each build. Two text helpers stand beside this path, one for the cache file and one
 * for selector defaults without an outbound.
 */
#include "connection/config/config_pipeline.h"

#include "connection/config/config_helper.h"
#include "connection/connection_logging.h"
#include "core/config_text.h"

#include <unordered_set>

namespace quorval {

namespace {

ConfigReorderer*& reordererSlot()
{
    static ConfigReorderer* reorderer = nullptr;
    return reorderer;
}

// A missing key and a value of another type both give false, so callers need to check only that
// they hold an object.
bool hasText(const Json& object, const char* key, const char* text)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() && found->get_ref<const std::string&>() == text;
}

std::string zoneTag(const std::optional<QString>& zone)
{
    return zone && !zone->isEmpty() ? zone->toStdString() : std::string("auto");
}

// False, with the configuration untouched, when "outbounds" is not a list
// of objects.
bool applySelectorDefaultsIn(Json& config, bool globalRouteMode, const std::string& zone)
{
    const auto outbounds = config.find("outbounds");
    // Nothing to set counts as success, not as a refusal.
    if (outbounds == config.end())
        return true;
    if (!outbounds->is_array())
        return false;
    // All entries are checked before the first is written, so a bad one at the end cannot leave
    // earlier ones changed.
    for (const Json& outbound : *outbounds) {
        if (!outbound.is_object())
            return false;
    }
    for (Json& outbound : *outbounds) {
        if (!hasText(outbound, "type", "selector"))
            continue;
        // Written whether or not it is a member: the core reports its own
        // errors at start.
        if (hasText(outbound, "tag", "Proxy"))
            outbound["default"] = zone;
        else if (hasText(outbound, "tag", "DomesticSplit"))
            outbound["default"] = globalRouteMode ? "Proxy" : "direct-out";
    }
    return true;
}

void logNotAttached()
{
    // As node selection reports a decision it could not make.
    qCDebug(lcNodeSelectionStep).noquote()
        << "NodeSelection: connect: reordered=false reason=not-attached stage=0 promoted=0 failed-last=0 nodes=0";
}

QCoro::Task<QString> reorderStep(QString text, std::optional<QString> zone)
{
    if (ConfigReorderer* reorderer = reordererSlot()) {
        auto reorder = reorderer->reorderSafely(text, std::move(zone));
        QString reordered = co_await std::move(reorder);
        co_return reordered;
    }
    logNotAttached();
    co_return text;
}

// The three steps one after another on the text, each decoding and
// encoding on its own.
QCoro::Task<QString> buildFromText(QString text, bool globalRouteMode, std::optional<QString> zone)
{
    // Reads `zone` before the next line moves it away.
    const QString withDefaults = applySelectorDefaults(text, globalRouteMode, zone);
    auto reorder = reorderStep(withDefaults, std::move(zone));
    const QString reordered = co_await std::move(reorder);
    auto localRuleSets = ConfigHelper::useLocalRuleSets(reordered);
    QString built = co_await std::move(localRuleSets);
    co_return built;
}

} // namespace

void setConfigReorderer(ConfigReorderer* reorderer)
{
    reordererSlot() = reorderer;
}

ConfigReorderer* configReorderer()
{
    return reordererSlot();
}

QString applySelectorDefaults(const QString& text, bool globalRouteMode, const std::optional<QString>& zone)
{
    try {
        DecodedConfig decoded = decodeConfigText(text);
        // A refused edit returns the input itself, not an encoded copy, so not even its spacing
        // changes.
        if (!decoded || !applySelectorDefaultsIn(*decoded.config, globalRouteMode, zoneTag(zone)))
            return text;
        return encodeConfigText(*decoded.config);
    } catch (const std::exception&) {
        return text;
    }
}

QString disableCacheFile(const QString& text)
{
    try {
        DecodedConfig decoded = decodeConfigText(text);
        if (!decoded)
            return text;
        Json& config = *decoded.config;
        // Only an existing "cache_file" object is switched off. Nothing is added where either
        // level is missing or is not an object.
        if (const auto experimental = config.find("experimental");
            experimental != config.end() && experimental->is_object()) {
            if (const auto cacheFile = experimental->find("cache_file");
                cacheFile != experimental->end() && cacheFile->is_object())
                (*cacheFile)["enabled"] = false;
        }
        return encodeConfigText(config);
    } catch (const std::exception&) {
        return text;
    }
}

std::optional<QString> missingDefaultOutbound(const QString& text)
{
    const DecodedConfig decoded = decodeConfigText(text);
    if (!decoded)
        return std::nullopt;
    const auto outbounds = decoded.config->find("outbounds");
    if (outbounds == decoded.config->end() || !outbounds->is_array())
        return std::nullopt;
    // Tags are gathered in a pass of their own, because a selector may name an outbound that
    // stands after it.
    std::unordered_set<std::string> tags;
    for (const Json& outbound : *outbounds) {
        if (const auto tag = outbound.is_object() ? outbound.find("tag") : outbound.end();
            outbound.is_object() && tag != outbound.end() && tag->is_string())
            tags.insert(tag->get<std::string>());
    }
    for (const Json& outbound : *outbounds) {
        if (!outbound.is_object() || !hasText(outbound, "type", "selector"))
            continue;
        const auto found = outbound.find("default");
        if (found == outbound.end() || !found->is_string())
            continue;
        const std::string& tag = found->get_ref<const std::string&>();
        // The first miss in list order is returned. With a selector whose default is "zone-a" and
        // outbounds tagged "Proxy" and "auto", the result is "zone-a"; an empty default is passed
        // over.
        if (!tag.empty() && !tags.contains(tag))
            return QString::fromStdString(tag);
    }
    return std::nullopt;
}

QCoro::Task<QString> buildConfig(QString text, bool globalRouteMode, std::optional<QString> zone)
{
    // The configuration is decoded once and encoded once where no step
    // needs the text in between: the result is the same as the steps'
    // one after another, at a third of the cost.
    DecodedConfig decoded = decodeConfigText(text);
    if (!decoded) {
        auto fromText = buildFromText(std::move(text), globalRouteMode, std::move(zone));
        QString built = co_await std::move(fromText);
        co_return built;
    }
    Json config = std::move(*decoded.config);
    const bool withDefaults = applySelectorDefaultsIn(config, globalRouteMode, zoneTag(zone));

    if (ConfigReorderer* reorderer = reordererSlot()) {
        // When the defaults were refused, `config` is untouched and `text` still says the same, so
        // it goes out without being encoded.
        const QString given = withDefaults ? encodeConfigText(config) : text;
        // `zone` is copied here, not moved, since the fallback at the end may need it again.
        auto reorder = reorderer->reorderSafely(given, zone);
        const QString reordered = co_await std::move(reorder);
        // A shared buffer means equal text and saves the full comparison. Only a text that really
        // differs is decoded again; otherwise `config` already holds the same content and goes on
        // below.
        if (!reordered.isSharedWith(given) && reordered != given) {
            auto localRuleSets = ConfigHelper::useLocalRuleSets(reordered);
            QString built = co_await std::move(localRuleSets);
            co_return built;
        }
    } else {
        logNotAttached();
    }

    auto localRuleSets = ConfigHelper::useLocalRuleSetsIn(std::move(config));
    const Json built = co_await std::move(localRuleSets);
    try {
        co_return encodeConfigText(built);
    } catch (const std::exception&) {
        // Not reached for a configuration that decoded; the steps one by one
        // give back what each could.
    }
    // `config` has been moved away by now, but `text` is still the original input. The steps start
    // over from it, so an attached reorderer is asked a second time.
    auto fromText = buildFromText(std::move(text), globalRouteMode, std::move(zone));
    QString fallback = co_await std::move(fromText);
    co_return fallback;
}

} // namespace quorval
