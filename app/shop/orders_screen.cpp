#include "shop/orders_screen.h"

#include "api/catalogue/product_catalogue.h"
#include "api/catalogue/variant_json.h"
#include "core/money_format.h"
#include "l10n/app_localizations.h"
#include "shop/order_texts.h"
#include "ui/views/pull_to_refresh_state.h"

#include <algorithm>

namespace quorval {

namespace {

QString statusOf(const Json& order)
{
    if (!order.is_object())
        return {};
    const auto it = order.find("status");
    if (it == order.end() || it->is_null())
        return {};
    return QString::fromStdString(jsonTextForm(*it));
}

// The exact text, as the chips and the filter compare it.
bool statusIs(const Json& order, const char* status)
{
    if (!order.is_object())
        return false;
    const auto it = order.find("status");
    return it != order.end() && it->is_string() && it->get<std::string>() == status;
}

} // namespace

OrdersScreen::OrdersScreen(QObject* parent)
    : ShopPageState(std::nullopt, parent)
{
    followOrders();
}

OrdersScreen::OrdersScreen(ShopScreenDependencies dependencies, QObject* parent)
    : ShopPageState(std::move(dependencies), parent)
{
    followOrders();
}

void OrdersScreen::followOrders()
{
    // Every change the screen tells its view (the provider's, the
    // language's, a cancellation's) may be one of the cards'.
    connect(this, &ShopPageState::changed, this, [this] { showOrders(); });
    showOrders();
}

OrdersScreen::~OrdersScreen()
{
    dispose();
}

void OrdersScreen::dispose()
{
    unmount();
}

std::vector<Json> OrdersScreen::catalogue() const
{
    const ApiProvider* provider = api();
    if (!provider || provider->products().empty())
        return {};
    return normalizeProducts(provider->products());
}

bool OrdersScreen::loading() const
{
    const ApiProvider* provider = api();
    return provider && provider->isLoading();
}

QString OrdersScreen::body() const
{
    const ApiProvider* provider = api();
    if (!provider)
        return {};
    if (provider->isLoading() && provider->orders().empty())
        return QStringLiteral("spinner");
    if (provider->lastErrorText())
        return QStringLiteral("error");
    if (!provider->filteredOrders().empty())
        return QStringLiteral("list");
    return QStringLiteral("empty");
}

QString OrdersScreen::errorText() const
{
    const ApiProvider* provider = api();
    return provider ? provider->lastError() : QString();
}

QString OrdersScreen::filter() const
{
    const ApiProvider* provider = api();
    return provider ? provider->orderStatusFilter() : QStringLiteral("all");
}

QString OrdersScreen::emptyText()
{
    AppLocalizations& t = texts();
    const QString current = filter();
    if (current == QLatin1String("all"))
        return t.startShoppingToSeeOrders();
    return t.noOrdersWithStatus(orderStatusLabel(t, current));
}

int OrdersScreen::orderCount() const
{
    const ApiProvider* provider = api();
    return provider ? int(provider->orders().size()) : 0;
}

int OrdersScreen::completedCount() const
{
    const ApiProvider* provider = api();
    if (!provider)
        return 0;
    const auto& list = provider->orders();
    return int(std::count_if(list.begin(), list.end(), [](const Json& o) { return statusIs(o, "completed"); }));
}

int OrdersScreen::pendingCount() const
{
    const ApiProvider* provider = api();
    if (!provider)
        return 0;
    const auto& list = provider->orders();
    return int(std::count_if(list.begin(), list.end(), [](const Json& o) { return statusIs(o, "pending"); }));
}

QString OrdersScreen::totalSpentText() const
{
    const ApiProvider* provider = api();
    return formatAud(provider ? totalSpent(provider->orders(), catalogue()) : 0.0);
}

void OrdersScreen::showOrders(bool force)
{
    const ApiProvider* provider = api();
    Shown now;
    if (provider) {
        now.orders = provider->filteredOrders();
        now.products = catalogue();
        now.texts = &texts();
        now.cancelling = cancelling_;
    }
    if (!force && shown_ == now)
        return;
    orders_->setRows(provider ? orderRows(now.orders, now.products) : QVariantList());
    shown_ = std::move(now);
}

QVariantList OrdersScreen::orderRows(const std::vector<Json>& filtered, const std::vector<Json>& products)
{
    QVariantList cards;
    cards.reserve(qsizetype(filtered.size()));
    AppLocalizations& t = texts();
    for (const Json& map : filtered) {
        QVariantMap card;
        const std::optional<Order> order = tryParseOrder(map);
        card.insert(QStringLiteral("valid"), order.has_value());
        if (!order) {
            cards.push_back(card);
            continue;
        }
        const QString status = QString::fromStdString(order->status);
        const IconGlyph icon = orderStatusIcon(status);
        const auto colour = orderStatusColor(status);
        card.insert(QStringLiteral("order"), variantFromJson(map));
        card.insert(QStringLiteral("id"), QString::fromStdString(order->id));
        card.insert(QStringLiteral("status"), status);
        card.insert(QStringLiteral("statusLabel"), orderStatusLabel(t, status));
        card.insert(QStringLiteral("statusColor"), colour ? colour->name() : QString());
        card.insert(QStringLiteral("styled"), orderStatusHasStyle(status));
        card.insert(QStringLiteral("iconCode"), icon.codePoint);
        card.insert(QStringLiteral("iconRegular"), icon.regular);
        card.insert(QStringLiteral("productName"), orderProductName(t, map, products));
        card.insert(QStringLiteral("timeText"), relativeTimeText(order->createdAt));
        card.insert(QStringLiteral("amountText"), formatAud(orderAmount(map, products)));
        card.insert(QStringLiteral("cancelling"), cancelling_.contains(QString::fromStdString(order->id)));
        cards.push_back(card);
    }
    return cards;
}

void OrdersScreen::onInit()
{
    auto running = refresh();
    Q_UNUSED(running);
}

void OrdersScreen::startRefresh(const QJSValue& done)
{
    PullToRefreshState::resolveWhenDone(refresh(), done);
}

void OrdersScreen::retry()
{
    if (ApiProvider* provider = api()) {
        auto running = provider->loadOrders(0, 50);
        Q_UNUSED(running);
    }
}

void OrdersScreen::setFilter(const QString& filter)
{
    Q_EMIT feedbackRequested();
    if (ApiProvider* provider = api())
        provider->setOrderStatusFilter(filter);
}

QCoro::Task<> OrdersScreen::refresh()
{
    const QPointer<OrdersScreen> self(this);
    const QPointer<ApiProvider> provider = api();
    if (!provider || !provider->isLoggedIn())
        co_return;
    co_await provider->loadOrders(0, 50);
    if (self) {
        showOrders(true);
        rebuild();
    }
}

QVariantMap OrdersScreen::details(const QVariantMap& orderMap)
{
    AppLocalizations& t = texts();
    const Json map = jsonFromVariant(orderMap);
    const std::vector<Json> products = catalogue();
    QVariantMap rows;
    rows.insert(QStringLiteral("id"), orderMap.value(QStringLiteral("id")).toString());
    rows.insert(QStringLiteral("status"), orderStatusLabel(t, statusOf(map)));
    const QVariant amount = orderMap.value(QStringLiteral("amount"));
    rows.insert(QStringLiteral("amount"),
        amount.isValid() && !amount.isNull() ? QString::fromStdString(jsonTextForm(map["amount"]))
                                             : QStringLiteral("1"));
    if (map.contains("created_at")) {
        std::optional<DateTime> created;
        if (map["created_at"].is_string())
            created = tryParseUtcDate(std::string_view(map["created_at"].get_ref<const std::string&>()));
        rows.insert(QStringLiteral("created"), relativeTimeText(created));
    }
    rows.insert(QStringLiteral("product"), orderProductName(t, map, products));
    rows.insert(QStringLiteral("productId"), orderMap.value(QStringLiteral("product_id")).toString());
    rows.insert(QStringLiteral("cancellable"),
        statusIs(map, "pending") && !cancelling_.contains(orderMap.value(QStringLiteral("id")).toString()));
    return rows;
}

void OrdersScreen::startCancel(const QVariantMap& order)
{
    auto running = confirmCancelOrder(order);
    Q_UNUSED(running);
}

QCoro::Task<> OrdersScreen::confirmCancelOrder(QVariantMap order)
{
    const AnswerRound::Ticket shown = shownTicket();
    const QPointer<ApiProvider> provider = api();
    const QString id = order.value(QStringLiteral("id")).toString();
    // A second press while the first is on its way (the dialog's exit, or
    // the card opened again) neither sends nor tells twice.
    if (!provider || cancelling_.contains(id))
        co_return;
    const QPointer<OrdersScreen> self(this);
    cancelling_.insert(id);
    Q_EMIT changed();
    // Past the limit the card stays busy; the late answer is told when it
    // comes.
    auto guarded = untilAnswered([id](ApiProvider& api) { return api.cancelOrder(id); });
    const RequestResult<bool> result = co_await std::move(guarded);
    if (!self)
        co_return;
    const bool cancelled = result.success && result.data.value_or(false);
    cancelling_.remove(id);
    Q_EMIT changed();
    // The session that asked ended on the way: its outcome is told to
    // nobody, the page shows nothing of it.
    if (!shown || result.sessionEnded)
        co_return;
    if (cancelled) {
        show(ShopMessageKind::success, texts().orderCancelledSuccessfully());
        co_return;
    }
    const QString error = provider ? provider->lastError() : QString();
    show(ShopMessageKind::error, error.isEmpty() ? texts().somethingWentWrong() : error);
}

} // namespace quorval
