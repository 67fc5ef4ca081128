/*
 * Keeps answers to a fixed set of start-up requests so that several callers can share one fetch,
 * and holds other requests back while the bootstrap phase runs. A request is first turned into a
 * key; the table then hands out an entry that may still be in flight, and callers await its
 * completion signal with a time limit. Entries and phase signals complete once and are held by
 * shared pointer, so waiters outlive their removal from the table. Writes, failures and a new
 * phase drop entries, and the generation count records each bulk clearing.
 */
#include "api/shared_responses.h"

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <cctype>

namespace quorval {

const std::array<SharedKey, 7>& sharedKeys()
{
    static const std::array<SharedKey, 7> keys {{
        {"GET /ed25519.pub", "ed25519_pub", false},
        {"POST /user", "user", true},
        {"GET /member", "member", true},
        {"GET /bonus", "bonus", true},
        {"GET /notices/unread-count", "notices_unread", true},
        {"POST /public/product", "product", false},
        {"GET /public/server", "server", false},
    }};
    return keys;
}

const SharedKey* findSharedKey(std::string_view key)
{
    for (const SharedKey& shared : sharedKeys())
        if (shared.key == key)
            return &shared;
    return nullptr;
}

SharedResponse::SharedResponse(std::string key, std::optional<std::string> token, std::int64_t createdAtMs)
    : key_(std::move(key))
    , token_(std::move(token))
    , createdAtMs_(createdAtMs)
{
}

std::shared_ptr<SharedResponse> SharedResponse::prefilled(
    std::string key, std::optional<std::string> token, Json body, std::int64_t createdAtMs)
{
    auto entry = std::make_shared<SharedResponse>(std::move(key), std::move(token), createdAtMs);
    entry->complete(std::move(body));
    return entry;
}

void SharedResponse::complete(std::optional<Json> body)
{
    if (completed_)
        return;
    // Set before the signal goes out, so that a waiter resumed by it finds the flag and the result
    // in place.
    completed_ = true;
    result_ = std::move(body);
    Q_EMIT completed();
}

QCoro::Task<std::optional<SharedResponse::Json>> SharedResponse::waitForResult(
    std::shared_ptr<SharedResponse> entry, std::chrono::milliseconds limit)
{
    // A signal emitted before the wait began would be missed, so a finished entry skips the wait.
    // The by-value pointer keeps the entry alive across the suspension.
    if (!entry->isCompleted()) {
        auto wait = qCoro(entry.get(), &SharedResponse::completed, limit);
        co_await std::move(wait);
    }
    if (!entry->isCompleted())
        co_return std::nullopt;
    co_return entry->result();
}

void PhaseSignal::complete()
{
    if (completed_)
        return;
    completed_ = true;
    Q_EMIT completed();
}

std::optional<std::string> SharedResponses::sharedResponseKey(
    std::string_view method, std::string_view path, const std::optional<Json>& body)
{
    std::string key(method);
    // Only the method is upper-cased, as the path is not yet appended: "get" and "/member" give
    // "GET /member", while "/Member" matches nothing.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    key += ' ';
    key += path;
    if (!findSharedKey(key))
        return std::nullopt;
    // A JSON null is not an object, so a request carrying one is not shared.
    if (body && !(body->is_object() && body->empty()))
        return std::nullopt;
    return key;
}

SharedResponses::Entry SharedResponses::lookup(const std::string& key, const std::optional<std::string>& token)
{
    const auto found = entries_.find(key);
    if (found == entries_.end())
        return nullptr;
    Entry entry = found->second;
    // A negative age (the clock was set back) counts as young.
    const std::int64_t age = timing_->nowMs() - entry->createdAtMs();
    const SharedKey* shared = findSharedKey(key);
    // Age runs from creation, not completion: 30,000 ms still passes, 30,001 does not.
    const bool fresh = age <= kMaxAnswerAge.count();
    const bool sameIdentity = !shared || !shared->identityBound || entry->token() == token;
    if (fresh && sameIdentity)
        return entry;
    entries_.erase(found);
    return nullptr;
}

void SharedResponses::put(Entry entry)
{
    const std::string key = entry->key();
    entries_[key] = std::move(entry);
}

void SharedResponses::removeIfSame(const Entry& entry)
{
    if (!entry)
        return;
    // Pointers are compared, so a late failure cannot remove a newer entry stored under the same
    // key.
    const auto found = entries_.find(entry->key());
    if (found != entries_.end() && found->second == entry)
        entries_.erase(found);
}

void SharedResponses::invalidateOnWrite(std::string_view method)
{
    std::string upper(method);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    if (upper == "GET")
        return;
    if (!phaseOpen_ && entries_.empty())
        return;
    // Requests already waiting for the phase keep waiting for its signal.
    phaseOpen_ = false;
    clearIdentityBound();
}

void SharedResponses::finish(const Entry& entry, const std::optional<QString>& baseUrl)
{
    if (!entry || entry->isCompleted())
        return;
    // Callers sharing this entry are woken with none instead of waiting out their limit.
    entry->complete(std::nullopt);
    if (phaseOpen_ && baseUrl)
        failedEndpoints_[entry->key()] = *baseUrl;
    removeIfSame(entry);
}

QCoro::Task<void> SharedResponses::waitForPhase()
{
    if (!phaseOpen_ || !phaseSignal_ || phaseSignal_->isCompleted())
        co_return;
    // This copy keeps the signal alive if beginPhase replaces the member during the wait.
    std::shared_ptr<PhaseSignal> signal = phaseSignal_;
    std::int64_t limit = phaseDeadlineMs_ ? *phaseDeadlineMs_ - timing_->nowMs() : kPhaseLimit.count();
    // With a deadline of 100,000, a clock at 85,000 leaves 15,000 ms; one set back to 10,000 would
    // leave 90,000, so it is capped at 60,000.
    limit = std::min<std::int64_t>(limit, kPhaseLimit.count());
    if (limit <= 0)
        co_return;
    const auto real = timing_->realDuration(ApiWait::bootstrapPhase, std::chrono::milliseconds(limit));
    auto wait = qCoro(signal.get(), &PhaseSignal::completed, real);
    co_await std::move(wait);
}

void SharedResponses::beginPhase()
{
    clear();
    phaseOpen_ = true;
    // Waiters of the previous phase are let go before their signal is replaced, since no later
    // call could reach it.
    if (phaseSignal_)
        phaseSignal_->complete();
    phaseSignal_ = std::make_shared<PhaseSignal>();
    phaseDeadlineMs_ = timing_->nowMs() + kPhaseLimit.count();
}

void SharedResponses::releaseWaiters()
{
    // The phase itself stays open, but waitForPhase now returns at once because the signal is
    // completed.
    if (phaseSignal_)
        phaseSignal_->complete();
}

void SharedResponses::endPhase()
{
    phaseOpen_ = false;
    releaseWaiters();
}

void SharedResponses::clear()
{
    entries_.clear();
    failedEndpoints_.clear();
    ++generation_;
}

void SharedResponses::clearIdentityBound()
{
    // Erasing yields the next iterator, so the loop advances by hand. "GET /member" goes, "GET
    // /public/server" stays.
    for (auto it = entries_.begin(); it != entries_.end();) {
        const SharedKey* shared = findSharedKey(it->first);
        if (shared && shared->identityBound)
            it = entries_.erase(it);
        else
            ++it;
    }
    ++generation_;
}

} // namespace quorval
