/*
 * Sends HTTP requests to the backend and reports the outcome as a code with a message, or as an
 * envelope built from the JSON answer. perform repeats runAttempt until a Step carries an outcome,
 * and one Attempt keeps the session ticket, token, attempt number and shared entry between runs.
 * runAttempt may take another caller's shared answer; otherwise it builds the request, sends it
 * and sorts the result. NetworkManager must have a base URL before anything is sent. endSession
 * ends the ticket and then wakes waiting requests, which check that ticket after each wait.
 */
#include "api/api_client.h"

#include "api/build_settings.h"
#include "api/traced_http_client.h"
#include "core/backend_time.h"
#include "core/route_mode_target.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <memory>

namespace quorval {

namespace {

using Json = nlohmann::ordered_json;
using std::chrono::milliseconds;

// The slot is built on first use, so it does not depend on the order in which the program's static
// objects are initialised.
std::unique_ptr<ApiClient>& instanceSlot()
{
    static std::unique_ptr<ApiClient> slot;
    return slot;
}

// Compared with the error text in runAttempt to recognise a connect timeout, so it must stay in
// step with the wording TracedHttpClient::errorText gives.
constexpr const char* kConnectionTimedOut = "HTTP connection timed out";
constexpr const char* kInvalidFormat = "Invalid response format from server";

// The body is not JSON, not an object, or a value of the wrong type.
struct InvalidFormat { };

// Reads the body in the charset the content type names. JSON without a
// charset is UTF-8; a charset the app does not know falls back to Latin-1.
QString decodeBody(const QByteArray& bytes, const QByteArray& contentType)
{
    // The last charset parameter wins, and quotes around it are dropped: application/json;
    // charset="UTF-8" gives utf-8.
    QByteArray charset;
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray trimmed = part.trimmed();
        if (trimmed.toLower().startsWith("charset=")) {
            charset = trimmed.mid(8).trimmed().toLower();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    if (charset.isEmpty() || charset == "utf-8" || charset == "utf8") {
        // Stateless makes a multi-byte character cut off at the end of the body an error instead
        // of something kept for a next call, so a truncated body is refused.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (utf8.hasError())
            throw InvalidFormat {};
        return text;
    }
    if (charset == "us-ascii" || charset == "ascii") {
        for (const char c : bytes)
            if (static_cast<unsigned char>(c) > 0x7f)
                throw InvalidFormat {};
        return QString::fromLatin1(bytes);
    }
    return QString::fromLatin1(bytes);
}

// Valid JSON that is not an object, such as [] or 5, is refused in the same way as text that does
// not parse.
Json parseObject(const QString& text)
{
    auto object = parseJsonText(text.toStdString());
    if (!object || !object->is_object())
        throw InvalidFormat {};
    return std::move(*object);
}

// A missing code or a string such as "0" does not count as zero; both 0 and 0.0 do. runAttempt
// uses this to decide whether an answer stays shared.
bool codeIsZero(const Json& object)
{
    const auto found = object.find("code");
    return found != object.end() && found->is_number() && found->get<double>() == 0.0;
}

// Errors that stand for an HTTP status: the answer arrived and its body is
// read like any other.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    // Qt numbers its content errors 201 to 299 and its server errors 401 to 499; these are not
    // HTTP statuses. A 404, for example, arrives as ContentNotFoundError, 203. From the protocol
    // group only ProtocolInvalidOperationError, 302, is let in.
    const int code = int(error);
    return (code >= 201 && code <= 299) || code == QNetworkReply::ProtocolInvalidOperationError
        || (code >= 401 && code <= 499);
}

// Socket errors that carry no underlying detail of the system: the server
// was reached or never answered, rather than the network being absent.
bool lacksSocketDetail(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

QString attemptsText(int attempts)
{
    return QStringLiteral("Request timeout after %1 attempts").arg(attempts);
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

} // namespace

std::string encodePathSegment(std::string_view segment)
{
    // With no characters excluded from encoding, everything outside the unreserved set is escaped:
    // "a/b?c" becomes "a%2Fb%3Fc". An existing "%" is escaped too, so a segment must not be
    // encoded beforehand.
    const QByteArray encoded
        = QUrl::toPercentEncoding(QString::fromUtf8(segment.data(), qsizetype(segment.size())), QByteArray(), "/?#%");
    return encoded.toStdString();
}

ApiClient& ApiClient::instance()
{
    auto& slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<ApiClient>();
    return *slot;
}

// References obtained from instance() dangle after this; the next call of instance() creates a
// fresh client.
void ApiClient::resetInstanceForTesting()
{
    instanceSlot().reset();
    resetSharedHttpClient();
    BackendTime::resetForTesting();
}

// The target stores no client and looks it up at each call, so it outlives
// resetInstanceForTesting. Setting the mode creates the client if there is none yet.
RouteModeTarget& ApiClient::routeModeTarget()
{
    struct ProcessClient final : RouteModeTarget {
        void setGlobalRoute(bool global) override { ApiClient::instance().globalRoute = global; }
    };
    static ProcessClient target;
    return target;
}

// shared_ is given *timing_, so timing_ must stay declared before shared_ in the class; members
// are initialised in declaration order, not in the order written here.
ApiClient::ApiClient()
    : sessionEvents_(std::make_unique<SessionEvents>())
    , timing_(std::make_shared<ApiTiming>())
    , shared_(*timing_)
{
}

ApiClient::~ApiClient() = default;

// Null restores the default timing. shared_ is pointed at the new object straight away, because
// replacing timing_ may destroy the old one; references taken from timing() earlier can go stale
// for the same reason.
void ApiClient::setTiming(std::shared_ptr<ApiTiming> timing)
{
    timing_ = timing ? std::move(timing) : std::make_shared<ApiTiming>();
    shared_.setTiming(*timing_);
}

QCoro::Task<void> ApiClient::initialize()
{
    QCoro::Task<void> init = networkManager().initialize();
    co_await std::move(init);
    QCoro::Task<void> discovery = networkManager().discoverEndpoint();
    co_await std::move(discovery);
    // Refused while a run is in progress: a direct caller needs the
    // endpoint that run settles, not an early return without one.
    QCoro::Task<void> run = networkManager().waitForRun();
    co_await std::move(run);
}

QCoro::Task<void> ApiClient::initNetworkManager()
{
    QCoro::Task<void> init = networkManager().initialize();
    co_await std::move(init);
}

QCoro::Task<void> ApiClient::runDiscovery(NetworkManager::Probe probe)
{
    QCoro::Task<void> discovery = networkManager().discoverEndpoint(std::move(probe));
    co_await std::move(discovery);
}

QString ApiClient::baseUrl() const
{
    const auto& url = networkManager().baseUrl();
    if (!url)
        throw StateError(kNotInitialized);
    return *url;
}

bool ApiClient::isInitialized() const
{
    return networkManager().baseUrl().has_value();
}

// Not simply the opposite of isInitialized: while NetworkManager is offline this is true even if a
// base URL is known.
bool ApiClient::isEndpointUnavailable() const
{
    return networkManager().offline() || !networkManager().baseUrl();
}

// Setting an equal token again keeps the shared answers. Bound requests already running go on with
// the token they copied in perform; stopping them is the job of endSession.
void ApiClient::setToken(std::optional<std::string> token)
{
    if (token != token_)
        clearIdentityBoundResponses();
    token_ = std::move(token);
}

// The round must end before the signal goes out: requests woken by it test their ticket, and with
// the ticket still valid they would carry on and send.
void ApiClient::endSession()
{
    session_.end();
    Q_EMIT sessionEvents_->ended();
}

// An empty identifier is stored as none, so the header is left out rather than sent empty.
void ApiClient::applyRoomId()
{
    const QString roomId = BuildSettings::current().roomId;
    if (roomId.isEmpty())
        roomId_.reset();
    else
        roomId_ = roomId.toStdString();
}

void ApiClient::recordFailure(DiscoveryFailureReason reason, const std::optional<QString>& detail)
{
    networkManager().recordFailure(reason, detail);
}

void ApiClient::clearLastFailure()
{
    networkManager().clearLastFailure();
}

std::optional<DiscoveryFailure> ApiClient::lastFailure() const
{
    return networkManager().lastFailure();
}

bool ApiClient::isDiscovering() const
{
    return networkManager().discovering();
}

// The envelope itself is kept by the builder, so the outcome holds only its code and leaves the
// message empty. An exception from build passes to the caller: runAttempt drops a shared answer
// that fails here and sends its own request, while a failure on a fresh answer ends the request.
ApiClient::Outcome ApiClient::buildResponse(const EnvelopeBuilder& build, const std::string& path,
    const std::string& method, const RequestOptions& options, const Json& object)
{
    Outcome outcome;
    outcome.code = build(object);
    outcome.built = true;
    // A refused configuration fetch means the session is gone. Only a
    // request whose session still runs gets here (runAttempt drops the
    // answers of ended ones first).
    if (outcome.code == response_code::unauthorized && path == "/member" && upper(method) == "POST" && !options.internal
        && onAuthRequired)
        onAuthRequired();
    return outcome;
}

QCoro::Task<ApiClient::Outcome> ApiClient::perform(
    std::string path, std::string method, RequestOptions options, EnvelopeBuilder build)
{
    // Ticket and token are taken once, before the first attempt, so a retry can never go out under
    // a later user's token. Internal requests and those without a token stay unbound and outlive a
    // session's end.
    Attempt attempt;
    if ((options.requiresAuth || options.sendToken) && !options.internal) {
        attempt.bound = true;
        attempt.session = session_.ticket();
        attempt.token = token_;
    }
    for (;;) {
        QCoro::Task<Step> run = runAttempt(path, method, options, build, attempt);
        Step step = co_await std::move(run);
        if (step.outcome)
            co_return std::move(*step.outcome);
        // An immediate retry does not wait and does not raise the attempt number, so it comes on
        // top of the numbered retries. It gets only the time its predecessor left over.
        if (step.immediate) {
            attempt.immediateUsed = true;
            attempt.immediateLimit = step.delay;
            continue;
        }
        // Later attempts get the full time limit again.
        attempt.immediateLimit.reset();
        const milliseconds wait = timing_->realDuration(ApiWait::backoff, step.delay);
        QCoro::Task<> pause = waitBeforeRetry(wait, attempt.bound);
        co_await std::move(pause);
        ++attempt.number;
    }
}

// A bound wait ends at the session's end or after the given time, whichever comes first. The
// result is not needed, because the next runAttempt checks the ticket before anything else.
QCoro::Task<> ApiClient::waitBeforeRetry(milliseconds wait, bool bound)
{
    if (!bound) {
        co_await QCoro::sleepFor(wait);
        co_return;
    }
    auto ended = qCoro(sessionEvents_.get(), &SessionEvents::ended, wait);
    co_await std::move(ended);
}

// Makes one attempt and returns either the final outcome or a delay before the next one. The
// reference parameters live in the frame of perform, which awaits this task. An attempt that ends
// the request settles the shared entry first; one that asks for a retry leaves it open, so other
// callers keep waiting for the retry's answer.
QCoro::Task<ApiClient::Step> ApiClient::runAttempt(const std::string& path, const std::string& method,
    const RequestOptions& options, const EnvelopeBuilder& build, Attempt& attempt)
{
    const auto finishEntry = [this, &attempt] { shared_.finish(attempt.entry, networkManager().baseUrl()); };
    const auto done = [](std::int64_t code, std::string message) {
        Step step;
        step.outcome = Outcome {false, code, std::move(message)};
        return step;
    };
    // A request of a session that ended sends nothing more and leaves its
    // shared entry without marking the endpoint as failed.
    const auto sessionGone = [&attempt] { return attempt.bound && !attempt.session; };
    const auto endedStep = [this, &attempt, &done] {
        if (attempt.entry && !attempt.entry->isCompleted()) {
            attempt.entry->complete(std::nullopt);
            shared_.removeIfSame(attempt.entry);
        }
        return done(response_code::sessionEnded, kSessionEndedText);
    };
    // This is a reference, so an unbound request sees a token set while it waited below, whereas a
    // bound one keeps its own copy.
    const std::optional<std::string>& token = attempt.bound ? attempt.token : token_;
    if (sessionGone())
        co_return endedStep();

    // 1. The sign-in gate: nothing is sent without the token it needs.
    if (options.requiresAuth && !token) {
        finishEntry();
        if (!options.internal && onAuthRequired)
            onAuthRequired();
        co_return done(response_code::unauthorized, "Authentication required");
    }

    // 2. A shared start-up request may be answered by another caller.
    const std::optional<std::string> key = SharedResponses::sharedResponseKey(method, path, options.body);
    bool sharedWaitFailed = false;
    if (!key) {
        if (!options.internal)
            shared_.invalidateOnWrite(method);
    } else if (!attempt.entry) {
        // Only an attempt without an entry comes here. A retry that holds one would find its own
        // entry and wait for itself.
        if (!options.internal) {
            QCoro::Task<void> phase = shared_.waitForPhase();
            co_await std::move(phase);
            if (sessionGone())
                co_return endedStep();
        }
        // A wait without a result, or an answer this caller's builder rejects, falls through to a
        // request of its own.
        if (SharedResponses::Entry found = shared_.lookup(*key, token)) {
            const milliseconds limit = timing_->realDuration(ApiWait::sharedAnswer, SharedResponses::kMaxSharedWait);
            QCoro::Task<std::optional<Json>> wait = SharedResponse::waitForResult(found, limit);
            const std::optional<Json> body = co_await std::move(wait);
            if (sessionGone())
                co_return endedStep();
            if (!body) {
                sharedWaitFailed = true;
            } else {
                try {
                    Step step;
                    step.outcome = buildResponse(build, path, method, options, *body);
                    co_return step;
                } catch (...) {
                    shared_.removeIfSame(found);
                }
            }
        }
    }

    // 3. The URL on the settled endpoint.
    const std::optional<QString> base = networkManager().baseUrl();
    if (!base) {
        finishEntry();
        throw StateError(kNotInitialized);
    }
    QUrl url(*base + QString::fromStdString(path), QUrl::TolerantMode);
    if (!options.query.empty()) {
        // Starting from the URL keeps parameters already written in the path. Names and values are
        // encoded first because QUrlQuery would leave characters such as "+" as they are: "a+b"
        // must travel as "a%2Bb".
        QUrlQuery query(url);
        for (const auto& [name, value] : options.query)
            query.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(name))),
                QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(value))));
        url.setQuery(query);
    }

    // 4. The fixed headers, in this order.
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");
    if ((options.requiresAuth || options.sendToken) && token)
        request.setRawHeader("Authorization", QByteArray("Bearer ") + QByteArray::fromStdString(*token));
    if (roomId_)
        request.setRawHeader("X-Room-Id", QByteArray::fromStdString(*roomId_));
    request.setRawHeader("X-Platform", "windows");
    // Read anew at each attempt, so a retry carries the route mode in force at that moment.
    request.setRawHeader("X-Route-Mode", globalRoute ? "global" : "smart");

    // 5. The first attempt of a shared request opens its entry.
    if (key && !attempt.entry && (shared_.phaseOpen() || options.internal) && !shared_.lookup(*key, token)) {
        attempt.entry = std::make_shared<SharedResponse>(*key, token, timing_->nowMs());
        shared_.put(attempt.entry);
    }

    // 6. Limits.
    const bool cacheable = options.cacheable && key;
    // An explicit timeout wins, then 8 s for a cacheable request with a shared key, then 30 s.
    // cacheable without such a key has no effect.
    const milliseconds timeLimit = options.timeout ? *options.timeout : cacheable ? kCacheableTimeout : kDefaultTimeout;
    const milliseconds attemptLimit = attempt.immediateLimit ? *attempt.immediateLimit : timeLimit;
    int retries = kDefaultRetries;
    if (options.maxRetries) {
        retries = *options.maxRetries;
    } else if (cacheable) {
        const auto failed = shared_.failedEndpoints().find(*key);
        const bool failedHere = failed != shared_.failedEndpoints().end() && failed->second == *base;
        // A cacheable request normally gets one retry. It gets none if waiting for another
        // caller's answer just failed, or if this key is recorded as failed on the same base URL,
        // so start-up is not held up twice by one endpoint.
        retries = (sharedWaitFailed || failedHere) ? 0 : 1;
    }

    // 7. Send.
    const std::string verb = upper(method);
    if (verb != "GET" && verb != "POST" && verb != "PUT" && verb != "DELETE") {
        finishEntry();
        co_return done(response_code::invalidAnswer, "Unexpected error: Unsupported HTTP method: " + method);
    }
    QByteArray payload;
    // dump throws when a string in the body is not valid UTF-8; the request then ends here without
    // being sent.
    try {
        if (verb != "GET" && options.body)
            payload = QByteArray::fromStdString(options.body->dump());
    } catch (const std::exception& error) {
        finishEntry();
        co_return done(response_code::invalidAnswer, std::string("Unexpected error: ") + error.what());
    }
    // Holding the shared pointer keeps this client alive for the whole attempt, even if another
    // request replaces the shared one meanwhile.
    const std::shared_ptr<TracedHttpClient> client = sharedHttpClient();
    const std::int64_t startedAt = timing_->monotonicMs();
    // The attempt's limit covers a wait for a free connection as well.
    QPointer<HttpExchange> exchange
        = client->send(QByteArray::fromStdString(verb), request, payload, options.repeat == RepeatRule::safeToRepeat);
    bool timedOut = false;
    QTimer limitTimer;
    limitTimer.setSingleShot(true);
    limitTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&limitTimer, &QTimer::timeout, exchange, [&timedOut, exchange] {
        timedOut = true;
        if (exchange)
            exchange->abort();
    });
    limitTimer.start(timing_->realDuration(ApiWait::attemptLimit, attemptLimit));
    // A request still waiting for a free connection when its session ends
    // leaves the queue unsent; one that went out is answered for nobody.
    QMetaObject::Connection leaveOnEnd;
    if (attempt.bound && exchange)
        leaveOnEnd = QObject::connect(sessionEvents_.get(), &SessionEvents::ended, exchange, [exchange] {
            if (exchange && exchange->isQueued())
                exchange->abort();
        });
    // An exchange that has already finished will not emit its signal again, so awaiting it would
    // only end by some other event.
    if (exchange && !exchange->isFinished()) {
        auto finished = qCoro(exchange.data(), &HttpExchange::finished);
        co_await std::move(finished);
    }
    limitTimer.stop();
    QObject::disconnect(leaveOnEnd);
    // Tested before the result is looked at, so an answer that arrives after the session's end is
    // neither shared nor built, and calls no hook.
    if (sessionGone()) {
        if (exchange)
            exchange->deleteLater();
        co_return endedStep();
    }
    if (!exchange) {
        finishEntry();
        co_return done(response_code::networkError, "Network error: connection closed");
    }
    // Covers every return below. deleteLater is used because this code may be running from the
    // exchange's own finished signal.
    const auto deleteExchange = qScopeGuard([exchange] {
        if (exchange)
            exchange->deleteLater();
    });
    // None when the request left the queue unsent.
    QNetworkReply* reply = exchange->reply();

    const bool sent = TracedHttpClient::requestWasSent(reply);
    // A request that would do harm twice goes again only when the attempt
    // surely never reached the server.
    const bool mayRepeat = options.repeat == RepeatRule::safeToRepeat || !sent;
    const QVariant status = reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
    // A missing reply counts as cancelled, and with the invalid status above it goes to the client
    // failure branch.
    const QNetworkReply::NetworkError error = reply ? reply->error() : QNetworkReply::OperationCanceledError;

    // 9. The attempt ran out of time.
    if (timedOut) {
        if (options.retry && attempt.number < retries && mayRepeat) {
            Step step;
            // The back-off grows by 2 s each time: 2 s after attempt 0, 4 s after attempt 1, 6 s
            // after attempt 2. With the default of 3 retries, attempt 3 is the last.
            step.delay = milliseconds((attempt.number + 1) * 2000);
            co_return step;
        }
        finishEntry();
        if (options.reportFailure)
            networkManager().recordFailure(
                DiscoveryFailureReason::serverUnreachable, attemptsText(mayRepeat ? retries + 1 : attempt.number + 1));
        co_return done(response_code::timeout, "Request timeout");
    }

    // 9. A failure of the HTTP client.
    const bool answered = status.isValid() && (error == QNetworkReply::NoError || isHttpStatusError(error));
    if (!answered) {
        const QString message
            = reply ? TracedHttpClient::errorText(reply) : QString::fromLatin1(TracedHttpClient::kCancelledMessage);
        const bool connectTimeout = message.contains(QLatin1String(kConnectionTimedOut));
        // One quick retry for a connection that broke early. With a limit of 8 s and a failure
        // after 1 s, 7 s remain and it goes out at once; after 7 s only 1 s remains, below the 2 s
        // minimum, so the normal back-off applies. A connect timeout skips it.
        if (options.retry && attempt.number == 0 && !attempt.immediateUsed && !connectTimeout && mayRepeat) {
            const milliseconds remaining = attemptLimit - milliseconds(timing_->monotonicMs() - startedAt);
            if (remaining >= kImmediateRetryMinimum) {
                // The pooled connection may have died with the network.
                resetSharedHttpClient(client.get());
                Step step;
                step.immediate = true;
                step.delay = remaining;
                co_return step;
            }
        }
        if (options.retry && attempt.number < retries && mayRepeat) {
            Step step;
            step.delay = milliseconds((attempt.number + 1) * 2000);
            co_return step;
        }
        finishEntry();
        // The order matters: a certificate date failure is reported as a wrong clock before the
        // broader causes are tried, and only what fits neither of the first two tests counts as no
        // network.
        if (options.reportFailure) {
            if (TracedHttpClient::certificateDateFailed(reply))
                networkManager().recordFailure(DiscoveryFailureReason::clockWrong, message);
            else if (connectTimeout || lacksSocketDetail(error) || TracedHttpClient::closedAfterSending(reply))
                networkManager().recordFailure(DiscoveryFailureReason::serverUnreachable,
                    attemptsText(mayRepeat ? retries + 1 : attempt.number + 1));
            else
                networkManager().recordFailure(DiscoveryFailureReason::noNetwork, message);
        }
        co_return done(response_code::networkError, "Network error: " + message.toStdString());
    }

    // 8. The answer: its JSON body decides, not its HTTP status. Its Date
    // tells the backend's time, by which membership times are judged when
    // the local clock is wrong.
    if (const auto date = parseHttpDate(reply->rawHeader(QByteArrayLiteral("Date"))))
        BackendTime::instance().learn(*date);
    // Set before the redirect check, so the caller sees a status such as 302 although the body
    // stays none.
    if (options.rawResponse)
        options.rawResponse->statusCode = status.toInt();
    // A redirect is not followed, and what it carries is not the backend's
    // answer to this request.
    if (const int code = status.toInt(); code >= 300 && code < 400) {
        finishEntry();
        co_return done(response_code::invalidAnswer, kInvalidFormat);
    }
    try {
        const Json object
            = parseObject(decodeBody(reply->readAll(), reply->rawHeader(QByteArrayLiteral("Content-Type"))));
        if (options.rawResponse)
            options.rawResponse->body = object;
        // Waiters are served before this caller's builder runs, so a builder that throws does not
        // cost them the answer.
        if (attempt.entry) {
            attempt.entry->complete(object);
            // A failure is handed to those already waiting, to nobody later.
            if (!codeIsZero(object))
                shared_.removeIfSame(attempt.entry);
        }
        Step step;
        step.outcome = buildResponse(build, path, method, options, object);
        co_return step;
    } catch (const InvalidFormat&) {
    } catch (const RecordReadError&) {
    } catch (const Json::type_error&) {
    } catch (const Json::out_of_range&) {
    } catch (const std::exception& failure) {
        finishEntry();
        co_return done(response_code::invalidAnswer, std::string("Unexpected error: ") + failure.what());
    } catch (...) {
        finishEntry();
        co_return done(response_code::invalidAnswer, "Unexpected error: unknown failure");
    }
    // Reached from the four empty handlers above. They stand before the std::exception handler
    // because the JSON exceptions derive from it and would otherwise give their own text instead
    // of the fixed one.
    finishEntry();
    co_return done(response_code::invalidAnswer, kInvalidFormat);
}

} // namespace quorval
