/*
 * Turns the provider's orders into what the page shows: header figures, the kind of body to draw,
 * the texts of a details dialog and the cards of a list model. The change signal runs
 * showOrders(), which compares the provider with a record of what the model was last made of and
 * stops if nothing differs. Otherwise it keeps a snapshot of the orders, points at the entries the
 * filter lets through and leaves each card to be made when its row is read. A cancellation marks
 * the order's id as busy, waits for the answer and clears the mark, with a change signal after
 * both steps.
 */
#include "shop/orders_screen.h"

#include "api/catalogue/product_catalogue.h"
#include "api/catalogue/variant_json.h"
#include "core/money_format.h"
#include "core/utc_date.h"
#include "l10n/app_localizations.h"
#include "shop/order_texts.h"
#include "ui/views/pull_to_refresh_state.h"

#include <algorithm>

namespace quorval {

namespace {

// Gives the status as text for display whatever its JSON type, where statusIs() accepts a string
// alone. A non-object, a missing status and null all give the empty text.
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
    // The type test has to come before get<std::string>(), which throws on any other JSON type.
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

// Both constructors end here. The connection keeps the model in step from now on; the direct call
// fills it once before any signal has come.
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

// Open to the view and run again by the destructor, so unmount() has to bear a second call.
void OrdersScreen::dispose()
{
    unmount();
}

// Normalises the products afresh at each call, so code that goes over many orders should take the
// result once and pass it on.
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

// The order of the tests decides. A reload with orders at hand passes the spinner by, so a list in
// view is not swapped for it; an error text wins over a list; "empty" also covers a filter that
// matches none of the loaded orders.
QString OrdersScreen::body() const
{
    const ApiProvider* provider = api();
    if (!provider)
        return {};
    if (provider->isLoading() && provider->orders().empty())
        return QStringLiteral("spinner");
    if (provider->lastErrorText())
        return QStringLiteral("error");
    if (provider->hasFilteredOrders())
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

// Recounts when the orders' revision or the products differ from the stored ones. The counts cover
// the whole list, not the filtered one: with the filter on "pending", two completed orders and one
// pending still give 2 and 1. The reference points into figures_, so it holds until the next
// recount.
const OrdersScreen::Figures& OrdersScreen::figures(const ApiProvider& provider) const
{
    if (figures_ && figures_->ordersRevision == provider.ordersRevision() && figures_->products == provider.products())
        return *figures_;
    Figures& now = figures_.emplace();
    now.ordersRevision = provider.ordersRevision();
    now.products = provider.products();
    const auto& list = provider.orders();
    now.completed
        = int(std::count_if(list.begin(), list.end(), [](const Json& o) { return statusIs(o, "completed"); }));
    now.pending = int(std::count_if(list.begin(), list.end(), [](const Json& o) { return statusIs(o, "pending"); }));
    now.spent = totalSpent(list, catalogue());
    return now;
}

int OrdersScreen::completedCount() const
{
    const ApiProvider* provider = api();
    return provider ? figures(*provider).completed : 0;
}

int OrdersScreen::pendingCount() const
{
    const ApiProvider* provider = api();
    return provider ? figures(*provider).pending : 0;
}

QString OrdersScreen::totalSpentText() const
{
    const ApiProvider* provider = api();
    return formatAud(provider ? figures(*provider).spent : 0.0);
}

// Works in three steps: compare with shown_, record the new state, hand keys and stamps to the
// model. Without `force` it stops at the first step if nothing changed, even when the minute has
// moved on; a forced call goes through with the snapshot it already has.
void OrdersScreen::showOrders(bool force)
{
    const ApiProvider* provider = api();
    // Kept as an address only, a mark of which texts the cards were made with.
    const AppLocalizations* shownTexts = provider ? &texts() : nullptr;
    // Most notifications change none of it; the orders' revision tells
    // without reading the list.
    const bool same = shown_ && shown_->hasProvider == (provider != nullptr) && shown_->texts == shownTexts
        && shown_->cancelling == cancelling_
        && (!provider
            || (shown_->filter == provider->orderStatusFilter() && shown_->products == provider->products()
                && shown_->ordersRevision == provider->ordersRevision()));
    if (same && !force)
        return;
    if (!provider) {
        // The pointers go before the snapshot they point into. shown_ is then set rather than
        // emptied, to record that there was no provider, which lets a later call stop early.
        cardOrders_.clear();
        orders_->clear();
        shown_ = Shown();
        return;
    }
    // The ages ("3 hours ago") move on by the minute, the names with the
    // texts and the catalogue: then every card is made again when read.
    const auto minute = std::chrono::floor<std::chrono::minutes>(currentTime());
    // Has to be worked out before shown_ is overwritten below. Cards made at 10:04:59 count as
    // aged at 10:05:01, since the minutes differ; a first fill has no older cards to renew.
    const bool cardsAged = shown_ && shown_->hasProvider
        && (shown_->texts != shownTexts || shown_->products != provider->products() || shown_->minute != minute);
    if (!same) {
        Shown& now = shown_ ? *shown_ : shown_.emplace();
        now.hasProvider = true;
        now.ordersRevision = provider->ordersRevision();
        // Shares ownership of the list, so the addresses taken from it below stay good after the
        // provider has moved on to a newer one.
        now.orders = provider->orderSnapshot();
        now.filter = provider->orderStatusFilter();
        now.products = provider->products();
        now.texts = shownTexts;
        now.cancelling = cancelling_;
    }
    // shown_ holds a value on either path: the block above filled it, or `same` was true, which
    // requires one.
    shown_->minute = minute;
    cardProducts_ = catalogue();

    // A card is made when the list first shows it, so opening a long list
    // costs the cards in view, not every order.
    cardOrders_.clear();
    QStringList keys;
    QList<quint64> stamps;
    const OrderList& list = *shown_->orders;
    for (size_t i = 0; i < list.orders.size(); ++i) {
        const Json& map = list.orders[i];
        if (!provider->matchesOrderStatusFilter(map))
            continue;
        // An entry without an id still gets its row, under the empty key.
        const Json* idField = map.is_object() ? read::field(map, "id") : nullptr;
        const QString key = idField ? QString::fromStdString(jsonTextForm(*idField)) : QString();
        cardOrders_.push_back(&map);
        keys.append(key);
        // XOR with a fixed non-zero value changes the stamp while the order is being cancelled and
        // gives the old one back afterwards: 5 becomes 5 ^ 0x5bd1e995, then 5 again. Without it a
        // card turning busy would keep both its key and its stamp.
        stamps.append(quint64(list.stamps[i]) ^ (cancelling_.contains(key) ? 0x5bd1e995ULL : 0));
    }
    // Row n is entry n of cardOrders_, because keys, stamps and pointers are appended together in
    // the loop. Code that skips an entry must skip it for all three.
    orders_->setLazyRows(keys, stamps, [this](int row) { return orderCard(*cardOrders_.at(size_t(row))); });
    // The stamps carry nothing of the ages, the language or the product names, so a change in
    // those needs the cards renewed outright.
    if (cardsAged)
        orders_->rebuildAll();
}

// An order that does not parse gives a row with nothing but "valid" set to false, so a reader has
// to look at that entry first. The products come from cardProducts_, normalised once per pass
// rather than once per card.
QVariantMap OrdersScreen::orderCard(const Json& map)
{
    AppLocalizations& t = texts();
    QVariantMap row;
    const std::optional<Order> order = tryParseOrder(map);
    row.insert(QStringLiteral("valid"), order.has_value());
    if (order) {
        const QString status = QString::fromStdString(order->status);
        const IconGlyph icon = orderStatusIcon(status);
        const auto colour = orderStatusColor(status);
        row.insert(QStringLiteral("order"), variantFromJson(map));
        row.insert(QStringLiteral("id"), QString::fromStdString(order->id));
        row.insert(QStringLiteral("status"), status);
        row.insert(QStringLiteral("statusLabel"), orderStatusLabel(t, status));
        row.insert(QStringLiteral("statusColor"), colour ? colour->name() : QString());
        row.insert(QStringLiteral("styled"), orderStatusHasStyle(status));
        row.insert(QStringLiteral("iconCode"), icon.codePoint);
        row.insert(QStringLiteral("iconRegular"), icon.regular);
        row.insert(QStringLiteral("productName"), orderProductName(t, map, cardProducts_));
        row.insert(QStringLiteral("timeText"), relativeTimeText(order->createdAt));
        row.insert(QStringLiteral("amountText"), formatAud(orderAmount(map, cardProducts_)));
        row.insert(QStringLiteral("cancelling"), cancelling_.contains(QString::fromStdString(order->id)));
    }
    return row;
}

void OrdersScreen::onInit()
{
    // A QCoro task runs on after its handle is dropped, so nothing has to wait for it or keep it.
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

// Hands the filter to the provider and leaves the cards alone; showOrders() reads it back from
// there when it next runs.
void OrdersScreen::setFilter(const QString& filter)
{
    Q_EMIT feedbackRequested();
    if (ApiProvider* provider = api())
        provider->setOrderStatusFilter(filter);
}

// Without a provider or a signed-in user it ends at once and loads nothing, so whoever waits on it
// is still released.
QCoro::Task<> OrdersScreen::refresh()
{
    const QPointer<OrdersScreen> self(this);
    const QPointer<ApiProvider> provider = api();
    if (!provider || !provider->isLoggedIn())
        co_return;
    co_await provider->loadOrders(0, 50);
    // The page may have been destroyed during the load, so this test precedes every use of a
    // member. The forced pass renews the ages even when the reload brought the same orders.
    if (self) {
        showOrders(true);
        rebuild();
    }
}

// Works from the map the view passes in, not from the provider's list; whether a cancel is offered
// also depends on cancelling_ as it stands now.
QVariantMap OrdersScreen::details(const QVariantMap& orderMap)
{
    AppLocalizations& t = texts();
    const Json map = jsonFromVariant(orderMap);
    const std::vector<Json> products = catalogue();
    QVariantMap rows;
    rows.insert(QStringLiteral("id"), orderMap.value(QStringLiteral("id")).toString());
    rows.insert(QStringLiteral("status"), orderStatusLabel(t, statusOf(map)));
    const QVariant amount = orderMap.value(QStringLiteral("amount"));
    // A missing or null amount is shown as "1". The test also keeps map["amount"] from being read
    // when the key is absent, which a const JSON object does not allow.
    rows.insert(QStringLiteral("amount"),
        amount.isValid() && !amount.isNull() ? QString::fromStdString(jsonTextForm(map["amount"]))
                                             : QStringLiteral("1"));
    if (map.contains("created_at")) {
        // Stays empty when created_at is not a string; the row is added all the same, with the
        // text relativeTimeText() gives for no date.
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

// Takes the map by value because the coroutine outlives the call in startCancel(). The id is
// marked before the first suspension, so a second call for the same order finds it.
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
    // Runs showOrders(), which sees that cancelling_ differs from its record and gives this card
    // its busy stamp.
    Q_EMIT changed();
    // Past the limit the card stays busy; the late answer is told when it
    // comes.
    auto guarded = untilAnswered([id](ApiProvider& api) { return api.cancelOrder(id); });
    const RequestResult<bool> result = co_await std::move(guarded);
    if (!self)
        co_return;
    // A successful answer that carries no value counts as not cancelled.
    const bool cancelled = result.success && result.data.value_or(false);
    // Cleared before the session test below, so the card is released even when the outcome is told
    // to nobody.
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
    // The provider may have gone during the wait; the general text then stands in for its error.
    const QString error = provider ? provider->lastError() : QString();
    show(ShopMessageKind::error, error.isEmpty() ? texts().somethingWentWrong() : error);
}

} // namespace quorval
