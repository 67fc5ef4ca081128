#pragma once

// What the rule-set code needs of the rest of the app and the machine, as
// replaceable parts: the host's folder, the preferences store, the asset
// bundle, the certificates a download trusts, the clock and the time-outs.

#include <QSslConfiguration>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace quorval {

class KeyValueStore;

struct RuleSetEnvironment {
    // The host's rule-set folder (asked once per process); none or empty
    // when the host gives none.
    std::function<QCoro::Task<std::optional<QString>>()> ruleSetDir;
    // The preferences store, or null when it cannot be opened.
    std::function<KeyValueStore*()> openStore;
    // Where the seed copies are: ":/assets/rules" in the app's resources.
    QString assetFolder;
    // The system's trust store in production; tests trust their own CA.
    QSslConfiguration tls;
    std::function<std::int64_t()> nowMs;
    std::chrono::milliseconds connectTimeout {15000};
    std::chrono::milliseconds responseTimeout {30000};

    // The host's folder through VmxChannel, the shared key-value store, the
    // bundled assets, the system's certificates and the wall clock.
    static RuleSetEnvironment standard();
};

const RuleSetEnvironment& ruleSetEnvironment();
void setRuleSetEnvironment(RuleSetEnvironment environment);
void resetRuleSetEnvironment();

// The four keys of the preferences store that are the connection's own,
// without the app's prefix.
namespace rule_set_keys {
inline const QString urlsJson = QStringLiteral("ruleset_urls_json");
inline const QString lastRefreshMs = QStringLiteral("ruleset_last_refresh_ms");
inline const QString etagPrefix = QStringLiteral("ruleset_etag_");
} // namespace rule_set_keys

} // namespace quorval
