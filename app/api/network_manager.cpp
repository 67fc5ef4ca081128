/*
 * Keeps the API base URL and a bounded discovery log, and restores the endpoint at start-up.
 * initialize() takes the store and calls restoreEndpoint(), which prefers the build-time endpoint
 * checked by configuredEndpoint() and otherwise turns the stored seed into a URL. saveEndpoint()
 * writes the seed that a later restore decodes, so it needs initialize() first to have a store to
 * write to. isValidSeed() and seedToBaseUrl() share seedLabel(), so both accept exactly the same
 * seeds.
 */
#include "api/network_manager.h"

#include "api/api_logging.h"
#include "api/build_settings.h"
#include "core/key_value_store.h"
#include "core/settings_keys.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <QCoro/QCoroFuture>

namespace quorval {

namespace {

std::unique_ptr<NetworkManager>& instanceSlot()
{
    // A function-local static is built on first use, so the slot exists even when another file's
    // static initialiser asks for it.
    static std::unique_ptr<NetworkManager> slot;
    return slot;
}

QString localIsoNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// The label a seed stands for; none when it does not decode.
std::optional<QString> seedLabel(const QString& seed)
{
    // RFC 4648 with its padding: the length is a multiple of four.
    if (seed.isEmpty() || seed.size() % 4 != 0)
        return std::nullopt;
    // toLatin1() turns characters outside Latin-1 into "?", which is not in the Base64 alphabet,
    // so such a seed fails here instead of decoding to something else.
    const auto decoded = QByteArray::fromBase64Encoding(seed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // Stateless makes a UTF-8 sequence cut off at the end count as an error instead of being held
    // back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString label = utf8.decode(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    // Matched over the whole text: "$" alone would let a final line break through.
    static const QRegularExpression pattern(NetworkManager::seedLabelPattern);
    // "YWJj" decodes to "abc" and passes; "YWJjCg==" decodes to "abc" plus a line break, where the
    // match covers 3 of 4 characters and is refused.
    const QRegularExpressionMatch match = pattern.match(label);
    if (!match.hasMatch() || match.capturedLength() != label.size())
        return std::nullopt;
    return label;
}

} // namespace

const QString NetworkManager::kEndpointKey = settings_keys::key("api_endpoint_encoded");
const QString NetworkManager::kAppOpenCountKey = settings_keys::key("app_open_count");
const QString NetworkManager::kSeedPoolKey = settings_keys::key("seed_pool_cache");
const QString NetworkManager::kSeedPoolRefreshedKey = settings_keys::key("seed_pool_refreshed_at");
const QString NetworkManager::kBootstrapUnsupportedKey = settings_keys::key("bootstrap_unsupported");
const QString NetworkManager::seedLabelPattern = QStringLiteral("^[A-Za-z0-9-]{1,63}$");

QString textForm(NetworkStatus status)
{
    switch (status) {
    case NetworkStatus::connected:
        return QStringLiteral("NetworkStatus.connected");
    case NetworkStatus::discovering:
        return QStringLiteral("NetworkStatus.discovering");
    case NetworkStatus::offline:
        return QStringLiteral("NetworkStatus.offline");
    }
    // Reached only by a value outside the enumerators; with no default case, the compiler can warn
    // when a new status lacks its text.
    return {};
}

QString textForm(DiscoveryFailureReason reason)
{
    switch (reason) {
    case DiscoveryFailureReason::noNetwork:
        return QStringLiteral("DiscoveryFailureReason.noNetwork");
    case DiscoveryFailureReason::cloudflareBlocked:
        return QStringLiteral("DiscoveryFailureReason.cloudflareBlocked");
    case DiscoveryFailureReason::bitlyBlocked:
        return QStringLiteral("DiscoveryFailureReason.bitlyBlocked");
    case DiscoveryFailureReason::githubBlocked:
        return QStringLiteral("DiscoveryFailureReason.githubBlocked");
    case DiscoveryFailureReason::serverUnreachable:
        return QStringLiteral("DiscoveryFailureReason.serverUnreachable");
    case DiscoveryFailureReason::clockWrong:
        return QStringLiteral("DiscoveryFailureReason.clockWrong");
    case DiscoveryFailureReason::unknown:
        return QStringLiteral("DiscoveryFailureReason.unknown");
    }
    return {};
}

QString DiscoveryFailure::toString() const
{
    return QStringLiteral("DiscoveryFailure(reason: ") + textForm(reason) + QStringLiteral(", detail: ")
        + detail.value_or(QStringLiteral("null")) + QLatin1Char(')');
}

NetworkManager::NetworkManager() = default;
NetworkManager::~NetworkManager() = default;

NetworkManager& NetworkManager::instance()
{
    auto& slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<NetworkManager>();
    return *slot;
}

void NetworkManager::resetInstanceForTesting()
{
    // Destroys the current object, so references taken from instance() earlier dangle; the next
    // instance() call builds a fresh one.
    instanceSlot().reset();
}

QCoro::Task<void> NetworkManager::initialize()
{
    // The store of this start-up: a cached one may belong to a closed folder.
    store_ = KeyValueStore::shared().store;
    // Must follow the line above, since restoring reads the stored seed through store_.
    restoreEndpoint();
    co_return;
}

void NetworkManager::restoreEndpoint()
{
    if (const auto configured = configuredEndpoint()) {
        baseUrl_ = *configured;
        offline_ = false;
        publish(NetworkStatus::connected);
        return;
    }
    if (hasConfiguredEndpoint()) {
        // A build-time endpoint that was refused must not fall back to a
        // stored one: the build asked for that endpoint alone.
        baseUrl_.reset();
        offline_ = true;
        publish(NetworkStatus::offline);
        return;
    }
    // With no store, or no usable seed below, the state stays as it was and no status is
    // published.
    if (!store_)
        return;
    const auto stored = store_->getString(kEndpointKey);
    if (!stored.hasValue() || stored.value().isEmpty())
        return;
    // Only the seed is stored, so the URL is rebuilt with the host prefix and suffix of the
    // current build settings.
    const auto url = seedToBaseUrl(stored.value());
    if (!url)
        return;
    baseUrl_ = *url;
    publish(NetworkStatus::connected);
}

void NetworkManager::recordFailure(DiscoveryFailureReason reason, const std::optional<QString>& detail)
{
    lastFailure_ = DiscoveryFailure {reason, detail};
    log(QStringLiteral("API call failure recorded: ") + textForm(reason) + QStringLiteral(" - ")
        + detail.value_or(QStringLiteral("null")));
}

void NetworkManager::log(const QString& message)
{
    qCInfo(lcNetworkManager).noquote() << message;
    const QString time = logClock_ ? logClock_() : localIsoNow();
    logLines_.append(QLatin1Char('[') + time + QStringLiteral("] ") + message);
    // Drops the oldest lines: at 501 lines, one is removed from the front and 500 remain.
    if (logLines_.size() > qsizetype(kMaxLogLines))
        logLines_.remove(0, logLines_.size() - qsizetype(kMaxLogLines));
}

bool NetworkManager::hasConfiguredEndpoint() const
{
    return !BuildSettings::current().buildEndpoint.trimmed().isEmpty();
}

std::optional<QString> NetworkManager::configuredEndpoint()
{
    QString text = BuildSettings::current().buildEndpoint.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    // A query or fragment would end up in front of the "/v1" appended below, and user info would
    // travel inside every URL built on this base.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty() || url.hasQuery() || url.hasFragment()
        || !url.userInfo().isEmpty()) {
        log(QStringLiteral("Rejected malformed Quorval API endpoint"));
        return std::nullopt;
    }
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        log(QStringLiteral(
            "Rejected insecure Quorval API endpoint; HTTPS is required outside local debug development"));
        return std::nullopt;
    }
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    if (!text.endsWith(QLatin1String("/v1")))
        text += QStringLiteral("/v1");
    return text;
}

QCoro::Task<void> NetworkManager::saveEndpoint(QString seed, QString baseUrl)
{
    // Without a store the seed is not kept, but the base URL still applies to this process. During
    // the wait, baseUrl() still returns the old value.
    if (store_)
        co_await store_->setString(kEndpointKey, seed);
    baseUrl_ = std::move(baseUrl);
}

bool NetworkManager::isValidSeed(const QString& line)
{
    // Checks the form only; no endpoint is contacted.
    return seedLabel(line).has_value();
}

std::optional<QString> NetworkManager::seedToBaseUrl(const QString& seed)
{
    const auto label = seedLabel(seed);
    if (!label)
        return std::nullopt;
    const BuildSettings& settings = BuildSettings::current();
    return QStringLiteral("https://") + settings.apiHostPrefix + *label + settings.apiHostSuffix
        + QStringLiteral("/v1");
}

} // namespace quorval
