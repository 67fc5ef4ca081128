// Placeholders of the session branch's operations, until it lands.

#include "api/api_service.h"

#include "api/records/service_result.h"

namespace quorval {

namespace {
// The operations below hand on this task, so awaiting one gives a code 500 map instead of an
// exception, and their arguments are dropped unread.
QCoro::Task<ApiService::Json> pending()
{
    co_return makeServiceResult(500, "Unexpected error: not built yet");
}
} // namespace

void ApiService::syncClientToken() { }
// Sets the session in memory only; nothing is stored. Both members are in place before the signal,
// so a listener that reads them sees the new pair. The signal is sent even when nothing changed,
// and two nullopts give the signed-out state.
void ApiService::setSessionForTesting(std::optional<QString> token, std::optional<Json> user)
{
    token_ = std::move(token);
    currentUser_ = std::move(user);
    Q_EMIT userChanged(currentUser_);
}
QCoro::Task<ApiService::Json> ApiService::getCommissionHistory(bool) { return pending(); }
QCoro::Task<ApiService::Json> ApiService::getCommissionStats(bool) { return pending(); }
QCoro::Task<ApiService::Json> ApiService::getWalletInfo() { return pending(); }
QCoro::Task<ApiService::Json> ApiService::getWalletTransactions() { return pending(); }
QCoro::Task<ApiService::Json> ApiService::getLegalDocuments() { return pending(); }
QCoro::Task<ApiService::Json> ApiService::getMembership() { return pending(); }
QCoro::Task<ApiService::Json> ApiService::loadAuthenticatedData(bool) { return pending(); }
QCoro::Task<ApiService::Json> ApiService::getBonuses() { return pending(); }
QCoro::Task<ApiService::Json> ApiService::getNotices() { return pending(); }
QCoro::Task<ApiService::Json> ApiService::sendAccountDeletionCode(Json, std::string, std::string) { return pending(); }
// nullopt says that no list is known, which differs from a known but empty one.
std::optional<std::vector<ApiService::Json>> ApiService::cachedBonusList() const { return std::nullopt; }

} // namespace quorval
