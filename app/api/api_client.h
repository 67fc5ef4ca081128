#pragma once

#include "api/api_timing.h"
#include "api/joined_calls.h"
#include "api/network_manager.h"
#include "api/records/api_response.h"
#include "api/shared_responses.h"
#include "core/answer_round.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorval {

class RouteModeTarget;
class TracedHttpClient;

// Whether a request may be sent again after an attempt that may have
// reached the server. A harmful one (an order, a payment, a withdrawal, a
// bonus claim, a ticket) is retried only when its earlier attempt surely
// never left: the connection was refused, the name did not resolve, or the
// TLS handshake failed before anything was written.
enum class RepeatRule { safeToRepeat, harmfulIfRepeated };

// What came over the wire, for callers that want to see it; each field is
// filled once known and stays none when no HTTP answer arrived.
struct RawResponse {
    std::optional<int> statusCode {};
    std::optional<nlohmann::ordered_json> body {};
};

// The options of one request. An aggregate, so callers write
// {.body = ..., .requiresAuth = true}; every member has an initializer so
// that designated initializers may leave any of them out.
struct RequestOptions {
    // Sent as JSON text with POST, PUT and DELETE; never with GET.
    std::optional<nlohmann::ordered_json> body {};
    // Query parameters (name, value), percent-encoded onto the URL in this
    // order; values from data belong here, not in the path.
    std::vector<std::pair<std::string, std::string>> query {};
    // Without a token: nothing is sent, the answer is 401; with one: the
    // "Authorization" header.
    bool requiresAuth = false;
    // The "Authorization" header when a token is held, without requiring one.
    bool sendToken = false;
    // For a shared start-up request: 8 s per attempt and at most one retry.
    bool cacheable = false;
    // Retries allowed at all.
    bool retry = true;
    // Overrides the number of retries (3, or the shared requests' rule).
    std::optional<int> maxRetries {};
    // Overrides the time limit of each attempt (30 s, 8 s when cacheable).
    std::optional<std::chrono::milliseconds> timeout {};
    // A request of the start-up machinery itself: no phase wait, does not
    // end the phase, never calls the sign-in hook, may create a shared
    // entry while the phase is closed.
    bool internal = false;
    // Record a final transport failure with NetworkManager.
    bool reportFailure = true;
    // Filled as described above; must outlive the request.
    RawResponse* rawResponse = nullptr;
    // Whether a retry may carry the request to the server a second time.
    RepeatRule repeat = RepeatRule::safeToRepeat;
};

// Told to the requests of a session that is waiting (in back-off, or for a
// free connection) that the session ended, so that they end at once.
class SessionEvents : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void ended();
};

// The failure of a request made before any base URL is known.
class StateError : public std::runtime_error {
public:
    explicit StateError(const std::string& message)
        : std::runtime_error("Bad state: " + message)
        , message_(message)
    {
    }
    const std::string& message() const noexcept { return message_; }

private:
    std::string message_;
};

// The outcome of the start-up batch: the endpoint's key check passed, or
// none was asked for.
struct BootstrapResult {
    bool verified = false;
};

// Percent-encodes one path segment built from data (an id, a serial), so
// that "/" or "?" in it cannot change the path.
std::string encodePathSegment(std::string_view segment);

// The request core: the one place that talks HTTP to the backend. Every
// outcome becomes an ApiResponse; the backend's code comes from the JSON
// body, never from the HTTP status.
class ApiClient {
public:
    using Json = nlohmann::ordered_json;

    static constexpr std::chrono::milliseconds kDefaultTimeout {30'000};
    static constexpr std::chrono::milliseconds kCacheableTimeout {8'000};
    static constexpr int kDefaultRetries = 3;
    static constexpr std::chrono::milliseconds kImmediateRetryMinimum {2'000};
    // The start-up batch, the key check and the single start-up requests.
    static constexpr std::chrono::milliseconds kStartupTimeout {8'000};
    // The key check after a batch that got no answer at all.
    static constexpr std::chrono::milliseconds kShortKeyCheckTimeout {4'000};
    static constexpr const char* kNotInitialized
        = "Quorval client not initialized. Call initialize() first and ensure it completes successfully.";

    static ApiClient& instance();
    static void resetInstanceForTesting();
    // The settings store's way to the route mode below: it sets the flag of
    // whichever client is the process's at the time.
    static RouteModeTarget& routeModeTarget();

    ApiClient();
    ~ApiClient();
    ApiClient(const ApiClient&) = delete;
    ApiClient& operator=(const ApiClient&) = delete;

    // Sends `method` ("GET", "POST", "PUT" or "DELETE") to `path` (starting
    // with "/", relative to the base URL) and reads the answer's "data" with
    // `converter` (none: the value must already be a T). Throws StateError
    // only when no base URL is known; every other outcome is an envelope.
    template <typename T>
    QCoro::Task<ApiResponse<T>> request(std::string path, typename ApiResponse<T>::Converter converter,
        std::string method = "GET", RequestOptions options = {});

    // The route mode sent as "X-Route-Mode": "global" when true, "smart"
    // when false. Written by the settings store, through routeModeTarget.
    bool globalRoute = false;

    // Called when a request needs a sign-in that the app does not have.
    std::function<void()> onAuthRequired;

    // NetworkManager's initialisation, then its endpoint discovery; while
    // a run is already in progress, waits for that run to end instead.
    QCoro::Task<void> initialize();
    // Only NetworkManager's initialisation (at storage initialisation).
    QCoro::Task<void> initNetworkManager();
    // A discovery run whose cached endpoint is asked with `probe`.
    QCoro::Task<void> runDiscovery(NetworkManager::Probe probe = {});

    // NetworkManager's base URL; throws StateError when there is none.
    QString baseUrl() const;
    bool isInitialized() const;
    bool isEndpointUnavailable() const;

    // A new token first drops the answers bound to the old identity.
    void setToken(std::optional<std::string> token);
    const std::optional<std::string>& token() const { return token_; }

    // The session's round. A request that carries the token (requiresAuth
    // or sendToken, not internal) takes its ticket and the token at its
    // first attempt and sends every retry with that token; once the ticket
    // no longer counts it sends nothing more, calls no hook, and ends with
    // response_code::sessionEnded, also when its answer comes after the end.
    AnswerRound::Ticket sessionTicket() const { return session_.ticket(); }
    // A sign-out, a refused token or a new token: every request of the
    // session now running ends (those waiting at once, without sending).
    void endSession();
    // Takes the build's room identifier, sent as "X-Room-Id".
    void applyRoomId();
    const std::optional<std::string>& roomId() const { return roomId_; }

    NetworkManager& networkManager() const { return NetworkManager::instance(); }
    void recordFailure(DiscoveryFailureReason reason, const std::optional<QString>& detail);
    void clearLastFailure();
    std::optional<DiscoveryFailure> lastFailure() const;
    bool isDiscovering() const;

    // Sharing of the start-up answers and the bootstrap phase.
    SharedResponses& sharedResponses() { return shared_; }
    void beginBootstrapPhase() { shared_.beginPhase(); }
    void releaseBootstrapWaiters() { shared_.releaseWaiters(); }
    void endBootstrapPhase() { shared_.endPhase(); }
    void clearSharedResponses() { shared_.clear(); }
    void clearIdentityBoundResponses() { shared_.clearIdentityBound(); }
    std::int64_t sharedGeneration() const { return shared_.generation(); }
    // Endpoints on which the start-up batch got no answer in this run.
    std::set<QString>& batchFailedEndpoints() { return shared_.batchFailedEndpoints(); }

    // POST /bootstrap on the current endpoint: its sections become shared
    // answers, the missing ones are fetched singly; with verifyKey the
    // endpoint's key is checked, and a failed check drops every shared
    // answer.
    QCoro::Task<BootstrapResult> runBootstrapBatch(bool verifyKey);
    // Starts the single requests of the shared keys given, without waiting;
    // identity-bound ones only while the token is still `token`.
    void prefetch(const std::vector<std::string>& keys, const std::optional<std::string>& token);

    // The harmful operations of the request catalogue on their way, one per
    // target within the session (sendOperation).
    JoinedCalls& harmfulRuns() { return harmfulRuns_; }

    // How the core reads the time and spends its waits; tests put their own in.
    ApiTiming& timing() const { return *timing_; }
    void setTiming(std::shared_ptr<ApiTiming> timing);

private:
    // Builds the caller's envelope from an answer object and gives its
    // code; throws for an answer of the wrong shape.
    using EnvelopeBuilder = std::function<std::int64_t(const Json&)>;
    struct Outcome {
        bool built = false; // the builder made the envelope
        std::int64_t code = 0;
        std::string message;
    };
    // What travels from an attempt to its retries.
    struct Attempt {
        // The session the request belongs to, when it carries the token.
        bool bound = false;
        AnswerRound::Ticket session;
        std::optional<std::string> token;
        int number = 0;
        std::shared_ptr<SharedResponse> entry;
        std::optional<std::chrono::milliseconds> immediateLimit;
        bool immediateUsed = false;
    };
    // One run of the steps: the request's outcome, or a retry after `delay`.
    struct Step {
        std::optional<Outcome> outcome;
        std::chrono::milliseconds delay {0};
        bool immediate = false;
    };

    QCoro::Task<Outcome> perform(std::string path, std::string method, RequestOptions options, EnvelopeBuilder build);
    QCoro::Task<Step> runAttempt(const std::string& path, const std::string& method, const RequestOptions& options,
        const EnvelopeBuilder& build, Attempt& attempt);
    // The envelope of an answer object, with the sign-in hook of a refused
    // configuration fetch.
    Outcome buildResponse(const EnvelopeBuilder& build, const std::string& path, const std::string& method,
        const RequestOptions& options, const Json& object);
    // The back-off before a retry; a bound request wakes when its session ends.
    QCoro::Task<> waitBeforeRetry(std::chrono::milliseconds wait, bool bound);

    std::optional<std::string> token_;
    AnswerRound session_;
    std::unique_ptr<SessionEvents> sessionEvents_;
    std::optional<std::string> roomId_;
    std::shared_ptr<ApiTiming> timing_;
    SharedResponses shared_;
    JoinedCalls harmfulRuns_;
};

template <typename T>
QCoro::Task<ApiResponse<T>> ApiClient::request(
    std::string path, typename ApiResponse<T>::Converter converter, std::string method, RequestOptions options)
{
    auto built = std::make_shared<std::optional<ApiResponse<T>>>();
    EnvelopeBuilder build = [built, converter = std::move(converter)](const Json& object) {
        *built = ApiResponse<T>::fromJson(object, converter);
        return (*built)->code;
    };
    QCoro::Task<Outcome> task = perform(std::move(path), std::move(method), std::move(options), std::move(build));
    Outcome outcome = co_await std::move(task);
    if (outcome.built && *built)
        co_return std::move(**built);
    ApiResponse<T> response;
    response.code = outcome.code;
    response.message = std::move(outcome.message);
    co_return response;
}

} // namespace quorval
