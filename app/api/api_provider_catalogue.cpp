// ApiProvider's orders and public catalogue: loading and cancelling orders,
// the shop's products and bonuses (memory and the settings cache first, one
// shared throttled refresh), the server list and the display rules.

#include "api/api_client.h"
#include "api/api_logging.h"
#include "api/api_provider.h"
#include "api/api_service.h"
#include "api/catalogue/plan_entries.h"
#include "api/provider_json.h"
#include "core/app_exception.h"

#include <QFuture>
#include <QPromise>
#include <QScopeGuard>

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace quorval {

namespace pj = provider_json;

namespace {

using Json = ApiProvider::Json;
using JsonList = ApiProvider::JsonList;

std::string textOrEmpty(const Json& map, std::string_view key)
{
    const Json* value = read::field(map, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

// A server as the node list shows it.
Json serverMap(const Json& server)
{
    const std::string zone = textOrEmpty(server, "zone");
    const std::string country = textOrEmpty(server, "country");
    const std::string city = textOrEmpty(server, "city");
    const Json* premium = read::field(server, "premium");
    Json map = Json::object();
    map["id"] = zone;
    map["country"] = country;
    map["city"] = city;
    map["zone"] = zone;
    map["addr"] = textOrEmpty(server, "addr");
    map["premium"] = premium && premium->is_boolean() && premium->get<bool>();
    map["name"] = city + ", " + country;
    // The picker tells a zone whose servers are all out of service; a
    // record without a status is in service.
    const std::string status = textOrEmpty(server, "status");
    map["status"] = status.empty() ? std::string("active") : status;
    return map;
}

QVariantList variantsOf(const JsonList& list)
{
    QVariantList out;
    out.reserve(qsizetype(list.size()));
    for (const Json& item : list)
        out.append(pj::toVariant(item));
    return out;
}

std::int64_t clockMs()
{
    return ApiClient::instance().timing().nowMs();
}

} // namespace

QVariantList ApiProvider::productList() const
{
    return variantsOf(products_);
}

QVariantList ApiProvider::filteredOrderList() const
{
    return variantsOf(filteredOrders());
}

QVariantList ApiProvider::serverList() const
{
    return variantsOf(servers_);
}

// --- Orders ---------------------------------------------------------------

QCoro::Task<> ApiProvider::loadOrders(std::int64_t offset, std::int64_t limit)
{
    Q_UNUSED(offset);
    Q_UNUSED(limit);
    const AccountHold mine = holdAccount();
    auto action = [mine]() -> QCoro::Task<bool> {
        ApiProvider* const self = mine.provider();
        if (!self)
            co_return false;
        auto request = self->service_.getOrders();
        const Json result = co_await std::move(request);
        if (!mine)
            co_return false;
        if (!pj::isSuccess(result))
            throw AppException(pj::messageText(result, "Failed to load orders"));
        const Json* data = read::field(result, "data");
        const Json* list = data && data->is_object() ? read::field(*data, "orders") : data;
        std::optional<JsonList> orders = pj::namedMapsOf(list, "id");
        if (!orders)
            throw AppException("Failed to load orders: the answer holds no order list");
        if (*orders != mine->orders->orders)
            mine->orders = OrderList::make(std::move(*orders));
        co_return true;
    };
    auto guarded = runGuarded(std::move(action), ViewContext(), loadingSetter(), false);
    const RequestResult<bool> result = co_await std::move(guarded);
    if (!mine || result.success)
        co_return;
    mine->lastError = QString::fromStdString(result.error.value_or(std::string()));
    notify();
}

QCoro::Task<bool> ApiProvider::cancelOrder(QString orderId)
{
    const AccountHold mine = holdAccount();
    auto action = [mine, id = orderId.toStdString()]() -> QCoro::Task<bool> {
        ApiProvider* const self = mine.provider();
        if (!self)
            co_return false;
        auto request = self->service_.cancelOrder(id);
        const Json result = co_await std::move(request);
        if (!mine)
            co_return false;
        if (!pj::isSuccess(result))
            throw AppException(pj::messageText(result, "Failed to cancel order"));
        auto reload = mine.provider()->loadOrders();
        co_await std::move(reload);
        co_return true;
    };
    // Not given up at the limit: a DELETE that may still land keeps its
    // run in the request core, so a press meanwhile sends no second one.
    auto guarded = runUntilAnswered(std::move(action), ViewContext(), false, {});
    const RequestResult<bool> result = co_await std::move(guarded);
    if (!mine)
        co_return false;
    if (!result.success) {
        mine->lastError = QString::fromStdString(result.error.value_or(std::string()));
        notify();
        co_return false;
    }
    co_return result.data.value_or(false);
}

// --- The shop -------------------------------------------------------------

QCoro::Task<> ApiProvider::loadShop()
{
    QPointer<ApiProvider> self(this);
    const auto cachedPlans = [this] {
        const auto cached = settings_ ? pj::storedList(settings_->cachedProducts()) : std::nullopt;
        return cached ? plansForSale(*cached) : JsonList();
    };
    const bool productsHeld = !products_.empty() || !cachedPlans().empty();
    const bool bonusesHeld = !account_->bonuses.empty() || (settings_ && pj::storedList(settings_->cachedBonuses()));
    if (!productsHeld || !bonusesHeld) {
        // A list to fetch before anything shows: the backend may have come
        // back since the start.
        co_await reachBackend(BackendUse::session);
        if (!self)
            co_return;
    }
    std::vector<QCoro::Task<>> pending;
    bool served = false;
    if (!products_.empty()) {
        served = true;
    } else if (JsonList cached = cachedPlans(); !cached.empty()) {
        products_ = std::move(cached);
        notify();
        served = true;
    } else {
        pending.push_back(loadShopProducts());
    }
    const bool productsFetched = !pending.empty();
    if (!account_->bonuses.empty()) {
        served = true;
    } else if (const auto cached = settings_ ? pj::storedList(settings_->cachedBonuses()) : std::nullopt) {
        account_->bonuses = *cached;
        notify();
        served = true;
    } else {
        pending.push_back(loadShopBonuses());
    }
    for (QCoro::Task<>& load : pending)
        co_await std::move(load);
    // A product fetch that just failed is not sent again behind the shop's
    // back: the shop tells the failure and tries again itself.
    if (!self || !served || (productsFetched && productsLoadError_))
        co_return;
    // With the two-year plan on show the shop is complete enough to draw;
    // the refresh then goes on behind it.
    const bool wait = !products_.empty() && !hasTwoYearPlan(products_);
    auto refresh = loadShopData();
    if (wait)
        co_await std::move(refresh);
}

QCoro::Task<> ApiProvider::loadShopData(bool force)
{
    QPointer<ApiProvider> self(this);
    if (const std::shared_ptr<ShopLoad> running = account_->shopLoadInFlight) {
        co_await running->future;
        if (!self || !force)
            co_return;
    }
    if (!force && account_->shopLoadedAt && clockMs() - *account_->shopLoadedAt < kShopFreshForMs)
        co_return;

    // The run and its time are the session's that started it: the next
    // session's shop neither joins it nor waits out its 300 s.
    const AccountHold mine = holdAccount();
    // In flight from here, the endpoint's search included: a caller that
    // comes meanwhile waits for this run instead of starting its own.
    auto run = std::make_shared<ShopLoad>();
    run->future = run->promise.future();
    run->promise.start();
    mine->shopLoadInFlight = run;
    const auto finished = qScopeGuard([mine, run] {
        if (mine->shopLoadInFlight == run)
            mine->shopLoadInFlight.reset();
        run->promise.finish();
    });
    co_await reachBackend(BackendUse::session);
    if (!self)
        co_return;
    // Both halves start before either is awaited.
    auto products = loadShopProducts();
    auto bonuses = loadShopBonuses();
    co_await std::move(products);
    co_await std::move(bonuses);
    mine->shopLoadedAt = clockMs();
}

QCoro::Task<> ApiProvider::loadShopProducts()
{
    QPointer<ApiProvider> self(this);
    std::string failure;
    try {
        auto request = service_.getProducts();
        const Json result = co_await std::move(request);
        if (!self)
            co_return;
        if (!pj::isSuccess(result)) {
            // The shop tells a list it could not fetch from one that is
            // empty; a list on show stays as it is, without a change.
            setProductsLoadError(QString::fromStdString(pj::messageText(result, "Failed to get shop products")));
            co_return;
        }
        JsonList answered = pj::mapsOf(read::field(result, "data"));
        JsonList offered = plansForSale(answered);
        if (offered.empty() && !answered.empty()) {
            // Plans none of which can be sold are a broken answer, not an
            // empty shop.
            setProductsLoadError(QStringLiteral("Failed to get shop products: no plan of the answer can be sold"));
            co_return;
        }
        productsLoadError_.reset();
        products_ = std::move(offered);
        if (settings_ && !products_.empty()) {
            auto cache = settings_->cacheProducts(pj::arrayOf(products_));
            co_await std::move(cache);
            if (!self)
                co_return;
        }
        notify();
        co_return;
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown error";
    }
    qCDebug(lcApiProvider).noquote() << "Error loading products: " + QString::fromStdString(failure);
    if (!self)
        co_return;
    setProductsLoadError(QString::fromStdString("Failed to get shop products: " + failure));
}

void ApiProvider::setProductsLoadError(const QString& error)
{
    // The same failure again (the shop's own retry while the backend is
    // still down) changes nothing on show, so it tells nobody.
    const bool changed = productsLoadError_ != error;
    productsLoadError_ = error;
    if (changed && products_.empty())
        notify();
}

QCoro::Task<> ApiProvider::loadShopBonuses()
{
    // A signed-in list is that account's own.
    const AccountHold mine = holdAccount();
    std::string failure;
    try {
        auto request = service_.getBonuses();
        const Json result = co_await std::move(request);
        const Json* data = read::field(result, "data");
        if (!mine || !pj::isSuccess(result) || !data)
            co_return;
        const Json* list = data->is_object() ? read::field(*data, "bonuses") : data;
        std::optional<JsonList> bonuses = pj::namedMapsOf(list, "name");
        if (!bonuses)
            throw AppException("the answer holds no bonus list");
        mine->bonuses = std::move(*bonuses);
        if (settings_ && !mine->bonuses.empty()) {
            auto cache = settings_->cacheBonuses(pj::arrayOf(mine->bonuses));
            co_await std::move(cache);
            if (!mine)
                co_return;
        }
        notify();
        co_return;
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown error";
    }
    qCDebug(lcApiProvider).noquote() << "Error loading bonuses: " + QString::fromStdString(failure);
}

// --- Servers and rules ----------------------------------------------------

QCoro::Task<> ApiProvider::loadServers()
{
    QPointer<ApiProvider> self(this);
    if (const auto cached = settings_ ? pj::storedList(settings_->serverList()) : std::nullopt) {
        servers_ = *cached;
        notify();
    }
    auto action = [self]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        auto request = self->service_.getServers();
        const Json result = co_await std::move(request);
        if (!self)
            co_return false;
        // A refused or failed fetch is a failure, so that a screen with no
        // list to show says so.
        if (!pj::isSuccess(result))
            throw AppException(pj::messageText(result, "Failed to load servers"));
        JsonList built;
        if (const Json* servers = read::field(result, "servers"); servers && servers->is_array())
            for (const Json& server : *servers)
                if (Json map = serverMap(server); !map["zone"].get_ref<const std::string&>().empty())
                    built.push_back(std::move(map));
        // An empty answer keeps the list on show.
        if (built.empty())
            co_return true;
        self->servers_ = built;
        if (self->settings_) {
            auto cache = self->settings_->cacheServerList(pj::arrayOf(built));
            const StoreStatus stored = co_await std::move(cache);
            if (!stored)
                throw AppException(stored.error().toStdString());
        }
        co_return true;
    };
    // Loads beside other operations: notifies only, leaving their loading
    // flag and error text alone.
    auto setter = [self](bool) {
        if (self)
            self->notify();
    };
    auto guarded = runGuarded(std::move(action), ViewContext(), setter, false, GuardScope::none);
    const RequestResult<bool> result = co_await std::move(guarded);
    if (!self || result.success || !servers_.empty())
        co_return;
    account_->lastError = QStringLiteral("Failed to load servers");
    notify();
}

bool ApiProvider::hasRules() const
{
    return service_.rulesResult().has_value();
}

QCoro::Task<> ApiProvider::loadRules()
{
    try {
        auto request = service_.getRules();
        co_await std::move(request);
    } catch (...) {
        // The plan catalogue keeps its defaults until a later call gets them.
    }
}

} // namespace quorval
