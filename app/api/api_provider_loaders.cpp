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

QCoro::Task<> ApiProvider::refreshUserData(bool cacheable)
{
    QPointer<ApiProvider> self(this);
    if (!service_.currentUser() || !service_.token())
        co_return;
    const AnswerRound::Ticket session = service_.sessionTicket();
    auto load = service_.loadAuthenticatedData(cacheable);
    co_await std::move(load);
    if (!self || !session)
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
                if (!self || !session)
                    co_return;
                applyCachedMembership();
            }
            if (!self || !session)
                co_return;
        }
    }
    if (!bonusesPrimed_) {
        if (const auto cachedList = service_.cachedBonusList()) {
            bonuses_ = *cachedList;
        } else {
            auto bonuses = loadBonuses();
            co_await std::move(bonuses);
            if (!self || !session)
                co_return;
        }
        bonusesPrimed_ = true;
    }
    loadNotices();
    if (self)
        notify();
}

QCoro::Task<bool> ApiProvider::loadNotices()
{
    QPointer<ApiProvider> self(this);
    if (!isLoggedIn()) {
        notices_ = {};
        unreadNoticeCount_ = 0;
        notify();
        co_return false;
    }
    // One load at a time for a session; the load of one that ended keeps
    // nobody from loading.
    if (loadingNotices_.busy() && noticesLoadSession_)
        co_return false;
    if (loadingNotices_.busy())
        loadingNotices_.reset();
    BusyCount::Hold loading = loadingNotices_.raise();
    const AnswerRound::Ticket session = service_.sessionTicket();
    noticesLoadSession_ = session;
    notify();
    bool loaded = false;
    try {
        auto request = service_.getNotices();
        const Json result = co_await std::move(request);
        if (!self)
            co_return false;
        if (!session) {
            // Its own raise goes down; a newer session's load keeps its own.
            loadingNotices_.lower(loading);
            notify();
            co_return false;
        }
        const Json* data = read::field(result, "data");
        const Json* list = data && data->is_object() ? read::field(*data, "notices") : nullptr;
        if (pj::isSuccess(result) && list && list->is_array()) {
            std::vector<Notice> kept;
            for (const Json& item : *list) {
                if (!item.is_object())
                    throw AppException("Invalid notice");
                Notice notice = Notice::fromJson(item);
                if (!notice.id.empty() && !notice.title.empty() && !notice.content.empty())
                    kept.push_back(std::move(notice));
            }
            if (kept.empty() && !list->empty())
                throw AppException("No notice of the answer can be shown");
            std::int64_t unread = 0;
            if (const auto count = pj::integerOf(read::field(*data, "unread_count"))) {
                unread = *count;
            } else {
                for (const Notice& notice : kept)
                    unread += notice.isRead ? 0 : 1;
            }
            notices_ = std::move(kept);
            unreadNoticeCount_ = unread;
            loaded = true;
        }
    } catch (const std::exception& failure) {
        qCDebug(lcApiProvider).noquote() << "[ApiProvider] Notices not loaded: " + QString::fromUtf8(failure.what());
    }
    if (!self)
        co_return false;
    loadingNotices_.lower(loading);
    notify();
    co_return loaded;
}

QCoro::Task<> ApiProvider::loadBonuses(bool force)
{
    Q_UNUSED(force); // every load asks the backend
    QPointer<ApiProvider> self(this);
    BusyCount::Hold loading = loadingBonuses_.raise();
    notify();
    const AnswerRound::Ticket session = service_.sessionTicket();
    try {
        auto request = service_.getBonuses();
        const Json result = co_await std::move(request);
        if (!self)
            co_return;
        const Json* data = read::field(result, "data");
        if (!session) {
            // Another session's list; the flag still goes down.
        } else if (!pj::isSuccess(result) || !data) {
            bonuses_ = {};
        } else {
            const Json* list = data->is_array() ? data : data->is_object() ? read::field(*data, "bonuses") : nullptr;
            // A list of nameless bonuses keeps the one on show.
            const JsonList bonuses = pj::namedMapsOf(list, "name").value_or(bonuses_);
            bonuses_ = bonuses;
            const bool publicList = !service_.currentUser() || !service_.token();
            if (settings_ && !bonuses.empty() && publicList) {
                Json stored = Json::array();
                for (const Json& bonus : bonuses)
                    stored.push_back(bonus);
                auto cache = settings_->cacheBonuses(stored);
                co_await std::move(cache);
                if (!self)
                    co_return;
            }
        }
    } catch (const std::exception& failure) {
        qCWarning(lcApiProvider).noquote() << "Error loading bonuses: " + QString::fromUtf8(failure.what());
        if (!self)
            co_return;
        if (session)
            bonuses_ = {};
    }
    loadingBonuses_.lower(loading);
    notify();
}

QCoro::Task<> ApiProvider::loadCommissionData(bool force)
{
    QPointer<ApiProvider> self(this);
    if (!force && settings_) {
        if (const auto& cached = settings_->cachedCommissionStats();
            cached && cached->is_object() && commissionStats_.empty()) {
            commissionStats_ = *cached;
            notify();
        }
        if (const auto& cached = settings_->cachedCommissionHistory();
            cached && cached->is_array() && !cached->empty() && commissionHistory_.empty()) {
            commissionHistory_ = JsonList(cached->begin(), cached->end());
            notify();
        }
    }
    const AnswerRound::Ticket session = service_.sessionTicket();
    auto action = [self, session, force]() -> QCoro::Task<bool> {
        bool anyPart = false;
        if (!self)
            co_return false;
        auto statsRequest = self->service_.getCommissionStats(force);
        const Json stats = co_await std::move(statsRequest);
        if (!self || !session)
            co_return false;
        if (const Json* data = read::field(stats, "data"); pj::isSuccess(stats) && data && data->is_object()) {
            self->commissionStats_ = *data;
            anyPart = true;
            if (self->settings_) {
                auto cache = self->settings_->cacheCommissionStats(*data);
                co_await std::move(cache);
                if (!self || !session)
                    co_return anyPart;
            }
        }
        auto historyRequest = self->service_.getCommissionHistory(force);
        const Json history = co_await std::move(historyRequest);
        if (!self || !session)
            co_return anyPart;
        if (const Json* data = read::field(history, "data"); pj::isSuccess(history) && data && data->is_object()) {
            JsonList kept;
            if (const Json* list = read::field(*data, "commissions"); list && list->is_array())
                for (const Json& item : *list)
                    if (item.is_object())
                        kept.push_back(item);
            self->commissionHistory_ = kept;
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
    if (!self || !session)
        co_return;
    finishGuarded(result);
}

QCoro::Task<> ApiProvider::loadWallet()
{
    QPointer<ApiProvider> self(this);
    const AnswerRound::Ticket session = service_.sessionTicket();
    auto action = [self, session]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        auto infoRequest = self->service_.getWalletInfo();
        const Json info = co_await std::move(infoRequest);
        if (!self || !session)
            co_return false;
        if (const Json* data = read::field(info, "data"); pj::isSuccess(info) && data) {
            const auto balance = pj::integerOf(read::field(*data, "balance"));
            if (!balance)
                throw AppException("Wallet answer without a balance");
            std::int64_t clearing = 0;
            if (const auto value = pj::integerOf(read::field(*data, "clearing_balance")))
                clearing = *value;
            else if (const auto held = pj::integerOf(read::field(*data, "held_balance")))
                clearing = *held;
            const auto available = pj::integerOf(read::field(*data, "available_balance"));
            const Json* id = read::field(*data, "id");
            self->balance_ = *balance;
            self->clearingBalance_ = clearing;
            self->availableBalance_ = available ? *available : std::max<std::int64_t>(0, *balance - clearing);
            self->walletId_ = id ? pj::textOf(*id) : QString();
            self->walletFiguresKnown_ = true;
        }
        auto listRequest = self->service_.getWalletTransactions();
        const Json list = co_await std::move(listRequest);
        if (!self || !session)
            co_return false;
        if (const Json* data = read::field(list, "data"); pj::isSuccess(list) && data) {
            JsonList kept;
            if (const Json* items = read::field(*data, "transactions"); items && items->is_array())
                for (const Json& item : *items)
                    if (item.is_object())
                        kept.push_back(item);
            self->transactions_ = std::move(kept);
        }
        co_return true;
    };
    // Loading without clearing the last error.
    auto guarded = runGuarded(std::move(action), ViewContext(), loadingSetter(false), false);
    const RequestResult<bool> result = co_await std::move(guarded);
    if (!self || !session || result.success)
        co_return;
    lastError_ = QStringLiteral("Failed to load wallet data");
    notify();
}

namespace {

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
        pendingLegalSync_ = sync;
        joined = sync;
        auto body = [self, sync]() -> QCoro::Task<JsonList> {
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
                if (self)
                    self->notify();
                finish();
                throw;
            }
        };
        runLegalSync(std::move(promise), std::move(body));
    }
    const QFuture<JsonList> future = joined->future;
    co_await future;
    co_return future.result();
}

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
    if (!self || result.sessionEnded)
        co_return Json {{"success", false}, {"message", nullptr}};
    if (!result.success) {
        lastError_ = QString::fromStdString(result.error.value_or(std::string()));
    } else if (result.data && pj::isSuccess(*result.data)) {
        const Json* message = read::field(*result.data, "message");
        co_return Json {{"success", true}, {"message", message ? *message : Json(nullptr)}};
    } else {
        const Json* message = result.data ? read::field(*result.data, "message") : nullptr;
        const std::string text = message ? jsonTextForm(*message) : std::string();
        lastError_ = QString::fromStdString(text.empty() ? "Failed to send verification code" : text);
    }
    notify();
    co_return Json {{"success", false}, {"message", lastError_ ? Json(lastError_->toStdString()) : Json(nullptr)}};
}

} // namespace quorval
