// The start-up batch: the data of the seven start-up requests in one
// POST /bootstrap, shared with the callers that ask for it, and the single
// requests for whatever the batch did not bring.

#include "api/api_client.h"

namespace quorval {

namespace {

using Json = nlohmann::ordered_json;

// The key check is kept apart from the data keys: it is asked for only when the caller wants it,
// and it never goes into a prefetch list, because its answer decides whether the other answers may
// be kept.
constexpr std::string_view kKeyCheck = "GET /ed25519.pub";

// The number is read as a double, so 0 and 0.0 both pass; a missing code, null or the text "0"
// does not.
bool codeIsZero(const Json& object)
{
    const auto found = object.find("code");
    return found != object.end() && found->is_number() && found->get<double>() == 0.0;
}

// A section that stands in for its single request: status 200, a body.
const Json* usableSection(const Json& sections, std::string_view name)
{
    const auto found = sections.find(std::string(name));
    if (found == sections.end() || !found->is_object())
        return nullptr;
    const auto status = found->find("status");
    const auto body = found->find("body");
    if (status == found->end() || !status->is_number_integer() || status->get<std::int64_t>() != 200
        || body == found->end() || !body->is_object())
        return nullptr;
    return &*body;
}

// The batch's key section passes the endpoint check.
bool keySectionVerifies(const Json& sections)
{
    const auto found = sections.find("ed25519_pub");
    if (found == sections.end() || !found->is_object())
        return false;
    const auto status = found->find("status");
    const auto body = found->find("body");
    if (status == found->end() || !status->is_number_integer() || body == found->end())
        return false;
    // Unlike in usableSection(), the status need not be 200 nor the body an object here; the same
    // check that judges the single request decides on both.
    return NetworkManager::isValidKeyResponse(int(status->get<std::int64_t>()), *body);
}

} // namespace

// Starts one single request for each key that still lacks a shared entry and returns without
// waiting. The token is the one the caller began with, not necessarily the client's present one.
void ApiClient::prefetch(const std::vector<std::string>& keys, const std::optional<std::string>& token)
{
    for (const std::string& key : keys) {
        const SharedKey* shared = findSharedKey(key);
        if (!shared)
            continue;
        // After a sign-in, sign-out or token change the user-bound keys are dropped, since the
        // answer would belong to another identity than the caller's.
        if (shared->identityBound && (!token_ || token_ != token))
            continue;
        if (shared_.lookup(key, token_))
            continue;
        // A shared key is a method and a path with a blank between: "POST /public/product" splits
        // into "POST" and "/public/product".
        const std::size_t blank = key.find(' ');
        RequestOptions options {
            .body = key == "POST /public/product" ? std::optional<Json>(Json::object()) : std::nullopt,
            .requiresAuth = shared->identityBound,
            .maxRetries = 0,
            .timeout = kStartupTimeout,
            .internal = true,
            .reportFailure = false,
        };
        // Not awaited: the request opens its shared entry before it is
        // sent, and later callers of the key wait for that entry.
        auto pending = request<Json>(key.substr(blank + 1), {}, key.substr(0, blank), std::move(options));
        Q_UNUSED(pending);
    }
}

// Tries the batch first, fills its gaps with single requests, and runs the key check on its own if
// the batch did not settle it. The result is false when there is no base URL or the key did not
// verify.
QCoro::Task<BootstrapResult> ApiClient::runBootstrapBatch(bool verifyKey)
{
    const std::optional<QString> base = networkManager().baseUrl();
    if (!base)
        co_return BootstrapResult {false};
    // Token and generation are noted before the first wait, so that a change of identity during
    // the batch shows when its sections are stored.
    const std::optional<std::string> token = token_;
    const std::int64_t generation = sharedGeneration();

    std::vector<const SharedKey*> asked;
    for (const SharedKey& shared : sharedKeys()) {
        if (shared.identityBound && !token)
            continue;
        if (shared.key == kKeyCheck && !verifyKey)
            continue;
        asked.push_back(&shared);
    }
    std::vector<std::string> singles;
    for (const SharedKey* shared : asked)
        if (shared->key != kKeyCheck)
            singles.emplace_back(shared->key);

    // Without a wanted check this starts out true, so such a run can never reach the clearing at
    // the end.
    bool verified = !verifyKey;
    bool delivered = false;
    bool unreachable = false;
    bool rememberUnsupported = false;

    // A base known to lack the batch, or one that gave no answer to it before, goes straight to
    // the single requests.
    if (!networkManager().isBootstrapUnsupported(*base) && !batchFailedEndpoints().contains(*base)) {
        Json sections = Json::array();
        for (const SharedKey* shared : asked)
            sections.push_back(std::string(shared->section));
        // The section map found below points into this answer, so it has to stay alive until the
        // sections are stored.
        RawResponse raw;
        RequestOptions options {
            .body = Json {{"sections", std::move(sections)}, {"product", Json::object()}},
            .sendToken = true,
            .maxRetries = 0,
            .timeout = kStartupTimeout,
            .internal = true,
            .reportFailure = false,
            .rawResponse = &raw,
        };
        auto send = request<Json>("/bootstrap", {}, "POST", std::move(options));
        co_await std::move(send);

        const Json* sectionMap = nullptr;
        if (raw.statusCode == 200 && raw.body && codeIsZero(*raw.body)) {
            const auto data = raw.body->find("data");
            if (data != raw.body->end() && data->is_object()) {
                const auto found = data->find("sections");
                if (found != data->end() && found->is_object())
                    sectionMap = &*found;
            }
        }
        // No status at all counts as unreachable, and the base is noted so that later runs skip
        // the batch.
        if (!raw.statusCode) {
            batchFailedEndpoints().insert(*base);
            unreachable = true;
        } else if (sectionMap) {
            // Settled before the loop, which needs the verdict to decide whether the key section
            // may be stored.
            if (verifyKey)
                verified = keySectionVerifies(*sectionMap);
            std::vector<std::string> missing;
            for (const SharedKey* shared : asked) {
                const Json* body = usableSection(*sectionMap, shared->section);
                // A user-bound answer only for the identity it was asked
                // for; a key that failed its check is never handed out.
                const bool sameIdentity
                    = !shared->identityBound || (sharedGeneration() == generation && token_ == token);
                const bool failedKey = shared->key == kKeyCheck && !verified;
                if (body && sameIdentity && !failedKey)
                    shared_.put(SharedResponse::prefilled(std::string(shared->key), token, *body, timing_->nowMs()));
                else if (shared->key != kKeyCheck)
                    missing.emplace_back(shared->key);
            }
            // Sections that were absent, unusable or asked for under another identity are fetched
            // singly; prefetch() drops the user-bound ones if the token has changed.
            prefetch(missing, token);
            delivered = true;
        } else {
            const int status = *raw.statusCode;
            // An answer of 200 with code 0 but no section map also counts as unsupported. Other
            // failures, such as 503, are not remembered, so the next run tries the batch again.
            rememberUnsupported = status == 404 || status == 405 || status == 501
                || (status == 200 && raw.body && codeIsZero(*raw.body));
        }
    }

    if (verifyKey && !verified) {
        // The single check must reach the endpoint, not an answer kept here.
        if (SharedResponses::Entry kept = shared_.lookup(std::string(kKeyCheck), token_))
            shared_.removeIfSame(kept);
        RawResponse raw;
        RequestOptions options {
            .maxRetries = 0,
            .timeout = unreachable ? kShortKeyCheckTimeout : kStartupTimeout,
            .internal = true,
            .reportFailure = false,
            .rawResponse = &raw,
        };
        auto check = request<Json>("/ed25519.pub", {}, "GET", std::move(options));
        // An endpoint that answered the batch gets the single requests alongside the check, to
        // save a round trip. After an unreachable batch they wait until the check has succeeded.
        if (!delivered && !unreachable)
            prefetch(singles, token);
        co_await std::move(check);
        verified = raw.statusCode && raw.body && NetworkManager::isValidKeyResponse(*raw.statusCode, *raw.body);
        if (verified && unreachable)
            prefetch(singles, token);
    } else if (!delivered) {
        // Reached only by runs without a key check, as a key that the batch verified implies that
        // it delivered.
        prefetch(singles, token);
    }

    // Runs last, so that it also covers the single requests started above. The missing batch is
    // remembered only for an endpoint that passed, or was not asked to pass, the check.
    if (!verified)
        // Nothing fetched from an endpoint that failed its check is handed out.
        clearSharedResponses();
    else if (rememberUnsupported)
        networkManager().rememberBootstrapUnsupported(*base);
    co_return BootstrapResult {verified};
}

} // namespace quorval
