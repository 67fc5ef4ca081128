/*
 * Reads raw order and catalogue Json and yields what can be shown: status, age, product name and
 * amount. Small helpers fetch the fields and answer a missing one with null or a default. Status
 * text is lower-cased and compared whole, while amounts and names look up the product in the
 * catalogue first and fall back to the order's own fields. totalSpent joins both paths, parsing
 * each status before it adds the amount.
 */
#include "shop/order_texts.h"

#include "api/catalogue/product_catalogue.h"
#include "core/elapsed_time.h"
#include "l10n/app_localizations.h"

#include <chrono>

namespace quorval {

namespace {

using namespace std::chrono;

// Null when the map is no object or lacks the key. A stored Json null still gives a pointer, so
// callers that care test is_null. The pointer leads into the map and must not outlive it.
const Json* fieldOf(const Json& map, const char* key)
{
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

// Text is not converted: a quantity of "2" gives the default.
double numberOr(const Json* value, double absent)
{
    return value && value->is_number() ? value->get<double>() : absent;
}

QString textOf(const Json& value)
{
    return QString::fromStdString(jsonTextForm(value));
}

constexpr IconGlyph kCompletedIcon {0xF058, true};
constexpr IconGlyph kPendingIcon {0xF017, true};
constexpr IconGlyph kOtherIcon {0xF05A, false};

} // namespace

QString orderStatusText(OrderStatus status)
{
    switch (status) {
    case OrderStatus::completed:
        return QStringLiteral("OrderStatus.completed");
    case OrderStatus::refunded:
        return QStringLiteral("OrderStatus.refunded");
    case OrderStatus::pending:
        break;
    }
    // Pending leaves the switch for this return, which also serves a value outside the enum.
    return QStringLiteral("OrderStatus.pending");
}

OrderStatus parseOrderStatus(const QString& status)
{
    const QString lower = status.toLower();
    if (lower == QLatin1String("completed") || lower == QLatin1String("complete"))
        return OrderStatus::completed;
    if (lower == QLatin1String("refunded"))
        return OrderStatus::refunded;
    return OrderStatus::pending;
}

QString orderStatusLabel(const AppLocalizations& messages, const QString& status)
{
    const QString lower = status.toLower();
    // Tested before parsing, which has no cancelled value and would turn the word into pending.
    if (lower == QLatin1String("cancelled") || lower == QLatin1String("canceled"))
        return messages.orderStatusCancelled();
    return orderStatusLabel(messages, parseOrderStatus(status));
}

QString orderStatusLabel(const AppLocalizations& messages, OrderStatus status)
{
    switch (status) {
    case OrderStatus::completed:
        return messages.completed();
    case OrderStatus::refunded:
        return messages.refunded();
    case OrderStatus::pending:
        break;
    }
    return messages.pending();
}

bool orderStatusHasStyle(const QString& status)
{
    // Looks at the word itself, not the parsed status: "complete" parses as completed yet has no
    // style.
    const QString lower = status.toLower();
    return lower == QLatin1String("completed") || lower == QLatin1String("pending");
}

std::optional<QColor> orderStatusColor(const QString& status)
{
    const QString lower = status.toLower();
    if (lower == QLatin1String("completed"))
        return QColor(0x4C, 0xAF, 0x50);
    if (lower == QLatin1String("pending"))
        return QColor(0xFF, 0x98, 0x00);
    return std::nullopt;
}

IconGlyph orderStatusIcon(const QString& status)
{
    const QString lower = status.toLower();
    if (lower == QLatin1String("completed"))
        return kCompletedIcon;
    if (lower == QLatin1String("pending"))
        return kPendingIcon;
    return kOtherIcon;
}

QString relativeTimeText(const std::optional<DateTime>& moment)
{
    if (!moment)
        return {};
    const microseconds elapsed = elapsedSince(*moment);
    if (elapsed < microseconds::zero())
        return QStringLiteral("Just now");
    // Whole 24-hour spans, not calendar days: 23 hours stay in hours, 47 hours are one day and
    // read "Yesterday", and a full 7 days reach the date.
    const auto wholeDays = duration_cast<days>(elapsed).count();
    if (wholeDays == 0) {
        if (const auto h = duration_cast<hours>(elapsed).count(); h > 0)
            return QString::number(h) + QStringLiteral(" hours ago");
        if (const auto m = duration_cast<minutes>(elapsed).count(); m > 0)
            return QString::number(m) + QStringLiteral(" min ago");
        return QStringLiteral("Just now");
    }
    if (wholeDays == 1)
        return QStringLiteral("Yesterday");
    if (wholeDays < 7)
        return QString::number(wholeDays) + QStringLiteral(" days ago");
    const year_month_day date {floor<days>(moment->time)};
    return QStringLiteral("%1/%2/%3").arg(unsigned(date.day())).arg(unsigned(date.month())).arg(int(date.year()));
}

std::optional<Order> tryParseOrder(const Json& map)
{
    if (!map.is_object() || map.empty())
        return std::nullopt;
    try {
        // Any exception from the record's reader becomes none, so a caller needs no try of its
        // own.
        return Order::fromJson(map);
    } catch (...) {
        return std::nullopt;
    }
}

bool orderEquals(const Order& a, const Order& b)
{
    return &a == &b || a.id == b.id;
}

namespace {

// The catalogue entry of the id, looked up in place: a list of orders reads
// it once per order, and a copy of the entry each time adds up.
const Json* productEntry(const std::vector<Json>& catalogue, const Json& id)
{
    // Ids are compared by their text form, not as Json values. The wanted form is made once,
    // outside the loop. Entries without an id are passed over, and among duplicates the first
    // wins.
    const std::string wanted = jsonTextForm(id);
    for (const Json& entry : catalogue) {
        if (const Json* entryId = fieldOf(entry, "id"); entryId && jsonTextForm(*entryId) == wanted)
            return &entry;
    }
    return nullptr;
}

} // namespace

std::optional<Json> findProductById(const std::vector<Json>& catalogue, const Json* id)
{
    if (!id || id->is_null())
        return std::nullopt;
    const Json* entry = productEntry(catalogue, *id);
    // The caller gets its own copy. An empty object, unlike none, means that an id was given but
    // not found.
    return entry ? *entry : Json::object();
}

double orderAmount(const Json& order, const std::vector<Json>& catalogue)
{
    const double quantity = numberOr(fieldOf(order, "amount"), 1.0);
    if (const Json* productId = fieldOf(order, "product_id"); productId && !productId->is_null()) {
        const Json* entry = productEntry(catalogue, *productId);
        // A match settles the amount: the order's own price is not consulted, and an entry without
        // a numeric price gives 0. A price of 1200 and an amount of 3 give 3600.
        if (entry && !entry->empty())
            return numberOr(fieldOf(*entry, "price"), 0.0) * quantity;
    }
    const Json* price = fieldOf(order, "price");
    if (!price)
        return 0.0;
    return numberOr(price, 0.0) * quantity;
}

QString productDisplayName(const AppLocalizations& messages, const Json& entry)
{
    if (!entry.is_object() || entry.empty())
        return {};
    if (const Json* name = fieldOf(entry, "name"); name && name->is_string() && !name->get<std::string>().empty())
        return ProductHelper::getProductName(messages, QString::fromStdString(name->get<std::string>()));
    // A nameless entry with a period of exactly 730 still gets a name; other periods give the
    // empty text.
    if (numberOr(fieldOf(entry, "period"), 0.0) == 730.0)
        return ProductHelper::getProductName(messages, QStringLiteral("2 Year"));
    return {};
}

QString orderProductName(const AppLocalizations& messages, const Json& order, const std::vector<Json>& catalogue)
{
    if (const Json* productId = fieldOf(order, "product_id"); productId && !productId->is_null()) {
        const Json* entry = productEntry(catalogue, *productId);
        // A matched entry decides here too: if it yields no name, the order's product_name is not
        // tried.
        if (entry && !entry->empty())
            return productDisplayName(messages, *entry);
    }
    if (const Json* name = fieldOf(order, "product_name"))
        return ProductHelper::getProductName(messages, textOf(*name));
    return {};
}

double totalSpent(const std::vector<Json>& orders, const std::vector<Json>& catalogue)
{
    double total = 0.0;
    for (const Json& order : orders) {
        const Json* status = fieldOf(order, "status");
        // A missing or null status becomes the empty text, which parses as pending and is left out
        // of the sum.
        const QString text = status && !status->is_null() ? textOf(*status) : QString();
        if (parseOrderStatus(text) == OrderStatus::completed)
            total += orderAmount(order, catalogue);
    }
    return total;
}

} // namespace quorval
