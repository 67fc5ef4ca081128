#pragma once

#include "api/api_timing.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quorval {

// One of the seven start-up requests whose answers are shared while the
// bootstrap phase is open.
struct SharedKey {
    std::string_view key; // "GET /member": method, one blank, path
    std::string_view section; // its name in the batched start-up request
    bool identityBound; // handed out only under the token it was fetched with
};
const std::array<SharedKey, 7>& sharedKeys();
const SharedKey* findSharedKey(std::string_view key);

// One shared answer, finished or still in flight. Held by shared pointer:
// callers already waiting on an entry still get its answer after the table
// dropped it.
class SharedResponse : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    SharedResponse(std::string key, std::optional<std::string> token, std::int64_t createdAtMs);
    // An entry that already holds a body (answers of the start-up batch).
    static std::shared_ptr<SharedResponse> prefilled(
        std::string key, std::optional<std::string> token, Json body, std::int64_t createdAtMs);

    const std::string& key() const { return key_; }
    const std::optional<std::string>& token() const { return token_; }
    std::int64_t createdAtMs() const { return createdAtMs_; }

    // Completes once, with the decoded body or none for a failure; later
    // calls do nothing.
    void complete(std::optional<Json> body);
    bool isCompleted() const { return completed_; }
    const std::optional<Json>& result() const { return result_; }

    // The result, waiting at most `limit` (already a real duration) for it;
    // none on a failure or when the time ran out.
    static QCoro::Task<std::optional<Json>> waitForResult(
        std::shared_ptr<SharedResponse> entry, std::chrono::milliseconds limit);

Q_SIGNALS:
    void completed();

private:
    std::string key_;
    std::optional<std::string> token_;
    std::int64_t createdAtMs_;
    bool completed_ = false;
    std::optional<Json> result_;
};

// A one-shot signal: requests that wait for the bootstrap phase wait on it.
class PhaseSignal : public QObject {
    Q_OBJECT
public:
    void complete();
    bool isCompleted() const { return completed_; }

Q_SIGNALS:
    void completed();

private:
    bool completed_ = false;
};

// The shared start-up answers and the bootstrap phase. The request core
// owns one and calls it at fixed points of every request.
class SharedResponses {
public:
    using Json = nlohmann::ordered_json;
    using Entry = std::shared_ptr<SharedResponse>;

    static constexpr std::chrono::milliseconds kPhaseLimit {60'000};
    static constexpr std::chrono::milliseconds kMaxAnswerAge {30'000};
    static constexpr std::chrono::milliseconds kMaxSharedWait {18'000};

    explicit SharedResponses(ApiTiming& timing)
        : timing_(&timing)
    {
    }
    void setTiming(ApiTiming& timing) { timing_ = &timing; }

    // The shared key of a request: one of the seven, with no body or an
    // empty object as body.
    static std::optional<std::string> sharedResponseKey(
        std::string_view method, std::string_view path, const std::optional<Json>& body);

    // The entry under key when it is at most 30 s old and, for an
    // identity-bound key, was fetched under `token`; otherwise the entry is
    // dropped and none is answered.
    Entry lookup(const std::string& key, const std::optional<std::string>& token);
    // Puts an entry in the table (replacing one under the same key).
    void put(Entry entry);
    // Removes the entry under its key when the table still holds that one.
    void removeIfSame(const Entry& entry);

    // A write closes the phase and forgets the identity-bound answers.
    void invalidateOnWrite(std::string_view method);
    // Completes a carried entry with none after a failure, remembers the
    // endpoint it failed on while the phase is open, and drops it.
    void finish(const Entry& entry, const std::optional<QString>& baseUrl);
    // Ends when a request may go on: the phase's signal or its deadline.
    QCoro::Task<void> waitForPhase();

    void beginPhase();
    void releaseWaiters();
    void endPhase();
    void clear();
    void clearIdentityBound();

    bool phaseOpen() const { return phaseOpen_; }
    std::optional<std::int64_t> phaseDeadlineMs() const { return phaseDeadlineMs_; }
    std::int64_t generation() const { return generation_; }
    const std::map<std::string, Entry>& entries() const { return entries_; }
    // The endpoint on which a shared request last failed during the phase.
    const std::map<std::string, QString>& failedEndpoints() const { return failedEndpoints_; }
    // Endpoints on which the start-up batch failed without any answer.
    std::set<QString>& batchFailedEndpoints() { return batchFailedEndpoints_; }

private:
    ApiTiming* timing_;
    std::map<std::string, Entry> entries_;
    std::map<std::string, QString> failedEndpoints_;
    std::set<QString> batchFailedEndpoints_;
    bool phaseOpen_ = false;
    std::shared_ptr<PhaseSignal> phaseSignal_;
    std::optional<std::int64_t> phaseDeadlineMs_;
    std::int64_t generation_ = 0;
};

} // namespace quorval
