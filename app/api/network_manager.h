#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace quorval {

class KeyValueStore;

enum class NetworkStatus { connected, discovering, offline };

// Why the last discovery run or the last request failed; the sign-in screen
// picks one text per reason.
enum class DiscoveryFailureReason {
    noNetwork,
    cloudflareBlocked,
    bitlyBlocked,
    githubBlocked,
    serverUnreachable,
    unknown
};

enum class DiscoveryStepType { detectingNetwork, checkingPermission, testingCloudflare, testingBitly, testingGithub };

// "NetworkStatus.connected" and so on.
QString textForm(NetworkStatus status);
// "DiscoveryFailureReason.noNetwork" and so on.
QString textForm(DiscoveryFailureReason reason);

struct DiscoveryFailure {
    DiscoveryFailureReason reason = DiscoveryFailureReason::unknown;
    std::optional<QString> detail;

    // "DiscoveryFailure(reason: DiscoveryFailureReason.x, detail: d)".
    QString toString() const;
    bool operator==(const DiscoveryFailure&) const = default;
};

// The one service that knows the API base URL: the endpoint state, the
// discovery log and the stored endpoint. The discovery run itself is added
// beside it.
class NetworkManager : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kMaxLogLines = 500;

    // Stored keys, under the app's key prefix.
    static const QString kEndpointKey; // "brenmoor.quorval.v1.api_endpoint_encoded"
    static const QString kAppOpenCountKey; // "brenmoor.quorval.v1.app_open_count"
    static const QString kSeedPoolKey; // "brenmoor.quorval.v1.seed_pool_cache"
    static const QString kSeedPoolRefreshedKey; // "brenmoor.quorval.v1.seed_pool_refreshed_at"
    static const QString kBootstrapUnsupportedKey; // "brenmoor.quorval.v1.bootstrap_unsupported"

    static NetworkManager& instance();
    static void resetInstanceForTesting();

    // Takes the app's key-value store once (kept for the process), then
    // restores the stored endpoint. Until then stored values read as absent
    // and writes are skipped.
    QCoro::Task<void> initialize();
    // Sets the base URL from the build-time endpoint or the stored seed.
    void restoreEndpoint();

    const std::optional<QString>& baseUrl() const { return baseUrl_; }
    bool offline() const { return offline_; }
    bool discovering() const { return discovering_; }
    const std::optional<DiscoveryFailure>& lastFailure() const { return lastFailure_; }
    const QStringList& logLines() const { return logLines_; }
    KeyValueStore* store() const { return store_; }
    int runCount() const { return runCount_; }
    bool appOpenCounted() const { return appOpenCounted_; }

    void recordFailure(DiscoveryFailureReason reason, const std::optional<QString>& detail);
    void clearLastFailure() { lastFailure_.reset(); }

    // One line of the discovery log: "[" + local ISO time + "] " + message;
    // also written to the developer log without the time.
    void log(const QString& message);
    void clearLog() { logLines_.clear(); }

    // The build-time endpoint after its rule: trimmed, HTTPS only, ending in
    // "/v1"; none when empty or rejected (with a log line).
    std::optional<QString> configuredEndpoint();
    bool hasConfiguredEndpoint() const;

    // Stores the seed (never the URL), then takes the base URL.
    QCoro::Task<void> saveEndpoint(QString seed, QString baseUrl);

    static bool isValidSeed(const QString& line);
    static std::optional<QString> seedToBaseUrl(const QString& seed);
    // The label must match this whole, case-sensitive.
    static const QString seedLabelPattern; // "^[A-Za-z0-9-]{1,63}$"

    // The discovery run (with an optional probe of a candidate). Until it is
    // built the run leaves the state as restored.
    QCoro::Task<void> discoverEndpoint();

    // Tests: the clock of the log's time prefix (local time).
    using LocalClock = std::function<QString()>;
    void setLogClockForTesting(LocalClock clock) { logClock_ = std::move(clock); }
    // Tests: the base URL as discovery would leave it.
    void setBaseUrlForTesting(std::optional<QString> baseUrl, bool offline = false)
    {
        baseUrl_ = std::move(baseUrl);
        offline_ = offline;
    }

Q_SIGNALS:
    void statusChanged(quorval::NetworkStatus status);
    void discoveryStep();

private:
    void publish(NetworkStatus status) { Q_EMIT statusChanged(status); }

    KeyValueStore* store_ = nullptr;
    std::optional<QString> baseUrl_;
    bool discovering_ = false;
    bool appOpenCounted_ = false;
    int runCount_ = 0;
    bool offline_ = false;
    std::optional<DiscoveryFailure> lastFailure_;
    QStringList logLines_;
    LocalClock logClock_;
};

} // namespace quorval
