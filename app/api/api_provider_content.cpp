// ApiProvider's notices, support tickets and referral figures.

#include "api/api_logging.h"
#include "api/api_provider.h"
#include "api/api_service.h"
#include "api/provider_json.h"
#include "api/records/referral.h"
#include "core/app_exception.h"

#include <chrono>

namespace quorval {

namespace pj = provider_json;

namespace {

using Json = ApiProvider::Json;

// Length in characters (code points), not in UTF-16 units or bytes.
qsizetype characters(const QString& text)
{
    // An emoji outside the basic plane, such as a smiling face, takes two UTF-16 units in a
    // QString but counts as 1 here.
    return text.toUcs4().size();
}

// Both limits are inclusive: with 2 and 4, lengths 2, 3 and 4 pass while 1 and 5 do not.
bool within(const QString& text, qsizetype least, qsizetype most)
{
    const qsizetype length = characters(text);
    return length >= least && length <= most;
}

// Puts a line break between entries and none at the end, so "a" and "b" give "a\nb".
// loadReferralShortDomains compares two lists through it, so a changed order counts as a change.
std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += (i ? "\n" : "") + lines[i];
    return out;
}

std::optional<QString> userReferralCode(const std::optional<Json>& user)
{
    const Json* code = user ? read::field(*user, "referral_code") : nullptr;
    return code ? std::optional<QString>(pj::textOf(*code)) : std::nullopt;
}

} // namespace

// --- Notices ----------------------------------------------------------------

QCoro::Task<bool> ApiProvider::loadUnreadNoticeCount()
{
    // Without a user or token no request is sent. The old count is zeroed, and listeners are told
    // only if it was not zero already.
    if (!service_.currentUser() || !service_.token()) {
        if (account_->unreadNoticeCount != 0) {
            account_->unreadNoticeCount = 0;
            notify();
        }
        co_return false;
    }
    const AccountHold mine = holdAccount();
    try {
        auto request = service_.getUnreadNoticeCount();
        const Json result = co_await std::move(request);
        if (!mine)
            co_return false;
        const Json* data = pj::successData(result);
        const auto count = data && data->is_object() ? pj::integerOf(read::field(*data, "unread_count")) : std::nullopt;
        // An answer without a whole number leaves the count on show as it is; zero is not assumed.
        if (!count)
            co_return false;
        mine->unreadNoticeCount = *count;
        notify();
        co_return true;
    } catch (const std::exception& failure) {
        qCDebug(lcApiProvider).noquote() << "[ApiProvider] Unread count not loaded: "
                + QString::fromUtf8(failure.what());
    }
    co_return false;
}

// True means the notice is read, by this call or before it. An unknown id, a mark already on its
// way, a refusal or a lapsed hold gives false, while an exception from the request reaches the
// caller.
QCoro::Task<bool> ApiProvider::markNoticeRead(QString noticeId)
{
    const std::string id = noticeId.toStdString();
    // Used before and after the request. It refers to id, which lives in the coroutine frame and
    // so stays valid across the wait.
    const auto byId = [&id](const Notice& notice) { return notice.id == id; };
    // Notices go to every user: the marks on their way belong to one
    // session's value, and the next one's do not wait for them.
    const AccountHold mine = holdAccount();
    const auto found = std::find_if(mine->notices.begin(), mine->notices.end(), byId);
    if (found == mine->notices.end())
        co_return false;
    if (found->isRead)
        co_return true;
    // insert() reports false for an id already in the set, so a second press during the request
    // sends nothing.
    if (!mine->noticeReadsInFlight.insert(id).second)
        co_return false;
    Json result;
    try {
        auto request = service_.markNoticeRead(id);
        result = co_await std::move(request);
    } catch (...) {
        // The id must leave the set before the exception goes on, or this notice could not be
        // marked again in the session.
        mine->noticeReadsInFlight.erase(id);
        throw;
    }
    // Done before the hold is tested, so the id is released even when the answer itself is
    // dropped.
    mine->noticeReadsInFlight.erase(id);
    if (!mine)
        co_return false;
    if (!pj::isSuccess(result)) {
        notify();
        co_return false;
    }
    // A notice load may have replaced the list while the request ran: the
    // notice is patched where it stands now, and the count only goes down
    // for a notice this call turned read.
    const auto current = std::find_if(mine->notices.begin(), mine->notices.end(), byId);
    if (current != mine->notices.end() && !current->isRead) {
        *current = current->asRead();
        // The count comes from its own request and may already be 0 while the list shows an unread
        // notice; the test keeps it from going negative.
        if (mine->unreadNoticeCount > 0)
            --mine->unreadNoticeCount;
    }
    notify();
    co_return true;
}

// A count of 0 answers true without a request, whatever the list holds, so the result depends on
// the count being loaded.
QCoro::Task<bool> ApiProvider::markAllNoticesRead()
{
    if (account_->unreadNoticeCount == 0)
        co_return true;
    const AccountHold mine = holdAccount();
    auto request = service_.markAllNoticesRead();
    const Json result = co_await std::move(request);
    if (!mine)
        co_return false;
    if (!pj::isSuccess(result)) {
        notify();
        co_return false;
    }
    // Built from the list as it stands after the answer, so notices that a load brought in during
    // the request are marked too.
    std::vector<Notice> marked;
    marked.reserve(mine->notices.size());
    for (const Notice& notice : mine->notices)
        marked.push_back(notice.isRead ? notice : notice.asRead());
    mine->notices = std::move(marked);
    mine->unreadNoticeCount = 0;
    notify();
    co_return true;
}

// The limits apply to the trimmed texts, which are also what is sent: a title of "  Hi  " counts
// as 2 characters. Someone who is not an admin, or a text out of range, gets false without a
// request.
QCoro::Task<bool> ApiProvider::publishNotice(QString title, QString content)
{
    QPointer<ApiProvider> self(this);
    const QString cleanTitle = title.trimmed();
    const QString cleanContent = content.trimmed();
    if (!isAdmin() || !within(cleanTitle, kNoticeTitleMin, kNoticeTitleMax)
        || !within(cleanContent, kNoticeContentMin, kNoticeContentMax))
        co_return false;
    auto request = service_.publishNotice(cleanTitle.toStdString(), cleanContent.toStdString());
    const Json result = co_await std::move(request);
    if (!self)
        co_return false;
    if (!pj::isSuccess(result)) {
        notify();
        co_return false;
    }
    // The notice is published by now, so the outcome of the reload does not change the answer.
    auto reload = loadNotices();
    co_await std::move(reload);
    co_return true;
}

// --- Support tickets --------------------------------------------------------

QCoro::Task<ApiProvider::TicketLoad> ApiProvider::loadSupportTickets()
{
    // The tickets are a session's: without one nothing is asked, so no poll
    // or reload of a signed-out page reaches the sign-in gate.
    if (!isLoggedIn())
        co_return TicketLoad {};
    // The tickets go back to the caller and are not stored in the account; only an error text is
    // written there.
    const AccountHold mine = holdAccount();
    auto action = [mine]() -> QCoro::Task<TicketLoad> {
        ApiProvider* const self = mine.provider();
        if (!self)
            co_return TicketLoad {};
        auto request = self->service_.getSupportTickets();
        const Json result = co_await std::move(request);
        if (!pj::isSuccess(result))
            co_return TicketLoad {};
        // Tickets that name no ticket are not read: the list on show stays.
        std::optional<JsonList> tickets = pj::namedMapsOf(read::field(result, "data"), "id");
        if (!tickets)
            co_return TicketLoad {};
        // The loaded flag is set in this return alone, which lets the caller tell an empty list
        // that was answered from one that could not be read.
        co_return TicketLoad {.tickets = std::move(*tickets), .loaded = true};
    };
    auto guarded = runWithTimeout(std::move(action), ViewContext(), false);
    RequestResult<TicketLoad> result = co_await std::move(guarded);
    if (result.success && result.data)
        co_return std::move(*result.data);
    // A refused answer does not come here: the action ends normally with an unloaded TicketLoad
    // and leaves no error text. This branch is for runs that failed themselves.
    if (mine && result.failed()) {
        mine->lastError = QString::fromStdString(result.error.value_or(std::string()));
        notify();
    }
    TicketLoad failed;
    // A timeout is known only by its error text, so this holds as long as the guard reports
    // exactly kGuardTimeoutText. An error that is not set compares unequal.
    failed.timedOut = !result.success && result.error == kGuardTimeoutText;
    co_return failed;
}

// Reports a refusal by throwing, unlike the loads around it, so the caller has to catch. The
// message is the server's, or a fixed text when that is missing or empty. An accepted request
// without data gives nullopt. No member is touched after the wait, so no hold on the provider is
// taken.
QCoro::Task<std::optional<ApiProvider::Json>> ApiProvider::submitSupportTicket(QString subject, QString content)
{
    auto request = service_.submitSupportTicket(subject.toStdString(), content.toStdString());
    const Json result = co_await std::move(request);
    if (!pj::isSuccess(result)) {
        const Json* message = read::field(result, "message");
        const std::string text = message ? jsonTextForm(*message) : std::string();
        throw AppException(text.empty() ? "Support request failed" : text);
    }
    const Json* data = read::field(result, "data");
    co_return data ? std::optional<Json>(*data) : std::nullopt;
}

// --- Referral ---------------------------------------------------------------

QCoro::Task<> ApiProvider::loadReferralCode()
{
    // The user's own record is the fallback in two places: inside the action for an answer that is
    // no success, and after the guard for a run that failed before getting that far.
    const AccountHold mine = holdAccount();
    auto action = [mine]() -> QCoro::Task<bool> {
        ApiProvider* const self = mine.provider();
        if (!self)
            co_return false;
        auto request = self->service_.getReferralCode();
        const Json result = co_await std::move(request);
        if (!mine)
            co_return false;
        if (const Json* data = pj::successData(result); data && data->is_object()) {
            const Json* code = read::field(*data, "code");
            // A successful answer without a code empties the stored one, whereas the tier and the
            // totals below keep their values unless a whole number came.
            mine->loadedReferralCode = code ? pj::textOf(*code) : QString();
            if (const auto tier = pj::integerOf(read::field(*data, "tier")))
                mine->referralTier = *tier;
            if (const auto count = pj::integerOf(read::field(*data, "total_count")))
                mine->totalReferrals = *count;
            if (const auto earned = pj::integerOf(read::field(*data, "total_commission")))
                mine->totalEarned = *earned;
            co_return true;
        }
        if (const auto own = userReferralCode(self->user())) {
            mine->loadedReferralCode = *own;
            co_return true;
        }
        // Makes the run fail, so that the code after the guard puts this text in lastError when
        // the user record still has no code.
        throw AppException("Failed to load referral code");
    };
    auto guarded = runGuarded(std::move(action), ViewContext(), loadingSetter(), false);
    const RequestResult<bool> result = co_await std::move(guarded);
    if (!mine || result.success)
        co_return;
    // Reached, for example, when the request threw and the action's own fallback never ran. An
    // error is shown only if the user record has no code either.
    if (const auto own = userReferralCode(user()))
        mine->loadedReferralCode = *own;
    else
        mine->lastError = QString::fromStdString(result.error.value_or(std::string()));
    notify();
}

// Cached data fills the page first, but only while the account holds none, so an older copy does
// not replace data already loaded.
QCoro::Task<> ApiProvider::loadDownline()
{
    if (settings_) {
        if (const auto& cached = settings_->cachedDownlineData();
            cached && cached->is_object() && account_->downlineData.empty()) {
            account_->downlineData = *cached;
            notify();
        }
    }
    const AccountHold mine = holdAccount();
    auto action = [mine]() -> QCoro::Task<bool> {
        ApiProvider* const self = mine.provider();
        if (!self)
            co_return false;
        mine->lastError.reset();
        // The tier is the one the account holds now. loadReferralCode is what updates it from the
        // server, so calling that first decides which tier is asked for.
        auto request = self->service_.getDownline(mine->referralTier);
        const Json result = co_await std::move(request);
        if (!mine)
            co_return false;
        const Json* data = pj::successData(result);
        // Ends without throwing: the data on show and the cache both stay as they were.
        if (!data || !data->is_object())
            co_return false;
        mine->downlineData = *data;
        // self is a plain pointer from before the request; it may be used here only because mine
        // was tested after the wait.
        if (self->settings_) {
            auto cache = self->settings_->cacheDownlineData(*data);
            co_await std::move(cache);
        }
        co_return true;
    };
    auto guarded = runWithTimeout(std::move(action), ViewContext(), false);
    const RequestResult<bool> result = co_await std::move(guarded);
    finishGuarded(mine, result);
}

QCoro::Task<> ApiProvider::loadReferralStats()
{
    if (settings_) {
        if (const auto& cached = settings_->cachedReferralStats(); cached && account_->referralStats.empty()) {
            // A cached value of the wrong kind is logged and passed over, so it can't stop the
            // request that follows.
            try {
                applyReferralStats(*account_, *cached);
            } catch (const std::exception& failure) {
                qCDebug(lcApiProvider).noquote()
                    << "[ApiProvider] Cached referral stats not taken: " + QString::fromUtf8(failure.what());
            }
            notify();
        }
    }
    const AccountHold mine = holdAccount();
    auto action = [mine]() -> QCoro::Task<bool> {
        ApiProvider* const self = mine.provider();
        if (!self)
            co_return false;
        mine->lastError.reset();
        auto request = self->service_.getReferralStats();
        const Json result = co_await std::move(request);
        if (!mine)
            co_return false;
        const Json* data = pj::successData(result);
        if (!data || !data->is_object())
            co_return false;
        // Statistics of the wrong kind keep the known ones, without an
        // error text: only the time limit reports one.
        try {
            applyReferralStats(*mine, *data);
        } catch (const std::exception& failure) {
            qCDebug(lcApiProvider).noquote()
                << "[ApiProvider] Referral stats not taken: " + QString::fromUtf8(failure.what());
            co_return false;
        }
        // Reached only after the figures were applied, so an answer that could not be read does
        // not overwrite the cached one.
        if (self->settings_) {
            auto cache = self->settings_->cacheReferralStats(*data);
            co_await std::move(cache);
        }
        co_return true;
    };
    auto guarded = runWithTimeout(std::move(action), ViewContext(), false);
    const RequestResult<bool> result = co_await std::move(guarded);
    finishGuarded(mine, result);
}

// The copy starts from the account's present figures, so a figure the reader leaves alone is
// written back unchanged. The texts start empty and therefore replace the old set instead of
// adding to it. The call needs its namespace, because inside this class the plain name finds this
// method and not the free function.
void ApiProvider::applyReferralStats(AccountState& account, const Json& map)
{
    ReferralStats stats {
        .texts = Json::object(),
        .totalReferrals = account.totalReferrals,
        .activeReferrals = account.activeReferrals,
        .totalEarned = account.totalEarned,
        .pendingRewards = account.pendingRewards,
        .currentTier = account.currentTier.toStdString(),
        .nextTier = account.nextTier.toStdString(),
        .referralsToNextTier = account.referralsToNextTier,
        .conversionRate = account.conversionRate,
    };
    // Read into a copy first: a value of the wrong kind leaves every
    // figure as it was shown.
    quorval::applyReferralStats(stats, map);
    // Converted before the account is touched, so an exception here also leaves the shown figures
    // whole. Strings are taken as they are, without JSON quotes.
    std::map<std::string, std::string> texts;
    for (const auto& [key, value] : stats.texts.items())
        texts[key] = value.is_string() ? value.get<std::string>() : jsonTextForm(value);
    account.referralStats = std::move(texts);
    account.totalReferrals = stats.totalReferrals;
    account.activeReferrals = stats.activeReferrals;
    account.totalEarned = stats.totalEarned;
    account.pendingRewards = stats.pendingRewards;
    account.currentTier = QString::fromStdString(stats.currentTier);
    account.nextTier = QString::fromStdString(stats.nextTier);
    account.referralsToNextTier = stats.referralsToNextTier;
    account.conversionRate = stats.conversionRate;
}

QCoro::Task<> ApiProvider::loadReferralShortDomains()
{
    // A guarded pointer is enough here, as the domains are kept in the provider and not in one
    // session's account.
    QPointer<ApiProvider> self(this);
    try {
        auto request = service_.getRules();
        const Json result = co_await std::move(request);
        if (!self)
            co_return;
        const Json* data = pj::successData(result);
        if (!data || data->is_null())
            co_return;
        const Json* rule = read::field(*data, "rule");
        // The field is read from inside "rule" when that is an object, otherwise from the data
        // itself, so both {"rule": {"referral_short_domains": ...}} and {"referral_short_domains":
        // ...} work.
        const Json& source = rule && rule->is_object() ? *rule : *data;
        const Json* listed = read::field(source, "referral_short_domains");
        const std::vector<std::string> domains = parseReferralDomains(listed ? *listed : Json(nullptr));
        std::vector<std::string> shown;
        for (const QString& domain : referralShortDomains_)
            shown.push_back(domain.toStdString());
        // The same domains in the same order change nothing, so no listener is told.
        if (joined(domains) == joined(shown))
            co_return;
        referralShortDomains_.clear();
        for (const std::string& domain : domains)
            referralShortDomains_.push_back(QString::fromStdString(domain));
        notify();
    } catch (const std::exception& failure) {
        // A failed load keeps the domains already held and leaves no error text.
        qCDebug(lcApiProvider).noquote() << "[ApiProvider] Short domains not loaded: "
                + QString::fromUtf8(failure.what());
    }
}

// Counts, for each downline level, the members created since the start of the current month. Keys
// are positions in the list, starting at 0. Data without a list of levels gives an empty map.
std::map<std::int64_t, std::int64_t> ApiProvider::downlineNewThisMonth() const
{
    using namespace std::chrono;
    std::map<std::int64_t, std::int64_t> counts;
    const Json* levels = read::field(account_->downlineData, "downline");
    if (!levels || !levels->is_array())
        return counts;
    // The records' clock: a member that came without a date carries the
    // time it was read, so both sides of the comparison share one "now".
    const year_month_day today {floor<days>(currentTime())};
    // Midnight UTC on the first of the month, whatever the user's time zone. On 17 March the limit
    // is 1 March 00:00 UTC: a member created at that instant counts, one created a second earlier
    // does not.
    const TimePoint monthStart = sys_days(today.year() / today.month() / 1);
    std::int64_t level = 0;
    for (const Json& members : *levels) {
        std::int64_t fresh = 0;
        if (members.is_array())
            for (const Json& member : members) {
                const Json* created = member.is_object() ? read::field(member, "created_at") : nullptr;
                if (!created || !created->is_string())
                    continue;
                // A date that can't be parsed is left out of the count and stops nothing.
                const auto time = tryParseUtcDate(created->get_ref<const std::string&>());
                if (time && time->time >= monthStart)
                    ++fresh;
            }
        // Written for a level that is not a list too, with 0, so later levels keep their numbers.
        // Levels with one fresh member, a non-list and two fresh members give 0:1, 1:0, 2:2.
        counts[level++] = fresh;
    }
    return counts;
}

// --- Wallet figures ---------------------------------------------------------

void ApiProvider::clearWalletFigures()
{
    account_->balance = 0;
    account_->clearingBalance = 0;
    account_->availableBalance = 0;
    account_->walletId.clear();
    account_->walletAccountId.reset();
    // Marks the zeros above as not loaded, so they need not be taken for a real balance of 0.
    account_->walletFiguresKnown = false;
}

// Ties the wallet figures to the account they belong to. A user with neither "id" nor "uuid"
// changes nothing. When no account was noted yet, the figures held are kept and given to this one.
void ApiProvider::followWalletAccount(const Json& user)
{
    const Json* id = read::field(user, "id");
    if (!id)
        id = read::field(user, "uuid");
    if (!id)
        return;
    const QString account = pj::textOf(*id);
    // Another account's figures are not this one's, even before its own
    // wallet loads.
    if (account_->walletAccountId && *account_->walletAccountId != account)
        clearWalletFigures();
    // Must come after the clearing, which resets this field. Going from account 7 to 9 clears the
    // figures and then notes 9; seeing 7 again keeps them.
    account_->walletAccountId = account;
}

} // namespace quorval
