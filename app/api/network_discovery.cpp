// The discovery run of NetworkManager: the cached endpoint first, the
// early-launch bypass, then the signposts (network, CDN trace, short link,
// seed pool) down to the seeds.

#include "api/api_client.h"
#include "api/build_settings.h"
#include "api/network_manager.h"
#include "api/traced_http_client.h"
#include "core/key_value_store.h"
#include "core/services/connectivity_service.h"

#include <QHostInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QTimer>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include <stdexcept>

namespace quorval {

namespace {

// Errors that stand for an HTTP status: the answer arrived whole.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // These are Qt's error values, not HTTP statuses: 201 to 299 are content errors and 401 to 499
    // server errors. A 404 arrives as ContentNotFound, 203, and passes; a refused connection is 1
    // and does not.
    const int code = int(error);
    return error == QNetworkReply::NoError || (code >= 201 && code <= 299)
        || error == QNetworkReply::ProtocolInvalidOperationError || (code >= 401 && code <= 499);
}

// The redirect target of the short link: only an absolute HTTPS URL, so
// that the seed file (which is persisted) is never fetched in the clear.
bool isAbsoluteHttps(const QString& location)
{
    // A relative target such as "/seeds.txt" has no scheme and is turned down here.
    const QUrl url(location, QUrl::StrictMode);
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && !url.host().isEmpty();
}

QString orNull(const std::optional<QString>& text)
{
    return text.value_or(QStringLiteral("null"));
}

QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// Both arguments are taken by value, so they live in the coroutine's own frame however soon the
// caller returns. If the manager is already gone, the completion finishes at once and nobody is
// left waiting on it.
QCoro::Task<void> runPreverification(QPointer<NetworkManager> self, std::shared_ptr<Completion> completion)
{
    if (self) {
        QCoro::Task<void> check = self->preverifyFallbacks();
        co_await std::move(check);
    }
    completion->finish();
}

} // namespace

// Holding a share of the completion keeps it alive for the whole wait. done() is asked first
// because a signal emitted earlier would not be seen again.
QCoro::Task<void> Completion::wait(std::shared_ptr<Completion> completion)
{
    if (!completion || completion->done())
        co_return;
    co_await qCoro(completion.get(), &Completion::finished);
}

// Waits and clock readings go through ApiClient's timing, as the guard's limit does, so both
// follow the same scale in tests.
std::chrono::milliseconds NetworkManager::realWait(ApiWait kind, std::chrono::milliseconds duration)
{
    return ApiClient::instance().timing().realDuration(kind, duration);
}

std::int64_t NetworkManager::nowMs()
{
    return ApiClient::instance().timing().nowMs();
}

// One GET under a time limit and a size limit. The answer carries a status when a whole HTTP
// answer arrived, whatever that status is, and otherwise an error text; callers tell the two apart
// by the status.
QCoro::Task<DiscoveryAnswer> NetworkManager::discoveryGet(QUrl url)
{
    DiscoveryAnswer answer;
    // The local share keeps this client alive through the wait, even if the shared one is replaced
    // meanwhile.
    const std::shared_ptr<TracedHttpClient> client = sharedHttpClient();
    // No token and no headers of the request core: a candidate learns
    // nothing about the user before it proved its key.
    QPointer<HttpExchange> exchange = client->send(QByteArrayLiteral("GET"), QNetworkRequest(url));
    // Both flags are on the heap because the handlers hold their own shares and the one tied to
    // the reply can outlast this frame.
    auto timedOut = std::make_shared<bool>(false);
    auto tooLarge = std::make_shared<bool>(false);
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    QObject::connect(&limit, &QTimer::timeout, exchange, [timedOut, exchange] {
        *timedOut = true;
        if (exchange)
            exchange->abort();
    });
    limit.start(realWait(ApiWait::discoveryRequest, kRequestTimeout));
    if (exchange && exchange->reply()) {
        QNetworkReply* reply = exchange->reply();
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [tooLarge, reply](qint64 received, qint64) {
            // The flag is set before abort(), which can finish the reply at once, so that the code
            // after the wait already knows the cause. An answer of exactly kMaxAnswerBytes is
            // still accepted.
            if (received > kMaxAnswerBytes && !*tooLarge) {
                *tooLarge = true;
                reply->abort();
            }
        });
    }
    // An exchange that has already finished will not emit the signal again, so waiting for it
    // would not end.
    if (exchange && !exchange->isFinished()) {
        auto finished = qCoro(exchange.data(), &HttpExchange::finished);
        co_await std::move(finished);
    }
    limit.stop();
    // The exchange may have been destroyed during the wait, and what follows reads its reply.
    if (!exchange) {
        answer.error = QStringLiteral("Connection closed");
        co_return answer;
    }
    // Releases the exchange on each return below. The deletion is deferred, so the reply stays
    // readable until this function is done with it.
    const auto release = qScopeGuard([exchange] {
        if (exchange)
            exchange->deleteLater();
    });
    QNetworkReply* reply = exchange->reply();
    // The limits are tested before the reply's own error, since an abort made here would otherwise
    // be reported as a plain cancellation. The text names the nominal limit, not the scaled one.
    if (*timedOut) {
        answer.error = QStringLiteral("Timed out after %1 s").arg(kRequestTimeout.count() / 1000);
        co_return answer;
    }
    if (*tooLarge) {
        answer.error = QStringLiteral("Answer longer than %1 bytes").arg(kMaxAnswerBytes);
        co_return answer;
    }
    const QVariant status = reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
    // A status alone is not enough: a connection lost halfway through the body has one as well,
    // but its error is a transport error and the answer is not whole.
    if (!reply || !status.isValid() || !isStatusError(reply->error())) {
        answer.error
            = reply ? TracedHttpClient::errorText(reply) : QString::fromLatin1(TracedHttpClient::kCancelledMessage);
        if (TracedHttpClient::certificateDateFailed(reply))
            instance().noteCertificateDateFailure();
        co_return answer;
    }
    answer.status = status.toInt();
    answer.location = reply->rawHeader(QByteArrayLiteral("Location"));
    // Drained whatever the status, so the connection can be reused.
    answer.body = reply->readAll();
    co_return answer;
}

// Returns at once when no run is going on; otherwise it resumes on the signal finishRun emits.
QCoro::Task<void> NetworkManager::waitForRun()
{
    if (!discovering_)
        co_return;
    co_await qCoro(this, &NetworkManager::runEnded);
}

// Runs one discovery at a time. A call during a run returns immediately without waiting for its
// outcome; waitForRun is there for that. A configured endpoint settles the run alone, whether it
// passes or fails, and only without one does the normal path start.
QCoro::Task<void> NetworkManager::discoverEndpoint(Probe probe)
{
    if (discovering_) {
        log(QStringLiteral("Discovery already in progress, skipping"));
        co_return;
    }
    clearLog();
    log(QStringLiteral("========== Starting Endpoint Discovery =========="));
    // Raised before anything is awaited, so a call that arrives during one of the waits below
    // takes the early return above.
    discovering_ = true;
    ++runCount_;
    // The first run has runCount_ at 1 and keeps the client; from the second on it is replaced.
    if (runCount_ > 1) {
        log(QStringLiteral("Re-run of discovery in a live process - dropping pooled connections"));
        resetSharedHttpClient();
    }
    // What the previous run found is dropped, so its verdicts cannot leak into this one. With no
    // completion held, runNormalPath or the slow timer can start a new pre-verification.
    fallbackVerified_.clear();
    fallbackPreverification_.reset();
    lastFailure_.reset();
    certificateDateSeen_ = false;
    publish(NetworkStatus::discovering);
    // The manager can be destroyed while a coroutine waits. The pointer lives in the coroutine's
    // frame, so it can be tested after a wait before any member is touched.
    const QPointer<NetworkManager> self(this);

    if (const auto configured = configuredEndpoint()) {
        log(QStringLiteral("Using explicitly configured Quorval API endpoint"));
        QCoro::Task<bool> check = verifyEndpoint(*configured);
        const bool passed = co_await std::move(check);
        if (!self)
            co_return;
        if (passed) {
            baseUrl_ = *configured;
            offline_ = false;
            lastFailure_.reset();
            publish(NetworkStatus::connected);
        } else {
            // No fallback to the signposts here: a configured endpoint that fails leaves the
            // client offline.
            baseUrl_.reset();
            offline_ = true;
            lastFailure_ = DiscoveryFailure {DiscoveryFailureReason::serverUnreachable,
                QStringLiteral("Configured Quorval API endpoint is unreachable")};
            publish(NetworkStatus::offline);
        }
        blameClockIfCertificateDates();
        finishRun();
        co_return;
    }
    // Reached when an endpoint is configured but configuredEndpoint gave nothing usable. The run
    // ends offline without a request instead of quietly discovering some other endpoint.
    if (hasConfiguredEndpoint()) {
        baseUrl_.reset();
        offline_ = true;
        lastFailure_ = DiscoveryFailure {DiscoveryFailureReason::serverUnreachable,
            QStringLiteral("Configured Quorval API endpoint is invalid or insecure")};
        publish(NetworkStatus::offline);
        finishRun();
        co_return;
    }

    QCoro::Task<void> normal = runNormalPath(std::move(probe));
    co_await std::move(normal);
    if (!self)
        co_return;
    // Comes after the normal path has chosen its reason, which it may replace, and before
    // finishRun, so that whoever waits for the end of the run reads the final reason.
    blameClockIfCertificateDates();
    finishRun();
}

void NetworkManager::blameClockIfCertificateDates()
{
    // No endpoint, and some refused the computer's date: that is what the
    // user can mend, rather than a server that seems unreachable.
    if (!baseUrl_ && certificateDateSeen_)
        lastFailure_ = DiscoveryFailure {
            DiscoveryFailureReason::clockWrong, QString::fromLatin1(TracedHttpClient::kCertificateDateMessage)};
}

// The flag drops before the signal goes out, so a slot that starts a new run from it is not turned
// away as already in progress.
void NetworkManager::finishRun()
{
    discovering_ = false;
    Q_EMIT runEnded();
}

// Tries the cheap ways first: the cached endpoint, then the initial endpoint on early launches,
// then the seven steps. Each way that succeeds returns early; one that fails falls through to the
// next. The caller emits the end of the run.
QCoro::Task<void> NetworkManager::runNormalPath(Probe probe)
{
    const QPointer<NetworkManager> self(this);
    const BuildSettings& settings = BuildSettings::current();
    std::optional<QCoro::Task<bool>> cached;
    // A QCoro task starts running when it is created, so the probe is already on its way while the
    // launch count is stored below.
    if (baseUrl_)
        cached.emplace(probeCachedEndpoint(probe));
    // Counted once in this manager's life: the flag is set before the wait and later runs find it
    // raised, so repeated discovery does not use up the early launches.
    if (!appOpenCounted_) {
        appOpenCounted_ = true;
        QCoro::Task<void> count = incrementAppOpenCount();
        co_await std::move(count);
        if (!self)
            co_return;
    }
    log(QStringLiteral("App open count: %1 (bypass threshold: %2)")
            .arg(appOpenCount())
            .arg(settings.bypassLaunchThreshold));
    // Past the next block this being true means the cached endpoint was asked and failed, since an
    // answer would have returned there.
    const bool cachedRan = cached.has_value();
    if (cached) {
        const bool answered = co_await std::move(*cached);
        if (!self)
            co_return;
        if (answered) {
            discovering_ = false;
            log(QStringLiteral("========== Discovery Complete (Cached endpoint first) =========="));
            co_return;
        }
    }

    if (shouldBypassDiscovery()) {
        const QString initial = settings.defaultEndpoint;
        log(QStringLiteral("Bypassing endpoint discovery for first-time user experience"));
        log(QStringLiteral("Using initial endpoint: ") + initial);
        QCoro::Task<bool> check = verifyEndpoint(initial);
        const bool passed = co_await std::move(check);
        if (!self)
            co_return;
        if (passed) {
            // The persisted address has just failed its probe, so it is forgotten. A failure to
            // remove it does not stop the initial endpoint from being used.
            if (cachedRan) {
                log(QStringLiteral("Cached endpoint failed its probe and the initial endpoint verified - forgetting "
                                   "the persisted endpoint"));
                if (store_)
                    co_await store_->remove(kEndpointKey);
                if (!self)
                    co_return;
            }
            baseUrl_ = initial;
            offline_ = false;
            lastFailure_.reset();
            publish(NetworkStatus::connected);
            discovering_ = false;
            log(QStringLiteral("========== Discovery Bypassed (Initial Endpoint Verified) =========="));
            co_return;
        }
        log(QStringLiteral("Initial endpoint verification FAILED, falling through to full discovery"));
    }

    // The slow timer of probeCachedEndpoint may have started it already, and one per run is
    // enough. It is not awaited here, so the steps go on beside it.
    if (!fallbackPreverification_)
        startPreverification();

    std::optional<QString> failure;
    try {
        QCoro::Task<void> steps = runSteps();
        co_await std::move(steps);
    } catch (const std::exception& error) {
        failure = errorText(error);
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (!self)
        co_return;
    // An endpoint that is still known keeps the client connected in spite of the exception.
    // Without one, a reason the signposts recorded is kept, and unknown is used only if there is
    // none.
    if (failure) {
        log(QStringLiteral("ERROR - Discovery failed with exception: ") + *failure);
        offline_ = !baseUrl_;
        if (!baseUrl_ && !lastFailure_)
            lastFailure_ = DiscoveryFailure {DiscoveryFailureReason::unknown, *failure};
        publish(baseUrl_ ? NetworkStatus::connected : NetworkStatus::offline);
    }
    discovering_ = false;
    log(QStringLiteral("========== Discovery Process Ended =========="));
}

// The member is set before the coroutine is called, because that starts at once. The coroutine has
// its own share, so clearing the member on the next run does not destroy a completion in use.
void NetworkManager::startPreverification()
{
    auto completion = std::make_shared<Completion>();
    fallbackPreverification_ = completion;
    runPreverification(QPointer<NetworkManager>(this), completion);
}

// Steps 2 to 5 do not end the run when they fail; they only leave a reason behind. It ends early
// in two cases, no network in step 1 or a cached endpoint that passes in step 6, and otherwise
// goes on to the seeds.
QCoro::Task<void> NetworkManager::runSteps()
{
    const QPointer<NetworkManager> self(this);
    const BuildSettings& settings = BuildSettings::current();

    step();
    log(QStringLiteral("[Step 1/7] Detecting network connection type..."));
    QCoro::Task<std::optional<QString>> detect = detectNetworkType();
    const std::optional<QString> type = co_await std::move(detect);
    if (!self)
        co_return;
    if (!type) {
        log(QStringLiteral("[Step 1/7] FAILED - No network connection detected"));
        // baseUrl_ is left as it is, so an address already known outlives a lost network.
        offline_ = true;
        lastFailure_ = DiscoveryFailure {DiscoveryFailureReason::noNetwork, std::nullopt};
        publish(NetworkStatus::offline);
        co_return;
    }
    log(QStringLiteral("[Step 1/7] SUCCESS - Network type: ") + *type);

    step();
    log(QStringLiteral("[Step 2/7] Checking network permission..."));
    QCoro::Task<bool> permission = checkNetworkPermission();
    const bool permitted = co_await std::move(permission);
    log(QStringLiteral("[Step 2/7] ")
        + (permitted ? QStringLiteral("SUCCESS - Permission granted") : QStringLiteral("SKIPPED - Not required")));

    step();
    log(QStringLiteral("[Step 3/7] Testing Cloudflare CDN connectivity..."));
    log(QStringLiteral("[Step 3/7] URL: ") + settings.cdnTraceUrl);
    QCoro::Task<std::optional<QString>> trace = traceCdn();
    const std::optional<QString> location = co_await std::move(trace);
    if (!self)
        co_return;
    log(QStringLiteral("[Step 3/7] ")
        + (location ? QStringLiteral("SUCCESS - Location: ") + *location
                    : QStringLiteral("FAILED - Could not reach Cloudflare")));

    step();
    log(QStringLiteral("[Step 4/7] Testing ") + settings.shortenerName
        + QStringLiteral(" and getting redirect URL..."));
    log(QStringLiteral("[Step 4/7] URL: ") + settings.shortenerUrl);
    QCoro::Task<std::optional<QString>> shortLink = resolveShortLink();
    const std::optional<QString> redirect = co_await std::move(shortLink);
    if (!self)
        co_return;
    if (!redirect) {
        log(QStringLiteral("[Step 4/7] FAILED - Could not get redirect from ") + settings.shortenerName);
    } else {
        log(QStringLiteral("[Step 4/7] SUCCESS - Redirect URL: ") + *redirect);
        log(QStringLiteral("[Step 4/7] Parsed - Org: ") + orNull(codeHostCoordinates_.organisation)
            + QStringLiteral(", Repo: ") + orNull(codeHostCoordinates_.repository) + QStringLiteral(", Branch: ")
            + orNull(codeHostCoordinates_.branch) + QStringLiteral(", File: ") + orNull(codeHostCoordinates_.file));
    }

    step();
    log(QStringLiteral("[Step 5/7] Testing GitHub content access..."));
    QCoro::Task<std::optional<QString>> fetch = fetchSeedPool();
    const std::optional<QString> source = co_await std::move(fetch);
    if (!self)
        co_return;
    if (!source) {
        log(QStringLiteral("[Step 5/7] FAILED - Could not fetch from any GitHub source"));
    } else {
        const QString text = seedPoolText_.value_or(QString());
        log(QStringLiteral("[Step 5/7] SUCCESS - Content fetched via: ") + *source);
        log(QStringLiteral("[Step 5/7] Content length: %1 bytes").arg(text.size()));
        log(QStringLiteral("[Step 5/7] Content: ") + text);
        // Not awaited: the seeds are tried meanwhile.
        persistSeedPool(seedPoolText_, seedPoolFirstParty_, true);
    }

    // The first signpost that failed gives the reason: with the trace fine but both redirect and
    // seed pool missing, it is bitlyBlocked. The reason is provisional, as an endpoint that
    // verifies in step 6 clears it.
    if (!location)
        lastFailure_ = DiscoveryFailure {
            DiscoveryFailureReason::cloudflareBlocked, QStringLiteral("Cloudflare CDN unreachable")};
    else if (!redirect)
        lastFailure_ = DiscoveryFailure {
            DiscoveryFailureReason::bitlyBlocked, settings.shortenerName + QStringLiteral(" unreachable")};
    else if (!source)
        lastFailure_
            = DiscoveryFailure {DiscoveryFailureReason::githubBlocked, QStringLiteral("GitHub/CDN unreachable")};

    step();
    // The address can still be set although the probe failed, since probeCachedEndpoint does not
    // clear it. It gets a second chance here through verifyEndpoint, even if the first question
    // was the caller's own probe.
    if (baseUrl_) {
        const QString cachedUrl = *baseUrl_;
        log(QStringLiteral("[Step 6/7] Verifying cached endpoint: ") + cachedUrl);
        QCoro::Task<bool> check = verifyEndpoint(cachedUrl);
        const bool passed = co_await std::move(check);
        if (!self)
            co_return;
        if (!passed) {
            log(QStringLiteral("[Step 6/7] Cached endpoint FAILED verification - dropping it and re-discovering"));
            baseUrl_.reset();
            if (store_) {
                // If the store cannot forget the address, the exception ends the steps before the
                // seeds are tried. runNormalPath catches it and, with baseUrl_ already empty,
                // publishes offline.
                const StoreStatus removed = co_await store_->remove(kEndpointKey);
                if (!removed)
                    throw std::runtime_error(removed.error().toStdString());
            }
        }
    }
    if (!self)
        co_return;
    if (baseUrl_) {
        log(QStringLiteral("[Step 6/7] Using cached endpoint: ") + *baseUrl_);
        log(QStringLiteral("[Step 7/7] SUCCESS - Cached endpoint verified"));
        offline_ = false;
        lastFailure_.reset();
        publish(NetworkStatus::connected);
        discovering_ = false;
        log(QStringLiteral("========== Discovery Complete (Cached) =========="));
        co_return;
    }
    log(QStringLiteral("[Step 6/7] Discovering API endpoint..."));
    QCoro::Task<void> seeds = discoverFromSeeds();
    co_await std::move(seeds);
}

// No store, or a count that cannot be read, gives 0, the same as an app not opened before.
int NetworkManager::appOpenCount() const
{
    if (!store_)
        return 0;
    const StoreRead<std::int64_t> count = store_->getInt(kAppOpenCountKey);
    return count.hasValue() ? int(count.value()) : 0;
}

QCoro::Task<void> NetworkManager::incrementAppOpenCount()
{
    if (!store_)
        co_return;
    // A write that fails is only logged; the stored count then stays behind, which can make the
    // early-launch bypass last longer.
    const StoreStatus written = co_await store_->setInt(kAppOpenCountKey, appOpenCount() + 1);
    if (!written)
        log(QStringLiteral("Could not store the app open count: ") + written.error());
}

// The launch is counted before this is asked. With a threshold of 3 the first launch reads 1 and
// the second 2, and both bypass; the third reads 3 and goes through full discovery.
bool NetworkManager::shouldBypassDiscovery() const
{
    return appOpenCount() < BuildSettings::current().bypassLaunchThreshold;
}

// Tells three cases apart: a query that could not say (no value) falls back to a DNS lookup, an
// empty list or "none" means no network, and anything else counts as connected.
QCoro::Task<std::optional<QString>> NetworkManager::detectNetworkType()
{
    const QPointer<NetworkManager> self(this);
    std::optional<QStringList> kinds;
    if (connectivityQuery_) {
        QCoro::Task<std::optional<QStringList>> query = connectivityQuery_();
        kinds = co_await std::move(query);
    } else {
        QCoro::Task<std::optional<QStringList>> query = ConnectivityService::instance().checkConnectivity();
        kinds = co_await std::move(query);
    }
    if (!self)
        co_return std::nullopt;
    if (kinds) {
        if (kinds->isEmpty() || kinds->contains(QStringLiteral("none")))
            co_return std::nullopt;
        static const QList<QPair<QString, QString>> names = {
            {QStringLiteral("wifi"), QStringLiteral("WiFi")},
            {QStringLiteral("ethernet"), QStringLiteral("Ethernet")},
            {QStringLiteral("mobile"), QStringLiteral("Mobile Data")},
            {QStringLiteral("vpn"), QStringLiteral("VPN")},
            {QStringLiteral("bluetooth"), QStringLiteral("Bluetooth")},
            {QStringLiteral("satellite"), QStringLiteral("Satellite")},
            {QStringLiteral("other"), QStringLiteral("Other")},
        };
        // The order of the reported kinds decides, not that of the table: "vpn" followed by "wifi"
        // gives "VPN". A kind missing from the table still counts as a network, named "Unknown" if
        // no other matches.
        for (const QString& kind : *kinds)
            for (const auto& [key, name] : names)
                if (kind == key)
                    co_return name;
        co_return QStringLiteral("Unknown");
    }
    QCoro::Task<QList<QHostAddress>> lookup = dnsProbe();
    const QList<QHostAddress> addresses = co_await std::move(lookup);
    if (!addresses.isEmpty() && !addresses.front().isNull())
        co_return QStringLiteral("Connected");
    co_return std::nullopt;
}

QCoro::Task<QList<QHostAddress>> NetworkManager::dnsProbe()
{
    const QString host = BuildSettings::current().dnsPublicHost;
    if (addressLookup_) {
        QCoro::Task<QList<QHostAddress>> lookup = addressLookup_(host);
        co_return co_await std::move(lookup);
    }
    auto addresses = std::make_shared<QList<QHostAddress>>();
    auto done = std::make_shared<Completion>();
    // The completion is the context object of the lookup, so it has to outlive it; the callback's
    // own share sees to that. A failed lookup leaves the list empty, which the caller reads as no
    // network.
    QHostInfo::lookupHost(host, done.get(), [addresses, done](const QHostInfo& info) {
        if (info.error() == QHostInfo::NoError)
            *addresses = info.addresses();
        done->finish();
    });
    co_await Completion::wait(done);
    co_return *addresses;
}

QCoro::Task<bool> NetworkManager::checkNetworkPermission()
{
    // A desktop app needs no permission to use the network.
    co_return true;
}

// A status of 200 is what proves the CDN reachable; the body only makes the log line richer. With
// loc=DE and colo=FRA the result is "DE (FRA)"; if either is missing, the masked address is used.
QCoro::Task<std::optional<QString>> NetworkManager::traceCdn()
{
    QCoro::Task<DiscoveryAnswer> get = discoveryGet(QUrl(BuildSettings::current().cdnTraceUrl));
    const DiscoveryAnswer answer = co_await std::move(get);
    if (answer.status != 200)
        co_return std::nullopt;
    std::optional<QString> address;
    std::optional<QString> location;
    std::optional<QString> colo;
    for (const QString& raw : QString::fromUtf8(answer.body).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("ip=")))
            address = line.mid(3);
        else if (line.startsWith(QLatin1String("loc=")))
            location = line.mid(4);
        else if (line.startsWith(QLatin1String("colo=")))
            colo = line.mid(5);
    }
    if (location && colo)
        co_return *location + QStringLiteral(" (") + *colo + QLatin1Char(')');
    if (address)
        co_return QStringLiteral("IP: ") + maskAddress(*address);
    // Must be a value even though nothing was recognised, because runSteps takes an empty result
    // for a blocked CDN.
    co_return QStringLiteral("OK");
}

// Hides the last part for the log: a.b.c.d becomes a.b.c.*, and a:b::c, cut at its last colon,
// becomes a:b::*. Text of any other shape is hidden whole.
QString NetworkManager::maskAddress(const QString& address)
{
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() == 4)
        return parts.mid(0, 3).join(QLatin1Char('.')) + QStringLiteral(".*");
    if (address.contains(QLatin1Char(':')))
        return address.left(address.lastIndexOf(QLatin1Char(':'))) + QStringLiteral(":*");
    return QStringLiteral("***");
}

QCoro::Task<std::optional<QString>> NetworkManager::resolveShortLink()
{
    const QPointer<NetworkManager> self(this);
    QCoro::Task<DiscoveryAnswer> get = discoveryGet(QUrl(BuildSettings::current().shortenerUrl));
    const DiscoveryAnswer answer = co_await std::move(get);
    if (!self)
        co_return std::nullopt;
    // With no HTTP answer at all redirectUrl_ keeps its former value, whereas an answer without a
    // usable target clears it below.
    if (!answer.status) {
        log(QStringLiteral("[Step 4/7] ERROR: ") + answer.error);
        co_return std::nullopt;
    }
    std::optional<QString> target;
    const QString location = QString::fromUtf8(answer.location).trimmed();
    if (!location.isEmpty()) {
        if (isAbsoluteHttps(location))
            target = location;
        else
            log(QStringLiteral("[Step 4/7] Ignoring a redirect that is not an absolute HTTPS URL"));
    }
    redirectUrl_ = target;
    log(QStringLiteral("[Step 4/7] Raw redirect URL: ") + orNull(target));
    if (!target)
        co_return std::nullopt;
    parseRawContentUrl(*target);
    co_return target;
}

void NetworkManager::parseRawContentUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    // The port is -1 unless the URL spells one out. A port that is spelled out takes part in the
    // comparison with rawFileHost, so the host name alone does not then match.
    const QString authority = url.port() < 0 ? url.host() : url.host() + QLatin1Char(':') + QString::number(url.port());
    const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (url.isValid() && authority.compare(BuildSettings::current().rawFileHost, Qt::CaseInsensitive) == 0
        && segments.size() >= 4) {
        // Filled aside and assigned as a whole, so a URL that does not fit leaves the earlier
        // coordinates untouched.
        CodeHostCoordinates parsed;
        parsed.organisation = segments[0];
        parsed.repository = segments[1];
        // Two path forms are understood. /org/repo/refs/heads/main/dir/seeds.txt gives branch main
        // and file dir/seeds.txt; /org/repo/main/seeds.txt gives branch main and file seeds.txt.
        // The size is tested first because segments[4] is read.
        if (segments.size() >= 5 && segments[2] == QLatin1String("refs") && segments[3] == QLatin1String("heads")) {
            parsed.branch = segments[4];
            parsed.file = segments.mid(5).join(QLatin1Char('/'));
        } else {
            parsed.branch = segments[2];
            parsed.file = segments.mid(3).join(QLatin1Char('/'));
        }
        codeHostCoordinates_ = parsed;
    }
    log(QStringLiteral("[Step 4/7] Parsed GitHub URL:"));
    log(QStringLiteral("[Step 4/7]   Org: ") + orNull(codeHostCoordinates_.organisation));
    log(QStringLiteral("[Step 4/7]   Repo: ") + orNull(codeHostCoordinates_.repository));
    log(QStringLiteral("[Step 4/7]   Branch: ") + orNull(codeHostCoordinates_.branch));
    log(QStringLiteral("[Step 4/7]   File: ") + orNull(codeHostCoordinates_.file));
}

// Asks the cached endpoint through the caller's probe if there is one, else through
// verifyEndpoint. Exceptions count as no answer, so the caller sees just true or false.
QCoro::Task<bool> NetworkManager::probeCachedEndpoint(Probe probe)
{
    const QPointer<NetworkManager> self(this);
    const QString url = baseUrl_.value_or(QString());
    log(QStringLiteral("[Cached-first] Asking the cached endpoint before any signpost: ") + url);
    QTimer slow;
    slow.setSingleShot(true);
    slow.setTimerType(Qt::PreciseTimer);
    // A slow answer does not end the probe; it only gets the fallback list checked meanwhile, so
    // less time is lost if the probe fails in the end. The test keeps it to one pre-verification
    // per run.
    QObject::connect(&slow, &QTimer::timeout, this, [this] {
        if (fallbackPreverification_)
            return;
        log(QStringLiteral("[Cached-first] Cached endpoint is slow, pre-verifying the fallback list in parallel"));
        startPreverification();
    });
    slow.start(realWait(ApiWait::cachedEndpointSlow, kCachedSlowAfter));
    bool answered = false;
    std::optional<QString> error;
    try {
        QCoro::Task<bool> ask = probe ? probe(url) : verifyEndpoint(url);
        answered = co_await std::move(ask);
    } catch (const std::exception& failure) {
        // The text is only kept at this point, because logging needs the manager, which is not
        // known to be alive until the check below.
        error = errorText(failure);
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    slow.stop();
    if (!self)
        co_return false;
    if (error) {
        log(QStringLiteral("[Cached-first] Probe error: ") + *error);
        answered = false;
    }
    if (!answered) {
        log(QStringLiteral("[Cached-first] Cached endpoint did not answer - running the full discovery pipeline"));
        // Cleared so that the reason comes from the pipeline that runs next. baseUrl_ stays set,
        // and step 6 verifies it again.
        lastFailure_.reset();
        co_return false;
    }
    log(QStringLiteral("[Cached-first] SUCCESS - cached endpoint answered the start-up request"));
    // None of the seven steps runs on this path, so step() is called once for each of them here.
    for (int i = 0; i < 7; ++i)
        step();
    offline_ = false;
    lastFailure_.reset();
    publish(NetworkStatus::connected);
    // Step 5, which fetches the seed pool, is skipped on this path, so its refresh is asked for
    // separately.
    scheduleSeedPoolRefresh();
    co_return true;
}

} // namespace quorval
