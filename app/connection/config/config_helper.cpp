/*
 * Swaps a configuration's remote rule sets for local files. The text entry point decodes, hands
 * over to the one for decoded configurations and encodes the result. That one records and saves
 * the address map, then awaits the rewrite, which collects file names, has the files prepared and
 * changes the entries whose file passes the check. The map is one process-wide value, replaced on
 * each run.
 */
#include "connection/config/config_helper.h"

#include "connection/config/rule_set_environment.h"
#include "connection/config/rule_set_seeding.h"
#include "connection/connection_logging.h"

#include <QCoro/QCoroFuture>

namespace quorval {

namespace {

RuleSetUrls& currentUrls()
{
    static RuleSetUrls urls;
    return urls;
}

bool isRemote(const Json& entry)
{
    if (!entry.is_object())
        return false;
    const auto type = entry.find("type");
    return type != entry.end() && type->is_string() && type->get_ref<const std::string&>() == "remote";
}

// The pointer leads into `config` and holds only while that object and its list stay in place. An
// empty list counts as none.
Json* ruleSetList(Json& config)
{
    const auto route = config.find("route");
    if (route == config.end() || !route->is_object())
        return nullptr;
    const auto ruleSets = route->find("rule_set");
    if (ruleSets == route->end() || !ruleSets->is_array() || ruleSets->empty())
        return nullptr;
    return &*ruleSets;
}

} // namespace

const RuleSetUrls& ConfigHelper::ruleSetUrls()
{
    return currentUrls();
}

void ConfigHelper::setRuleSetUrls(RuleSetUrls urls)
{
    currentUrls() = std::move(urls);
}

void ConfigHelper::resetForTesting()
{
    currentUrls().clear();
}

QCoro::Task<QString> ConfigHelper::useLocalRuleSets(QString text)
{
    try {
        // `text` is only read here, never moved from, so the return after the catch still has the
        // whole input.
        DecodedConfig decoded = decodeConfigText(text);
        if (!decoded)
            throw std::runtime_error(decoded.error);
        auto rewrite = useLocalRuleSetsIn(std::move(*decoded.config));
        const Json config = co_await std::move(rewrite);
        co_return encodeConfigText(config);
    } catch (const std::exception& error) {
        qCDebug(lcConnectionConfig).noquote()
            << QStringLiteral("ConfigHelper: local rule-set rewrite skipped: ") + QString::fromUtf8(error.what());
    }
    co_return text;
}

QCoro::Task<Json> ConfigHelper::useLocalRuleSetsIn(Json config)
{
    // Has to come before the rewrite, which erases "url" from the entries it turns local.
    RuleSetUrls urls = collectRuleSetUrls(config);
    setRuleSetUrls(urls);
    saveRuleSetUrls(urls);
    auto rewrite = RuleSetHelper::rewriteRuleSets(std::move(config));
    Json rewritten = co_await std::move(rewrite);
    co_return rewritten;
}

QCoro::Task<Json> RuleSetHelper::rewriteRuleSets(Json config)
{
    try {
        // Points into the coroutine's own `config`, so it stays valid across both waits below.
        Json* ruleSets = ruleSetList(config);
        if (!ruleSets)
            co_return config;
        const RuleSetEnvironment environment = ruleSetEnvironment();
        auto askFolder = environment.ruleSetDir();
        const std::optional<QString> folder = co_await std::move(askFolder);
        if (!folder || folder->isEmpty())
            co_return config;

        std::vector<std::string> names;
        for (const Json& entry : *ruleSets) {
            if (!isRemote(entry))
                continue;
            if (std::optional<std::string> name = ruleSetFileName(entry))
                names.push_back(std::move(*name));
        }
        if (names.empty())
            co_return config;
        QFuture<void> preparation = prepareRuleSets(*folder, names);
        co_await preparation;

        // Each file is checked again after the preparation. An entry whose file is still not valid
        // stays remote, so one bad file does not hold back the others.
        for (Json& entry : *ruleSets) {
            if (!isRemote(entry))
                continue;
            const std::optional<std::string> name = ruleSetFileName(entry);
            if (!name || !isValidRuleSetFile(ruleSetFilePath(*folder, *name)))
                continue;
            entry["type"] = "local";
            // The core resolves this against its base folder, the folder
            // that holds "rules", whatever the platform's separator.
            entry["path"] = "rules/" + *name;
            // These keys describe a download, which a local entry no longer makes.
            entry.erase("url");
            entry.erase("download_detour");
            entry.erase("update_interval");
        }
    } catch (const std::exception& error) {
        qCDebug(lcConnectionConfig).noquote()
            << QStringLiteral("RuleSetHelper.rewriteRuleSets failed: ") + QString::fromUtf8(error.what());
    }
    co_return config;
}

} // namespace quorval
