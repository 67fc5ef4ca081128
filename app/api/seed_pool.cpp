// The half of NetworkManager that turns signposts into a verified
// endpoint: the seed-pool race over seven sources, the pool's clean-up
// before it is stored, the endpoint key check, the concurrent verification
// of candidates, the fallback seeds and the background refresh.

#include "api/build_settings.h"
#include "api/network_manager.h"
#include "core/json_read.h"
#include "core/key_value_store.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>

#include <QCoro/QCoroFuture>

#include <stdexcept>

namespace quorval {

namespace {

using Json = nlohmann::ordered_json;

// Drops lines that are blank after trimming, so callers never meet an empty seed: "a ", a blank
// line and "b" give "a" and "b".
QStringList trimmedLines(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("\r?\n"));
    QStringList lines;
    for (const QString& line : text.split(breaks)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

// A body as text; none when it is not UTF-8.
std::optional<QString> utf8Text(const QByteArray& bytes)
{
    // Stateless makes a character cut off at the end of the body an error; a decoder with state
    // would hold those bytes back for a next call that never comes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

// True for any value but null, a number included, so a caller that needs a string tests the type
// as well.
bool isText(const Json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && !found->is_null();
}

// Runs detached: a QCoro task starts at once and goes on after its handle is dropped, which is why
// the arguments are copies. done is called only while the manager exists, so callbacks use it
// without a test of their own.
QCoro::Task<void> fetchOne(QPointer<NetworkManager> self, QString url, std::function<void(DiscoveryAnswer)> done)
{
    QCoro::Task<DiscoveryAnswer> get = NetworkManager::discoveryGet(QUrl(url));
    DiscoveryAnswer answer = co_await std::move(get);
    if (self)
        done(std::move(answer));
}

// The counterpart of fetchOne for one key check; a failed check is reported too, as false, because
// the race needs a result for each candidate.
QCoro::Task<void> checkOne(QPointer<NetworkManager> self, QString url, std::function<void(bool)> done)
{
    QCoro::Task<bool> check = NetworkManager::verifyEndpoint(url);
    const bool passed = co_await std::move(check);
    if (self)
        done(passed);
}

QCoro::Task<void> refreshInBackground(QPointer<NetworkManager> self)
{
    if (!self)
        co_return;
    QCoro::Task<void> refresh = self->refreshSeedPool();
    co_await std::move(refresh);
}

} // namespace

// One race of the seven sources: a slot and a done flag per source.
struct NetworkManager::SourceRace {
    // The order is the preference: a lower index beats a higher one. bodies and done use the same
    // indexes.
    std::vector<SeedSource> sources;
    // Filled only by an answer that passed as a seed pool, so a source that is done without a body
    // has failed.
    std::vector<std::optional<QString>> bodies;
    std::vector<bool> done;
    // Exists only once a source has a body while a preferred one still runs.
    std::unique_ptr<QTimer> grace;
    bool decided = false;
    // The name of the winning source, empty when all failed; its text goes to seedPoolText_.
    std::optional<QString> winner;
    std::shared_ptr<Completion> completion = std::make_shared<Completion>();
};

// The key checks of one candidate list, settled by the order rule.
struct NetworkManager::CandidateRace {
    std::vector<SeedCandidate> candidates;
    // An empty slot means that the check still runs, false that it failed.
    std::vector<std::optional<bool>> results;
    bool decided = false;
    std::optional<SeedCandidate> winner;
    std::shared_ptr<Completion> completion = std::make_shared<Completion>();

    // Takes the first pass in list order, not in time. With failed, running, passed it waits for
    // the second: if that passes it wins, otherwise the third does. A pass in first place wins
    // without waiting for the rest, and when all fail the winner stays empty.
    void settle()
    {
        if (decided)
            return;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (!results[i])
                return; // an earlier candidate still runs: it would be preferred
            if (*results[i]) {
                winner = candidates[i];
                break;
            }
        }
        decided = true;
        completion->finish();
    }
};

// One valid line is enough, so stray lines do no harm, while an error page sent with status 200 is
// turned down.
bool NetworkManager::looksLikeSeedPool(const QString& text)
{
    for (const QString& line : trimmedLines(text))
        if (isValidSeed(line))
            return true;
    return false;
}

// Collects valid seeds from the end of the text backwards until a limit is met, so the later lines
// survive. The result comes out in reverse: A, B, C becomes C, B, A, and tryPersistedPool relies
// on that.
std::optional<QString> NetworkManager::sanitizeSeedPool(const QString& text)
{
    QStringList valid;
    for (const QString& line : trimmedLines(text))
        if (isValidSeed(line))
            valid.append(line);
    if (valid.isEmpty())
        return std::nullopt;
    QStringList taken;
    int total = 0;
    for (qsizetype i = valid.size() - 1; i >= 0; --i) {
        if (taken.size() >= kMaxPoolSeeds)
            break;
        // The extra 1 stands for the line break, so three seeds of 10 characters count as 33.
        total += int(valid[i].size()) + 1;
        if (total > kMaxPoolCharacters)
            break;
        taken.append(valid[i]);
    }
    return taken.join(QLatin1Char('\n'));
}

// Keeps the order, which ranks the candidates later on. Seeds that don't decode are left out, so
// the result can be shorter than the input or empty.
std::vector<SeedCandidate> NetworkManager::decodeSeeds(const QStringList& seeds)
{
    std::vector<SeedCandidate> candidates;
    for (const QString& seed : seeds) {
        if (const auto url = seedToBaseUrl(seed))
            candidates.push_back({seed, *url});
        else
            log(QStringLiteral("[Step 6/7] Skipping undecodable seed"));
    }
    return candidates;
}

std::vector<SeedCandidate> NetworkManager::fallbackCandidates()
{
    return decodeSeeds(BuildSettings::current().fallbackSeeds);
}

// Puts the proxy's base in front of the complete raw file address, scheme included; an empty base
// gives the direct address.
SeedSource NetworkManager::proxySource(const QString& name, const QString& proxyBase) const
{
    const BuildSettings& settings = BuildSettings::current();
    const CodeHostCoordinates& at = codeHostCoordinates_;
    const QString rawFile = QStringLiteral("https://") + settings.rawFileHost + QLatin1Char('/')
        + at.organisation.value_or(QString()) + QLatin1Char('/') + at.repository.value_or(QString()) + QLatin1Char('/')
        + at.branch.value_or(QString()) + QLatin1Char('/') + at.file.value_or(QString());
    if (proxyBase.isEmpty())
        return {name, rawFile};
    return {name, proxyBase + QLatin1Char('/') + rawFile};
}

// The order decides the race, and the first two places carry a meaning: settleSourceRace counts
// indexes 0 and 1 as first party. A further mirror therefore belongs after them.
std::vector<SeedSource> NetworkManager::seedSources() const
{
    const BuildSettings& settings = BuildSettings::current();
    const CodeHostCoordinates& at = codeHostCoordinates_;
    std::vector<SeedSource> sources;
    if (redirectUrl_ && !redirectUrl_->isEmpty())
        sources.push_back({QStringLiteral("GitHub Raw (") + settings.shortenerName + QLatin1Char(')'), *redirectUrl_});
    else
        sources.push_back(proxySource(QStringLiteral("GitHub Raw (compiled-in)"), QString()));
    sources.push_back({QStringLiteral("jsDelivr"),
        QStringLiteral("https://") + settings.mirrorHost + QStringLiteral("/gh/") + at.organisation.value_or(QString())
            + QLatin1Char('/') + at.repository.value_or(QString()) + QLatin1Char('@') + at.branch.value_or(QString())
            + QLatin1Char('/') + at.file.value_or(QString())});
    for (const BuildSettings::ProxyMirror& proxy : settings.proxyMirrors)
        sources.push_back(proxySource(proxy.name, proxy.baseUrl));
    return sources;
}

// Starts all sources at once and returns the name of the winner. The text itself is left in
// seedPoolText_ and its standing in seedPoolFirstParty_; without a winner both keep their earlier
// values.
QCoro::Task<std::optional<QString>> NetworkManager::fetchSeedPool()
{
    const BuildSettings& settings = BuildSettings::current();
    // Comes before seedSources, which builds the addresses from these coordinates. An incomplete
    // set is replaced as a whole, so parts of two origins are never mixed.
    if (!codeHostCoordinates_.complete()) {
        log(QStringLiteral("[Step 5/7] No coordinates from ") + settings.shortenerName
            + QStringLiteral(", using compiled-in GitHub coordinates"));
        codeHostCoordinates_ = {settings.codeHostOrganisation, QStringLiteral("assets"), QStringLiteral("master"),
            QStringLiteral("api/endpoint.txt")};
    }
    auto race = std::make_shared<SourceRace>();
    race->sources = seedSources();
    // Sized before the first fetch starts, because the callbacks write to their slots by index.
    race->bodies.resize(race->sources.size());
    race->done.resize(race->sources.size(), false);
    const std::shared_ptr<Completion> completion = race->completion;
    for (std::size_t i = 0; i < race->sources.size(); ++i) {
        const SeedSource& source = race->sources[i];
        log(QStringLiteral("[Step 5/7] Trying [") + source.name + QStringLiteral("]: ") + source.url);
        fetchSeedSource(race, int(i), source.name, source.url);
    }
    settleSourceRace(race);
    co_await Completion::wait(completion);
    // A copy: the race stays shared with the sources still on their way,
    // and the task's promise moves from any other lvalue it is handed.
    co_return std::optional<QString>(race->winner);
}

// Starts one fetch and records how it ended. A failure also calls settleSourceRace, since it may
// clear the way for a less preferred source or be the last one the race waits for.
void NetworkManager::fetchSeedSource(std::shared_ptr<SourceRace> race, int index, QString name, QString url)
{
    const QPointer<NetworkManager> self(this);
    fetchOne(self, url, [self, race, index, name](DiscoveryAnswer answer) {
        const std::optional<QString> text = utf8Text(answer.body);
        // An absent status compares unequal to 200, so an answer without one ends in the last
        // branch with its error text.
        if (answer.status == 200 && text && looksLikeSeedPool(*text)) {
            race->bodies[std::size_t(index)] = text->trimmed();
        } else if (answer.status) {
            self->log(QStringLiteral("[Step 5/7] FAILED [") + name + QStringLiteral("] - Status: ")
                + QString::number(*answer.status)
                + (answer.status == 200 ? QStringLiteral(" (body is not a seed pool)") : QString()));
        } else {
            self->log(QStringLiteral("[Step 5/7] FAILED [") + name + QStringLiteral("] - Error: ") + answer.error);
        }
        race->done[std::size_t(index)] = true;
        self->settleSourceRace(race);
    });
}

// Decides by order before speed. The first source with a body wins at once if those before it are
// done; otherwise the grace timer limits how long they may hold it up. If source 2 has a pool
// while 0 still runs, 0 can win until the timer fires; then force takes the first body in order.
void NetworkManager::settleSourceRace(const std::shared_ptr<SourceRace>& race, bool force)
{
    if (race->decided)
        return;
    std::optional<std::size_t> first;
    bool earlierRunning = false;
    for (std::size_t i = 0; i < race->sources.size(); ++i) {
        if (race->bodies[i]) {
            first = i;
            break;
        }
        if (!race->done[i])
            earlierRunning = true;
    }
    // The outcome is stored before finish, so the waiting fetchSeedPool finds it when it resumes.
    const auto decide = [&race](std::optional<QString> winner) {
        // The grace timer may be the one calling: let it go once it returned.
        if (race->grace) {
            race->grace->stop();
            race->grace.release()->deleteLater();
        }
        race->decided = true;
        race->winner = std::move(winner);
        race->completion->finish();
    };
    // With no pool yet, only the end of the last source can close the race.
    if (!first) {
        if (std::all_of(race->done.begin(), race->done.end(), [](bool done) { return done; }))
            decide(std::nullopt);
        return;
    }
    if (!earlierRunning || force) {
        // Set before decide, so that the text is in place when the waiting coroutine reads the
        // name.
        seedPoolText_ = *race->bodies[*first];
        // Index 0 is the raw file and index 1 jsDelivr; persistSeedPool writes only their pools to
        // the store.
        seedPoolFirstParty_ = *first <= 1;
        const QString name = race->sources[*first].name;
        log(QStringLiteral("[Step 5/7] SUCCESS via [") + name + QLatin1Char(']'));
        decide(name);
        return;
    }
    // Started once per race, so further answers don't lengthen the wait.
    if (!race->grace) {
        race->grace = std::make_unique<QTimer>();
        race->grace->setSingleShot(true);
        race->grace->setTimerType(Qt::PreciseTimer);
        // The race owns the timer and the timer its callback; a shared pointer in there would keep
        // both alive in a circle.
        const std::weak_ptr<SourceRace> weak = race;
        QObject::connect(race->grace.get(), &QTimer::timeout, this, [this, weak] {
            if (const std::shared_ptr<SourceRace> held = weak.lock())
                settleSourceRace(held, true);
        });
        race->grace->start(realWait(ApiWait::sourceGrace, kSourceGrace));
    }
}

// Returns true only when the pool was written. The stamp goes first and doesn't depend on the
// text, so a fetch without a usable pool still counts as a refresh. A failed stamp write skips the
// pool; store errors end in the log, not with the caller.
QCoro::Task<bool> NetworkManager::persistSeedPool(std::optional<QString> text, bool firstParty, bool stamp)
{
    const QPointer<NetworkManager> self(this);
    std::optional<QString> error;
    bool stored = false;
    try {
        if (stamp && store_) {
            const StoreStatus written = co_await store_->setInt(kSeedPoolRefreshedKey, nowMs());
            if (!written)
                throw std::runtime_error(written.error().toStdString());
        }
        // The manager may have gone during the wait above, so self is tested before its members
        // are used again.
        if (self && text && looksLikeSeedPool(*text)) {
            if (!firstParty) {
                log(QStringLiteral("[Seed pool] Third-party mirror body - used for this run only"));
                co_return false;
            }
            const std::optional<QString> sanitized = sanitizeSeedPool(*text);
            if (sanitized && store_) {
                const StoreStatus written = co_await store_->setString(kSeedPoolKey, *sanitized);
                if (!written)
                    throw std::runtime_error(written.error().toStdString());
                stored = true;
            }
        }
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
    }
    if (error && self)
        log(QStringLiteral("[Seed pool] Could not persist the pool: ") + *error);
    co_return stored;
}

// Asks the candidate for its key file and compares the answer with the trusted keys. A missing
// status, another status and a body that isn't JSON all come back as false, so callers handle one
// kind of failure.
QCoro::Task<bool> NetworkManager::verifyEndpoint(QString baseUrl)
{
    QCoro::Task<DiscoveryAnswer> get = discoveryGet(QUrl(baseUrl + QStringLiteral("/ed25519.pub")));
    const DiscoveryAnswer answer = co_await std::move(get);
    if (answer.status != 200)
        co_return false;
    const std::optional<Json> body
        = parseJsonText(std::string_view(answer.body.constData(), static_cast<std::size_t>(answer.body.size())));
    if (!body)
        co_return false;
    co_return isValidKeyResponse(200, *body);
}

// The id and the key must match the same trusted entry; the id of one with the key of another is
// turned down.
bool NetworkManager::isValidKeyResponse(int status, const nlohmann::ordered_json& body)
{
    if (status != 200 || !body.is_object())
        return false;
    const auto code = body.find("code");
    // The type is tested before the number is read, because get would throw on a string; 0 and 0.0
    // both pass.
    if (code == body.end() || !code->is_number() || code->get<double>() != 0.0 || !isText(body, "message"))
        return false;
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object() || !isText(*data, "id") || !isText(*data, "key"))
        return false;
    const Json& id = (*data)["id"];
    const Json& key = (*data)["key"];
    if (!id.is_string() || !key.is_string())
        return false;
    const QString idText = QString::fromStdString(id.get<std::string>());
    const QString keyText = QString::fromStdString(key.get<std::string>());
    for (const BuildSettings::TrustedKey& trusted : BuildSettings::current().trustedKeys)
        if (trusted.keyId == idText && trusted.publicKey == keyText)
            return true;
    return false;
}

// Checks all candidates at the same time and returns the one that CandidateRace::settle prefers,
// or none when all fail.
QCoro::Task<std::optional<SeedCandidate>> NetworkManager::verifyCandidates(std::vector<SeedCandidate> candidates)
{
    // settle runs only from the callbacks of checks, so an empty list would never finish the wait
    // below.
    if (candidates.empty())
        co_return std::nullopt;
    const QPointer<NetworkManager> self(this);
    auto race = std::make_shared<CandidateRace>();
    race->candidates = std::move(candidates);
    race->results.resize(race->candidates.size());
    const std::shared_ptr<Completion> completion = race->completion;
    for (std::size_t i = 0; i < race->candidates.size(); ++i) {
        const SeedCandidate candidate = race->candidates[i];
        // Each callback shares the race, which therefore outlives this coroutine while slower
        // checks still report.
        checkOne(self, candidate.url, [self, race, i, seed = candidate.seed](bool passed) {
            self->log(QStringLiteral("[Step 7/7] ") + seed + QStringLiteral(" -> ")
                + (passed ? QStringLiteral("verified") : QStringLiteral("failed")));
            race->results[i] = passed;
            race->settle();
        });
    }
    co_await Completion::wait(completion);
    co_return std::optional<SeedCandidate>(race->winner); // a copy, as above
}

// Checks the built-in seeds ahead of need and records each result under its seed, where
// preverifiedFallback looks it up.
QCoro::Task<void> NetworkManager::preverifyFallbacks()
{
    const QPointer<NetworkManager> self(this);
    const std::vector<SeedCandidate> candidates = fallbackCandidates();
    if (candidates.empty()) {
        log(QStringLiteral("[Fallback] Could not decode any fallback endpoint"));
        co_return;
    }
    log(QStringLiteral("[Fallback] Pre-verifying %1 fallback endpoint(s) in background...").arg(candidates.size()));
    // Each check starts when it is called, so all run side by side, and awaiting them in turn
    // takes about as long as the slowest.
    std::vector<QCoro::Task<bool>> checks;
    for (const SeedCandidate& candidate : candidates)
        checks.push_back(verifyEndpoint(candidate.url));
    std::vector<bool> results;
    for (QCoro::Task<bool>& check : checks)
        results.push_back(co_await std::move(check));
    // Nothing is recorded until all checks have ended, and only if the manager still exists.
    if (!self)
        co_return;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        fallbackVerified_[candidates[i].seed] = results[i];
        log(QStringLiteral("[Fallback] ") + candidates[i].seed + QStringLiteral(" pre-verification ")
            + (results[i] ? QStringLiteral("SUCCESS") : QStringLiteral("FAILED")));
    }
}

// Goes by the configured order, not by which check ended first; a seed without a recorded result
// counts as failed.
std::optional<SeedCandidate> NetworkManager::preverifiedFallback() const
{
    for (const QString& seed : BuildSettings::current().fallbackSeeds) {
        const auto url = seedToBaseUrl(seed);
        if (url && fallbackVerified_.value(seed, false))
            return SeedCandidate {seed, *url};
    }
    return std::nullopt;
}

// Tries three supplies in turn: the pool fetched in this process, the built-in seeds and the pool
// kept in the store. The first verified endpoint is saved and published as connected; the state
// becomes offline only when all three yield nothing. Each wait is followed by a test of self
// before the next supply is tried.
QCoro::Task<void> NetworkManager::discoverFromSeeds()
{
    const QPointer<NetworkManager> self(this);
    QString failure;
    if (!seedPoolText_ || seedPoolText_->isEmpty()) {
        log(QStringLiteral("[Step 6/7] No content from GitHub, trying fallback..."));
        failure = QStringLiteral("No content from GitHub");
    } else {
        QStringList seeds = trimmedLines(*seedPoolText_);
        // Later lines of the pool rank higher: A, B, C is turned into C, B, A, so C wins if it
        // passes.
        std::reverse(seeds.begin(), seeds.end());
        if (seeds.isEmpty()) {
            log(QStringLiteral("[Step 6/7] FAILED - No seeds in GitHub content"));
            failure = QStringLiteral("No seeds in GitHub content");
        } else {
            log(QStringLiteral("[Step 6/7] %1 candidate seed(s) from GitHub content").arg(seeds.size()));
            log(QStringLiteral("[Step 7/7] Verifying %1 candidate(s) concurrently...").arg(seeds.size()));
            QCoro::Task<std::optional<SeedCandidate>> verify = verifyCandidates(decodeSeeds(seeds));
            const std::optional<SeedCandidate> winner = co_await std::move(verify);
            if (!self)
                co_return;
            if (winner) {
                log(QStringLiteral("[Step 7/7] SUCCESS - Endpoint verified"));
                co_await saveEndpoint(winner->seed, winner->url);
                log(QStringLiteral("[Step 7/7] Endpoint saved to cache"));
                // The flags are brought up to date before publish, so a listener that reacts to
                // connected doesn't read an earlier failure.
                offline_ = false;
                lastFailure_.reset();
                publish(NetworkStatus::connected);
                log(QStringLiteral("========== Discovery Complete (Primary) =========="));
                co_return;
            }
            log(QStringLiteral("[Step 7/7] FAILED - No listed endpoint verified"));
            failure = QStringLiteral("Endpoint verification failed");
        }
    }

    log(QStringLiteral("[Step 6/7] Primary endpoint failed: Exception: ") + failure);
    log(QStringLiteral("[Step 6/7] Trying compiled-in fallback endpoints..."));
    log(QStringLiteral("[Step 6/7] Fallback seeds (priority order): ")
        + BuildSettings::current().fallbackSeeds.join(QStringLiteral(", ")));
    // Waits for the background check if there is one, so its results can be used instead of asking
    // the same endpoints twice.
    if (fallbackPreverification_)
        co_await Completion::wait(fallbackPreverification_);
    if (!self)
        co_return;
    std::optional<SeedCandidate> fallback = preverifiedFallback();
    if (fallback) {
        log(QStringLiteral("[Step 6/7] Using pre-verified fallback ") + fallback->seed
            + QStringLiteral(" (no additional network call)"));
    } else {
        log(QStringLiteral("[Step 6/7] No pre-verified fallback, verifying the list again..."));
        // Seeds that failed earlier are asked again, so one that has become reachable since can
        // still win.
        QCoro::Task<std::optional<SeedCandidate>> verify = verifyCandidates(fallbackCandidates());
        fallback = co_await std::move(verify);
        if (!self)
            co_return;
    }
    if (fallback) {
        co_await saveEndpoint(fallback->seed, fallback->url);
        log(QStringLiteral("[Step 7/7] SUCCESS - Fallback endpoint ") + fallback->seed
            + QStringLiteral(" saved to cache"));
        offline_ = false;
        lastFailure_.reset();
        publish(NetworkStatus::connected);
        log(QStringLiteral("========== Discovery Complete (Fallback) =========="));
        co_return;
    }

    log(QStringLiteral("[Step 7/7] FAILED - No fallback endpoint verified"));
    QCoro::Task<std::optional<SeedCandidate>> persisted = tryPersistedPool();
    const std::optional<SeedCandidate> last = co_await std::move(persisted);
    if (!self)
        co_return;
    if (last) {
        co_await saveEndpoint(last->seed, last->url);
        log(QStringLiteral("[Step 7/7] SUCCESS - Persisted-pool endpoint ") + last->seed
            + QStringLiteral(" saved to cache"));
        offline_ = false;
        lastFailure_.reset();
        publish(NetworkStatus::connected);
        log(QStringLiteral("========== Discovery Complete (Persisted pool) =========="));
        co_return;
    }

    log(QStringLiteral("[Step 6/7] FAILED - All endpoints failed"));
    log(QStringLiteral("[Step 7/7] FAILED - No valid endpoint found"));
    offline_ = true;
    // A cause recorded earlier is more exact and is kept; the general one fills the gap, so the
    // log line below has a value to read.
    if (!lastFailure_)
        lastFailure_ = DiscoveryFailure {
            DiscoveryFailureReason::serverUnreachable, QStringLiteral("API server verification failed")};
    publish(NetworkStatus::offline);
    log(QStringLiteral("========== Discovery Complete (FAILED) - Reason: ") + lastFailure_->toString()
        + QStringLiteral(" =========="));
}

// The last supply of discoverFromSeeds; it returns a verified endpoint and leaves saving it to the
// caller.
QCoro::Task<std::optional<SeedCandidate>> NetworkManager::tryPersistedPool()
{
    // A pool fetched in this process, even one that gave no endpoint, is newer.
    if ((seedPoolText_ && !seedPoolText_->isEmpty()) || !store_)
        co_return std::nullopt;
    const StoreRead<QString> stored = store_->getString(kSeedPoolKey);
    if (!stored.hasValue())
        co_return std::nullopt;
    // Applies the seed test and limits again to what the store holds. This second pass also turns
    // a stored C, B, A back into A, B, C, and the reverse below puts C first again.
    const std::optional<QString> sanitized = sanitizeSeedPool(stored.value());
    if (!sanitized)
        co_return std::nullopt;
    // The built-in seeds have already failed by now, so they are left out instead of being checked
    // once more.
    const QStringList fallbacks = BuildSettings::current().fallbackSeeds;
    QStringList seeds;
    for (const QString& line : trimmedLines(*sanitized))
        if (!fallbacks.contains(line))
            seeds.append(line);
    std::reverse(seeds.begin(), seeds.end());
    if (seeds.isEmpty())
        co_return std::nullopt;
    log(QStringLiteral("[Step 6/7] Last resort: %1 seed(s) from the persisted pool").arg(seeds.size()));
    QCoro::Task<std::optional<SeedCandidate>> verify = verifyCandidates(decodeSeeds(seeds));
    co_return co_await std::move(verify);
}

// Arms one timer for the refresh, unless one is waiting already or the stored stamp is recent.
void NetworkManager::scheduleSeedPoolRefresh()
{
    if (refreshTimer_)
        return;
    std::int64_t stamp = 0;
    if (store_) {
        const StoreRead<std::int64_t> read = store_->getInt(kSeedPoolRefreshedKey);
        if (read.hasValue())
            stamp = read.value();
    }
    const std::int64_t elapsed = nowMs() - stamp;
    // A missing stamp stays 0 and makes the refresh due. So does a stamp in the future, as after
    // the clock was set back, because elapsed is then negative.
    if (stamp > 0 && elapsed >= 0 && elapsed < kRefreshIntervalMs) {
        log(QStringLiteral("[Seed pool] Last refresh %1 h ago - not due")
                .arg(double(elapsed) / 3'600'000.0, 0, 'f', 1));
        return;
    }
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    connect(refreshTimer_, &QTimer::timeout, this, [this] {
        // The timer is still delivering its signal here, so it is deleted later; clearing the
        // pointer lets the next call arm a new one.
        refreshTimer_->deleteLater();
        refreshTimer_ = nullptr;
        refreshInBackground(QPointer<NetworkManager>(this));
    });
    refreshTimer_->start(realWait(ApiWait::seedPoolRefresh, kRefreshDelay));
}

// Renews the stored pool outside a discovery: stamp, short link, race of the sources, then
// persistSeedPool. Standard exceptions end in the log, since nobody waits for a result.
QCoro::Task<void> NetworkManager::refreshSeedPool()
{
    // The race overwrites seedPoolText_ and may replace the coordinates, both shared with
    // discovery, so the refresh gives way to a running one.
    if (discovering_)
        co_return;
    const QPointer<NetworkManager> self(this);
    std::optional<QString> error;
    try {
        if (store_) {
            // Stamped before any network work, so an attempt that fails later also counts and the
            // next one waits for the full interval.
            const StoreStatus written = co_await store_->setInt(kSeedPoolRefreshedKey, nowMs());
            if (!written)
                throw std::runtime_error(written.error().toStdString());
        }
        if (!self)
            co_return;
        log(QStringLiteral("[Seed pool] Background refresh (at most once per 24 h)..."));
        const int run = runCount_;
        co_await resolveShortLink();
        // runCount_ is compared with its value from before the wait, so a change stops the refresh
        // even when discovering_ is false again.
        if (!self || discovering_ || runCount_ != run)
            co_return;
        QCoro::Task<std::optional<QString>> fetch = fetchSeedPool();
        const std::optional<QString> name = co_await std::move(fetch);
        if (!self)
            co_return;
        // Without a winner nothing is written, so the stored pool stays usable for
        // tryPersistedPool.
        if (!name) {
            log(QStringLiteral("[Seed pool] No source answered - keeping the previous copy"));
        } else {
            QCoro::Task<bool> persist = persistSeedPool(seedPoolText_, seedPoolFirstParty_);
            const bool stored = co_await std::move(persist);
            if (!self)
                co_return;
            log(stored ? QStringLiteral("[Seed pool] Refreshed via [") + *name + QLatin1Char(']')
                       : QStringLiteral("[Seed pool] Fetched via [") + *name
                        + QStringLiteral("] - not persisted (third-party mirror, or no valid seed)"));
        }
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
    }
    if (error && self)
        log(QStringLiteral("[Seed pool] Background refresh error: ") + *error);
}

} // namespace quorval
