/*
 * Turns the QUORVAL_SETTING_ macros into a BuildSettings value and hands out the one in force.
 * compiledIn() reads the macros, with lists split at semicolons and pairs at their first equals
 * sign. current() builds that value once and returns it unless overrideSlot() holds a replacement.
 * The slot is filled and emptied only by the functions under QUORVAL_DEV_SEAMS, so without that
 * macro it stays empty.
 */
#include "api/build_settings.h"

#include "api/build_settings_values.h"

#include <optional>

namespace quorval {

namespace {

// Items are trimmed and blank ones dropped, in the order of the text: " a ;; b " gives "a" and
// "b".
QStringList splitList(const char* text)
{
    QStringList items;
    for (const QString& item : QString::fromUtf8(text).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            items.append(trimmed);
    }
    return items;
}

// "name=value" entries; an entry without "=" is skipped.
std::vector<std::pair<QString, QString>> splitPairs(const char* text)
{
    std::vector<std::pair<QString, QString>> pairs;
    for (const QString& item : splitList(text)) {
        const qsizetype at = item.indexOf(QLatin1Char('='));
        // Position 0 is an empty name and is skipped too. The split is at the first "=", so
        // "k=ab==" gives "k" and "ab==", and "k=" gives an empty value.
        if (at <= 0)
            continue;
        pairs.emplace_back(item.left(at).trimmed(), item.mid(at + 1).trimmed());
    }
    return pairs;
}

// The slot is a local static, so it is constructed on first use, whichever caller comes first.
std::optional<BuildSettings>& overrideSlot()
{
    static std::optional<BuildSettings> slot;
    return slot;
}

} // namespace

BuildSettings BuildSettings::compiledIn()
{
    BuildSettings settings;
    settings.buildEndpoint = QString::fromUtf8(QUORVAL_SETTING_BUILD_ENDPOINT);
    settings.defaultEndpoint = QString::fromUtf8(QUORVAL_SETTING_DEFAULT_ENDPOINT);
    settings.apiHostPrefix = QString::fromUtf8(QUORVAL_SETTING_API_HOST_PREFIX);
    settings.apiHostSuffix = QString::fromUtf8(QUORVAL_SETTING_API_HOST_SUFFIX);
    settings.roomId = QString::fromUtf8(QUORVAL_SETTING_ROOM_ID);
    for (auto& [id, key] : splitPairs(QUORVAL_SETTING_TRUSTED_KEYS))
        settings.trustedKeys.push_back({id, key});
    settings.fallbackSeeds = splitList(QUORVAL_SETTING_FALLBACK_SEEDS);
    settings.cdnTraceUrl = QString::fromUtf8(QUORVAL_SETTING_CDN_TRACE_URL);
    settings.shortenerUrl = QString::fromUtf8(QUORVAL_SETTING_SHORTENER_URL);
    settings.shortenerName = QString::fromUtf8(QUORVAL_SETTING_SHORTENER_NAME);
    settings.dnsPublicHost = QString::fromUtf8(QUORVAL_SETTING_DNS_PUBLIC_HOST);
    settings.rawFileHost = QString::fromUtf8(QUORVAL_SETTING_RAW_FILE_HOST);
    settings.mirrorHost = QString::fromUtf8(QUORVAL_SETTING_MIRROR_HOST);
    for (auto& [name, url] : splitPairs(QUORVAL_SETTING_PROXY_MIRRORS))
        settings.proxyMirrors.push_back({name, url});
    settings.codeHostOrganisation = QString::fromUtf8(QUORVAL_SETTING_CODE_HOST_ORG);
    settings.bypassLaunchThreshold = QUORVAL_SETTING_BYPASS_LAUNCH_THRESHOLD;
    settings.supportAddress = QString::fromUtf8(QUORVAL_SETTING_SUPPORT_ADDRESS);
    settings.zoneDomain = QString::fromUtf8(QUORVAL_SETTING_ZONE_DOMAIN);
    settings.productWebAddress = QString::fromUtf8(QUORVAL_SETTING_PRODUCT_WEB_ADDRESS);
    settings.cardProcessorOrigin = QString::fromUtf8(QUORVAL_SETTING_CARD_PROCESSOR_ORIGIN);
#ifdef QUORVAL_DEV_SEAMS
    settings.extraCaFile = QString::fromUtf8(QUORVAL_SETTING_EXTRA_CA_FILE);
#endif
    return settings;
}

const BuildSettings& BuildSettings::current()
{
    static const BuildSettings compiled = compiledIn();
    // The slot is looked at on every call, so an override or a restore takes effect even after the
    // compiled values were built.
    if (const auto& replaced = overrideSlot())
        return *replaced;
    return compiled;
}

#ifdef QUORVAL_DEV_SEAMS
void BuildSettings::overrideForTesting(BuildSettings settings)
{
    // Replaces the whole set and merges nothing: to change one field, start from a copy of
    // compiledIn().
    overrideSlot() = std::move(settings);
}

void BuildSettings::restoreForTesting()
{
    // Destroys the replacement, so a reference taken from current() while it was in force must not
    // be used afterwards.
    overrideSlot().reset();
}
#endif

} // namespace quorval
