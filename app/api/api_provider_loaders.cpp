// The data loaders of ApiProvider: the refresh after a sign-in or start,
// notices, bonuses, commissions, the wallet, the legal documents and the
// account-deletion code.

#include "api/api_logging.h"
#include "api/api_provider.h"
#include "api/api_service.h"
#include "api/provider_json.h"
#include "core/app_exception.h"
#include "core/device_identity.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>

namespace quorval {

namespace pj = provider_json;

// The running legal-document sync: its callers wait on the future.
struct LegalSync {
    QFuture<ApiProvider::JsonList> future;
};

namespace {

// A document passes only as an object in which both keys hold strings with something left after
// trimming. {"user_agreement": "A", "privacy_policy": "  "} fails on the second key, so a
// half-filled document is never shown or stored.
bool isCompleteLegal(const Json& document)
{
    if (!document.is_object())
        return false;
    for (const char* key : {"user_agreement", "privacy_policy"}) {
        const Json* text = read::field(document, key);
        if (!text || !text->is_string() || QString::fromStdString(text->get<std::string>()).trimmed().isEmpty())
            return false;
    }
    return true;
}

// A null or non-array list gives an empty result rather than an error, and incomplete entries are
// dropped one by one. The legal sync relies on this: it treats an empty result as a failed answer.
std::vector<Json> completeLegals(const Json* list)
{
    std::vector<Json> kept;
    if (list && list->is_array())
        for (const Json& item : *list)
            if (isCompleteLegal(item))
                kept.push_back(item);
    return kept;
}

} // namespace

// Loads the session's data through the service, then spreads it over the account: membership
// first, then bonuses, then notices. Without both a user and a token it ends at once and changes
// nothing.
QCoro::Task<> ApiProvider::refreshUserData(bool cacheable)
{
    if (!service_.currentUser() || !service_.token())
        co_return;
    // The hold ties the rest of the run to the account state of this moment. It is tested again
    // after each wait, since a sign-out or another sign-in may have happened meanwhile, and
    // results written then would land in the wrong session.
    const AccountHold mine = holdAccount();
    auto load = service_.loadAuthenticatedData(cacheable);
    co_await std::move(load);
    if (!mine)
        co_return;
    if (const auto& membership = service_.membershipResult(); membership && pj::isSuccess(*membership)) {
        if (const Json* data = read::field(*membership, "data")) {
            // An answer this provider cannot take keeps the cached
            // membership; the sign-in or check that called stays a success.
            try {
                auto apply = applyMembership(*data);
                co_await std::move(apply);
            } catch (const std::exception& failure) {
                qCWarning(lcApiProvider).noquote()
                    << "[ApiProvider] Membership kept after an unreadable answer: " + QString::fromUtf8(failure.what());
                if (!mine)
                    co_return;
                // applyMembership can throw when the answer has a key of the wrong kind or an
                // expiry that does not parse. Catching that here lets the bonuses and notices
                // below still load.
                applyCachedMembership();
            }
            if (!mine)
                co_return;
        }
    }
    // The first refresh of an account state fills the bonuses, and later ones skip this block. A
    // list the service already holds is taken without a request. loadBonuses catches its own
    // failures, so the flag is also set after a load that brought nothing.
    if (!mine->bonusesPrimed) {
        if (const auto cachedList = service_.cachedBonusList()) {
            mine->bonuses = *cachedList;
        } else {
            auto bonuses = loadBonuses();
            co_await std::move(bonuses);
            if (!mine)
                co_return;
        }
        mine->bonusesPrimed = true;
    }
    // This task is not awaited: a QCoro task starts at once and goes on after its handle is
    // dropped. The refresh can thus end while the notices are still on their way, and loadNotices
    // notifies by itself when they arrive.
    loadNotices();
    if (mine)
        notify();
}

// Returns true only when this very call put a new list in place. False covers a signed-out user, a
// load already running, an ended session and a failed answer, so callers that need the difference
// must look at noticesLoadFailed.
QCoro::Task<bool> ApiProvider::loadNotices()
{
    if (!isLoggedIn()) {
        account_->notices = {};
        account_->unreadNoticeCount = 0;
        notify();
        co_return false;
    }
    // One load at a time for a session; the next session's does not wait
    // for an ended one's.
    const AccountHold mine = holdAccount();
    // A second call leaves the running load and its flags alone. Its false means that it loaded
    // nothing itself, not that loading failed.
    if (mine->loadingNotices.busy())
        co_return false;
    BusyCount::Hold loading = mine->loadingNotices.raise();
    notify();
    bool loaded = false;
    try {
        auto request = service_.getNotices();
        const Json result = co_await std::move(request);
        if (!mine)
            co_return false;
        const Json* data = read::field(result, "data");
        const Json* list = data && data->is_object() ? read::field(*data, "notices") : nullptr;
        if (pj::isSuccess(result) && list && list->is_array()) {
            std::vector<Notice> kept;
            for (const Json& item : *list) {
                // An entry that is not an object rejects the whole answer, while an object with a
                // blank id, title or content is only left out. The account's list is replaced
                // after the loop, so a throw here keeps the earlier notices.
                if (!item.is_object())
                    throw AppException("Invalid notice");
                Notice notice = Notice::fromJson(item);
                if (!notice.id.empty() && !notice.title.empty() && !notice.content.empty())
                    kept.push_back(std::move(notice));
            }
            // An empty list from the backend is a valid answer and clears the notices. Three
            // entries that all lack a title leave kept empty with a non-empty list, which counts
            // as a failure and keeps what is shown.
            if (kept.empty() && !list->empty())
                throw AppException("No notice of the answer can be shown");
            std::int64_t unread = 0;
            // The backend's own count wins, even if it differs from the entries kept. Without an
            // integer there, the unread entries are counted: isRead values of true, false, false
            // give 2.
            if (const auto count = pj::integerOf(read::field(*data, "unread_count"))) {
                unread = *count;
            } else {
                for (const Notice& notice : kept)
                    unread += notice.isRead ? 0 : 1;
            }
            mine->notices = std::move(kept);
            mine->unreadNoticeCount = unread;
            loaded = true;
        }
    } catch (const std::exception& failure) {
        qCDebug(lcApiProvider).noquote() << "[ApiProvider] Notices not loaded: " + QString::fromUtf8(failure.what());
    }
    if (!mine)
        co_return false;
    // Success and failure both come through here, so the busy count raised above is lowered before
    // listeners hear of the end of the load.
    mine->loadingNotices.lower(loading);
    mine->noticesLoadFailed = !loaded;
    notify();
    co_return loaded;
}

// Asks the backend for the bonuses and replaces the account's list. A refused answer, one without
// data, or an exception empties the list, but an answer whose bonuses cannot be used keeps the
// current one.
QCoro::Task<> ApiProvider::loadBonuses(bool force)
{
    Q_UNUSED(force); // every load asks the backend
    const AccountHold mine = holdAccount();
    BusyCount::Hold loading = mine->loadingBonuses.raise();
    notify();
    try {
        auto request = service_.getBonuses();
        const Json result = co_await std::move(request);
        if (!mine)
            co_return;
        const Json* data = read::field(result, "data");
        if (!pj::isSuccess(result) || !data) {
            mine->bonuses = {};
        } else {
            // The bonuses may be the data itself or sit under its "bonuses" key. Any other shape
            // leaves the pointer null, which namedMapsOf receives as it is.
            const Json* list = data->is_array() ? data : data->is_object() ? read::field(*data, "bonuses") : nullptr;
            // A list of nameless bonuses keeps the one on show.
            const JsonList bonuses = pj::namedMapsOf(list, "name").value_or(mine->bonuses);
            mine->bonuses = bonuses;
            // Only a non-empty list fetched without a full session is written to the settings, so
            // a list answered for a signed-in user does not end up in the stored public one.
            const bool publicList = !service_.currentUser() || !service_.token();
            if (settings_ && !bonuses.empty() && publicList) {
                Json stored = Json::array();
                for (const Json& bonus : bonuses)
                    stored.push_back(bonus);
                auto cache = settings_->cacheBonuses(stored);
                co_await std::move(cache);
                if (!mine)
                    co_return;
            }
        }
    } catch (const std::exception& failure) {
        qCWarning(lcApiProvider).noquote() << "Error loading bonuses: " + QString::fromUtf8(failure.what());
        if (!mine)
            co_return;
        mine->bonuses = {};
    }
    mine->loadingBonuses.lower(loading);
    notify();
}

// Shows stored commission figures first, unless forced, and then asks the backend in either case.
// Stats and history are fetched one after the other and applied separately, so one can be renewed
// while the other stays as it was.
QCoro::Task<> ApiProvider::loadCommissionData(bool force)
{
    if (!force && settings_) {
        // Stored stats fill only an empty place, so they cannot overwrite newer figures already
        // fetched. The history below follows the same rule and also ignores an empty stored list,
        // which would only cause a needless notification.
        if (const auto& cached = settings_->cachedCommissionStats();
            cached && cached->is_object() && account_->commissionStats.empty()) {
            account_->commissionStats = *cached;
            notify();
        }
        if (const auto& cached = settings_->cachedCommissionHistory();
            cached && cached->is_array() && !cached->empty() && account_->commissionHistory.empty()) {
            account_->commissionHistory = JsonList(cached->begin(), cached->end());
            notify();
        }
    }
    const AccountHold mine = holdAccount();
    // The captures of a coroutine lambda live in the closure, not in the coroutine's frame. The
    // closure is therefore moved into runWithTimeout, and it must outlive every wait in the body.
    // Capturing the hold rather than this lets each step find out whether the account is still
    // current.
    auto action = [mine, force]() -> QCoro::Task<bool> {
        // True as soon as one part has been applied: if the stats fail but the history arrives,
        // the action returns true.
        bool anyPart = false;
        ApiProvider* const self = mine.provider();
        if (!self)
            co_return false;
        auto statsRequest = self->service_.getCommissionStats(force);
        const Json stats = co_await std::move(statsRequest);
        if (!mine)
            co_return false;
        if (const Json* data = read::field(stats, "data"); pj::isSuccess(stats) && data && data->is_object()) {
            mine->commissionStats = *data;
            anyPart = true;
            if (self->settings_) {
                auto cache = self->settings_->cacheCommissionStats(*data);
                co_await std::move(cache);
                if (!mine)
                    co_return anyPart;
            }
        }
        auto historyRequest = self->service_.getCommissionHistory(force);
        const Json history = co_await std::move(historyRequest);
        if (!mine)
            co_return anyPart;
        if (const Json* data = read::field(history, "data"); pj::isSuccess(history) && data && data->is_object()) {
            JsonList kept;
            // Data without a "commissions" array still counts as an answer and replaces the
            // history with an empty list. Entries that are not objects are skipped.
            if (const Json* list = read::field(*data, "commissions"); list && list->is_array())
                for (const Json& item : *list)
                    if (item.is_object())
                        kept.push_back(item);
            mine->commissionHistory = kept;
            anyPart = true;
            if (self->settings_) {
                Json stored = Json::array();
                for (const Json& item : kept)
                    stored.push_back(item);
                auto cache = self->settings_->cacheCommissionHistory(stored);
                co_await std::move(cache);
            }
        }
        co_return anyPart;
    };
    auto guarded = runWithTimeout(std::move(action), ViewContext(), false);
    const RequestResult<bool> result = co_await std::move(guarded);
    finishGuarded(mine, result);
}

// Fetches the figures, then the transactions. Each answer is applied on its own, and one without
// success leaves its part unchanged. An exception in the first part ends the action before the
// transactions are asked for.
QCoro::Task<> ApiProvider::loadWallet()
{
    const AccountHold mine = holdAccount();
    auto action = [mine]() -> QCoro::Task<bool> {
        ApiProvider* const self = mine.provider();
        if (!self)
            co_return false;
        auto infoRequest = self->service_.getWalletInfo();
        const Json info = co_await std::move(infoRequest);
        if (!mine)
            co_return false;
        if (const Json* data = read::field(info, "data"); pj::isSuccess(info) && data) {
            // The balance is checked before any field is written, so an answer without it leaves
            // the former figures complete instead of mixing old and new ones.
            const auto balance = pj::integerOf(read::field(*data, "balance"));
            if (!balance)
                throw AppException("Wallet answer without a balance");
            // "clearing_balance" comes first, "held_balance" is read only when that gives no
            // integer, and 0 stands when neither does.
            std::int64_t clearing = 0;
            if (const auto value = pj::integerOf(read::field(*data, "clearing_balance")))
                clearing = *value;
            else if (const auto held = pj::integerOf(read::field(*data, "held_balance")))
                clearing = *held;
            const auto available = pj::integerOf(read::field(*data, "available_balance"));
            const Json* id = read::field(*data, "id");
            mine->balance = *balance;
            mine->clearingBalance = clearing;
            // A given available balance is used as it is. Otherwise it is derived and held at zero
            // or above: balance 500 with 120 clearing gives 380, and with 700 clearing gives 0
            // instead of -200.
            mine->availableBalance = available ? *available : std::max<std::int64_t>(0, *balance - clearing);
            mine->walletId = id ? pj::textOf(*id) : QString();
            mine->walletFiguresKnown = true;
        }
        auto listRequest = self->service_.getWalletTransactions();
        const Json list = co_await std::move(listRequest);
        if (!mine)
            co_return false;
        if (const Json* data = read::field(list, "data"); pj::isSuccess(list) && data) {
            JsonList kept;
            if (const Json* items = read::field(*data, "transactions"); items && items->is_array())
                for (const Json& item : *items)
                    if (item.is_object())
                        kept.push_back(item);
            mine->transactions = std::move(kept);
        }
        co_return true;
    };
    // Loading without clearing the last error.
    auto guarded = runGuarded(std::move(action), ViewContext(), loadingSetter(false), false);
    const RequestResult<bool> result = co_await std::move(guarded);
    if (!mine || result.success)
        co_return;
    mine->lastError = QStringLiteral("Failed to load wallet data");
    notify();
}

namespace {

// Both parameters are taken by value because the caller drops the task: the coroutine frame then
// owns the promise and the body, captures included, until the run ends. An exception is passed
// into the promise so that each waiter gets it, and finish() follows in both cases, as waiters
// resume only then.
QCoro::Task<> runLegalSync(
    QPromise<ApiProvider::JsonList> promise, std::function<QCoro::Task<ApiProvider::JsonList>()> body)
{
    try {
        auto run = body();
        promise.addResult(co_await std::move(run));
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
}

} // namespace

QCoro::Task<ApiProvider::JsonList> ApiProvider::syncLegalDocuments()
{
    QPointer<ApiProvider> self(this);
    // The run this call joins or starts; a run that ends before its first
    // wait has already cleared pendingLegalSync_ when it is read again.
    std::shared_ptr<LegalSync> joined = pendingLegalSync_;
    if (!joined) {
        auto sync = std::make_shared<LegalSync>();
        QPromise<JsonList> promise;
        promise.start();
        sync->future = promise.future();
        // The run must be registered before it is started below. It can end without ever waiting,
        // and registering it afterwards would leave a finished run in place that all later calls
        // would join.
        pendingLegalSync_ = sync;
        joined = sync;
        auto body = [self, sync]() -> QCoro::Task<JsonList> {
            // Clears the slot only if it still holds this run, so a later run is left alone. Each
            // way out of the body calls it, which lets the next call start a new sync.
            const auto finish = [&] {
                if (self && self->pendingLegalSync_ == sync)
                    self->pendingLegalSync_.reset();
            };
            try {
                std::vector<Json> stored;
                if (self && self->settings_) {
                    auto load = self->settings_->loadLegalDocuments();
                    const auto loaded = co_await std::move(load);
                    if (loaded)
                        for (const Json& item : *loaded)
                            if (isCompleteLegal(item))
                                stored.push_back(item);
                }
                if (!self) {
                    finish();
                    co_return stored;
                }
                self->notify();
                // The stored documents are the fallback. Any failure in the inner block, including
                // one while saving, is logged and leaves used at this value, because the fetched
                // list is moved in only as its last step.
                std::vector<Json> used = stored;
                try {
                    auto request = self->service_.getLegalDocuments();
                    const Json result = co_await std::move(request);
                    if (!self) {
                        finish();
                        co_return stored;
                    }
                    const Json* data = read::field(result, "data");
                    const Json* list = data && data->is_object() ? read::field(*data, "legals") : data;
                    std::vector<Json> fetched = completeLegals(list);
                    // A successful answer without a single complete document is treated as a
                    // failure, so it cannot replace usable stored texts with nothing.
                    if (!pj::isSuccess(result) || fetched.empty()) {
                        const Json* message = read::field(result, "message");
                        const std::string text = message ? jsonTextForm(*message) : std::string();
                        throw AppException(text.empty() ? "Invalid legal response" : text);
                    }
                    if (self->settings_) {
                        Json documents = Json::array();
                        for (const Json& item : fetched)
                            documents.push_back(item);
                        auto save = self->settings_->saveLegalDocuments(documents);
                        co_await std::move(save);
                    }
                    used = std::move(fetched);
                } catch (const std::exception& failure) {
                    qCWarning(lcApiProvider).noquote()
                        << "Failed to sync legal documents: " + QString::fromUtf8(failure.what());
                }
                if (!self) {
                    finish();
                    co_return used;
                }
                self->legalDocuments_ = used;
                self->notify();
                finish();
                co_return used;
            } catch (...) {
                // Reached when something outside the inner block throws, such as reading the
                // stored documents. The rethrow carries the exception to runLegalSync and from
                // there to the callers.
                if (self)
                    self->notify();
                finish();
                throw;
            }
        };
        runLegalSync(std::move(promise), std::move(body));
    }
    // The local pointer is used because pendingLegalSync_ may already be empty. result() rethrows
    // an exception stored in the future, so callers of this method must expect one.
    const QFuture<JsonList> future = joined->future;
    co_await future;
    co_return future.result();
}

// Answers with a map holding "success" and "message" rather than throwing for the expected
// refusals. The message is null when the provider is gone or the session has ended, as there is
// then nothing to show to this user.
QCoro::Task<ApiProvider::Json> ApiProvider::sendAccountDeletionCode(QString password)
{
    QPointer<ApiProvider> self(this);
    if (isUsernameAccount())
        co_return Json {
            {"success", false}, {"message", "This account was registered with a username and is deleted in one step"}};
    const Json* mailValue = user() ? read::field(*user(), "email") : nullptr;
    const std::optional<QString> mail = mailValue ? std::optional<QString>(pj::textOf(*mailValue)) : std::nullopt;
    if (!mail || mail->isEmpty())
        co_return Json {{"success", false}, {"message", "User email not found"}};
    // Device details from the settings are preferred. Working them out involves a wait, after
    // which the provider may be gone, hence the check in that branch only.
    Json device;
    if (settings_ && settings_->deviceInfo() && settings_->deviceInfo()->is_object()) {
        device = *settings_->deviceInfo();
    } else {
        auto identity = getDeviceIdentity();
        device = co_await std::move(identity);
        if (!self)
            co_return Json {{"success", false}, {"message", nullptr}};
    }
    auto action = [self, device, email = mail->toStdString(), secret = password.toStdString()]() -> QCoro::Task<Json> {
        if (!self)
            co_return Json::object();
        auto request = self->service_.sendAccountDeletionCode(device, email, secret);
        co_return co_await std::move(request);
    };
    auto guarded = runGuardedFor(Operation::authRequestAccountDeletion, std::move(action), loadingSetter());
    const RequestResult<Json> result = co_await std::move(guarded);
    // This check comes before any use of account_, so an ended session's error is not written into
    // the account that followed it.
    if (!self || result.sessionEnded)
        co_return Json {{"success", false}, {"message", nullptr}, {"sessionEnded", result.sessionEnded}};
    if (!result.success) {
        account_->lastError = QString::fromStdString(result.error.value_or(std::string()));
    } else if (result.data && pj::isSuccess(*result.data)) {
        const Json* message = read::field(*result.data, "message");
        co_return Json {{"success", true}, {"message", message ? *message : Json(nullptr)}};
    } else {
        // A refusal by the backend is reported in its own words, with a fixed sentence when it
        // gives none. Both failure branches store the text in lastError, and the returned map
        // repeats it from there.
        const Json* message = result.data ? read::field(*result.data, "message") : nullptr;
        const std::string text = message ? jsonTextForm(*message) : std::string();
        account_->lastError = QString::fromStdString(text.empty() ? "Failed to send verification code" : text);
    }
    notify();
    co_return Json {{"success", false},
        {"message", account_->lastError ? Json(account_->lastError->toStdString()) : Json(nullptr)}};
}

} // namespace quorval
