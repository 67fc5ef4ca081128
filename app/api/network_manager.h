#pragma once

#include "api/api_timing.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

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
    // A TLS handshake failed on the certificate's dates: the computer's
    // date and time are wrong.
    clockWrong,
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

// A seed (as listed) and the API base URL built from it.
struct SeedCandidate {
    QString seed;
    QString url;
    bool operator==(const SeedCandidate&) const = default;
};

// Where the seed file lies on the code host; each part none until known.
struct CodeHostCoordinates {
    std::optional<QString> organisation;
    std::optional<QString> repository;
    std::optional<QString> branch;
    std::optional<QString> file;

    bool complete() const { return organisation && repository && branch && file; }
    bool operator==(const CodeHostCoordinates&) const = default;
};

// One source of the seed-pool race: a display name and a URL.
struct SeedSource {
    QString name;
    QString url;
    bool operator==(const SeedSource&) const = default;
};

// What one discovery request brought back.
struct DiscoveryAnswer {
    std::optional<int> status; // none when no HTTP answer arrived
    QByteArray body;
    QByteArray location; // the "Location" header, empty when absent
    QString error; // why no answer arrived
};

// A signal that fires once; awaitable by any number of coroutines.
class Completion : public QObject {
    Q_OBJECT
public:
    bool done() const { return done_; }
    void finish()
    {
        if (done_)
            return;
        done_ = true;
        Q_EMIT finished();
    }
    // Resumes once finish() has run (at once when it already has).
    static QCoro::Task<void> wait(std::shared_ptr<Completion> completion);

Q_SIGNALS:
    void finished();

private:
    bool done_ = false;
};

// The one service that knows the API base URL: the endpoint state, the
// discovery log, the stored endpoint, and the discovery run that finds a
// working endpoint and remembers its seed.
class NetworkManager : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kMaxLogLines = 500;
    static constexpr std::chrono::milliseconds kRequestTimeout {10'000};
    static constexpr std::chrono::milliseconds kCachedSlowAfter {1'500};
    static constexpr std::chrono::milliseconds kSourceGrace {2'000};
    static constexpr std::chrono::milliseconds kRefreshDelay {10'000};
    static constexpr std::int64_t kRefreshIntervalMs = 86'400'000;
    static constexpr int kMaxPoolSeeds = 64;
    static constexpr int kMaxPoolCharacters = 4096;
    // An answer of discovery longer than this is cut off as a failure: no
    // source or key answer needs more.
    static constexpr qint64 kMaxAnswerBytes = 1 << 20;

    // Stored keys, under the app's key prefix.
    static const QString kEndpointKey; // "brenmoor.quorval.v1.api_endpoint_encoded"
    static const QString kAppOpenCountKey; // "brenmoor.quorval.v1.app_open_count"
    static const QString kSeedPoolKey; // "brenmoor.quorval.v1.seed_pool_cache"
    static const QString kSeedPoolRefreshedKey; // "brenmoor.quorval.v1.seed_pool_refreshed_at"
    static const QString kBootstrapUnsupportedKey; // "brenmoor.quorval.v1.bootstrap_unsupported"

    // A check of a candidate endpoint by the caller (the start-up batch).
    using Probe = std::function<QCoro::Task<bool>(QString baseUrl)>;
    // The machine's interface kinds; none when the query failed.
    using ConnectivityQuery = std::function<QCoro::Task<std::optional<QStringList>>()>;
    // The addresses of a host name; empty when the lookup failed.
    using AddressLookup = std::function<QCoro::Task<QList<QHostAddress>>(QString host)>;

    NetworkManager();
    ~NetworkManager() override;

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
    const CodeHostCoordinates& codeHostCoordinates() const { return codeHostCoordinates_; }
    const std::optional<QString>& redirectUrl() const { return redirectUrl_; }
    const std::optional<QString>& seedPoolText() const { return seedPoolText_; }
    bool seedPoolFirstParty() const { return seedPoolFirstParty_; }
    const QHash<QString, bool>& fallbackVerified() const { return fallbackVerified_; }
    bool refreshPending() const { return refreshTimer_ != nullptr; }

    void recordFailure(DiscoveryFailureReason reason, const std::optional<QString>& detail);
    // A request of discovery failed on a certificate's dates: a run that
    // finds no endpoint then says the clock is wrong.
    void noteCertificateDateFailure() { certificateDateSeen_ = true; }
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

    // --- The discovery run ---------------------------------------------------

    // One run; never fails. A call during a run is refused at once.
    QCoro::Task<void> discoverEndpoint(Probe probe = {});
    // Resumes when no run is in progress (at once when none is).
    QCoro::Task<void> waitForRun();

    int appOpenCount() const;
    QCoro::Task<void> incrementAppOpenCount();
    bool shouldBypassDiscovery() const;
    QCoro::Task<std::optional<QString>> detectNetworkType();
    QCoro::Task<QList<QHostAddress>> dnsProbe();
    QCoro::Task<bool> checkNetworkPermission();
    QCoro::Task<std::optional<QString>> traceCdn();
    static QString maskAddress(const QString& address);
    QCoro::Task<std::optional<QString>> resolveShortLink();
    void parseRawContentUrl(const QString& url);
    QCoro::Task<bool> probeCachedEndpoint(Probe probe);

    // --- Endpoints without the start-up batch ------------------------------

    // An endpoint that answered the batch as unknown is not asked again for
    // 24 h; the memory maps base URLs to its end (ms since the epoch).
    static constexpr std::int64_t kBootstrapMemoryMs = 86'400'000;
    bool isBootstrapUnsupported(const QString& baseUrl);
    void rememberBootstrapUnsupported(const QString& baseUrl);
    std::map<QString, std::int64_t> loadBootstrapUnsupported() const;
    void forgetBootstrapUnsupported(const QString& baseUrl);

    // --- Seed pool and verification -----------------------------------------

    static bool looksLikeSeedPool(const QString& text);
    static std::optional<QString> sanitizeSeedPool(const QString& text);
    std::vector<SeedCandidate> decodeSeeds(const QStringList& seeds);
    std::vector<SeedCandidate> fallbackCandidates();
    // The seven sources of the pool, in priority order, on the current
    // coordinates and redirect target.
    std::vector<SeedSource> seedSources() const;
    SeedSource proxySource(const QString& name, const QString& proxyBase) const;
    QCoro::Task<std::optional<QString>> fetchSeedPool();
    QCoro::Task<bool> persistSeedPool(std::optional<QString> text, bool firstParty, bool stamp = false);
    static QCoro::Task<bool> verifyEndpoint(QString baseUrl);
    static bool isValidKeyResponse(int status, const nlohmann::ordered_json& body);
    QCoro::Task<std::optional<SeedCandidate>> verifyCandidates(std::vector<SeedCandidate> candidates);
    QCoro::Task<void> preverifyFallbacks();
    std::optional<SeedCandidate> preverifiedFallback() const;
    QCoro::Task<void> discoverFromSeeds();
    QCoro::Task<std::optional<SeedCandidate>> tryPersistedPool();
    void scheduleSeedPoolRefresh();
    QCoro::Task<void> refreshSeedPool();

    // One GET of discovery through the shared HTTP client: no token, no
    // extra headers, no redirect followed, at most kRequestTimeout.
    static QCoro::Task<DiscoveryAnswer> discoveryGet(QUrl url);
    // A wait of the request core's timing, as it really lasts.
    static std::chrono::milliseconds realWait(ApiWait kind, std::chrono::milliseconds duration);

    // Tests: the clock of the log's time prefix (local time).
    using LocalClock = std::function<QString()>;
    void setLogClockForTesting(LocalClock clock) { logClock_ = std::move(clock); }
    // Tests: the base URL as discovery would leave it.
    void setBaseUrlForTesting(std::optional<QString> baseUrl, bool offline = false)
    {
        baseUrl_ = std::move(baseUrl);
        offline_ = offline;
    }
    // The connectivity query of step 1 and the lookup of its DNS fallback;
    // the app's own by default.
    void setConnectivityQuery(ConnectivityQuery query) { connectivityQuery_ = std::move(query); }
    void setAddressLookup(AddressLookup lookup) { addressLookup_ = std::move(lookup); }

Q_SIGNALS:
    void statusChanged(quorval::NetworkStatus status);
    void discoveryStep();
    // A run (not a refused call) has ended.
    void runEnded();

private:
    struct SourceRace;
    struct CandidateRace;

    void publish(NetworkStatus status) { Q_EMIT statusChanged(status); }
    void step() { Q_EMIT discoveryStep(); }
    QCoro::Task<void> runNormalPath(Probe probe);
    QCoro::Task<void> runSteps();
    void finishRun();
    void blameClockIfCertificateDates();
    void startPreverification();
    // The store's milliseconds since the epoch, through the request core's clock.
    static std::int64_t nowMs();

    void fetchSeedSource(std::shared_ptr<SourceRace> race, int index, QString name, QString url);
    void settleSourceRace(const std::shared_ptr<SourceRace>& race, bool force = false);

    KeyValueStore* store_ = nullptr;
    std::optional<QString> baseUrl_;
    bool discovering_ = false;
    bool appOpenCounted_ = false;
    int runCount_ = 0;
    bool offline_ = false;
    bool certificateDateSeen_ = false;
    std::optional<DiscoveryFailure> lastFailure_;
    QStringList logLines_;
    LocalClock logClock_;
    CodeHostCoordinates codeHostCoordinates_;
    std::optional<QString> redirectUrl_;
    std::optional<QString> seedPoolText_;
    bool seedPoolFirstParty_ = false;
    QHash<QString, bool> fallbackVerified_;
    std::shared_ptr<Completion> fallbackPreverification_;
    QTimer* refreshTimer_ = nullptr;
    ConnectivityQuery connectivityQuery_;
    AddressLookup addressLookup_;
};

} // namespace quorval
