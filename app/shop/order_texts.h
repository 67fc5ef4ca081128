#pragma once

// What the orders screen reads of an order map: its status (label, colour,
// glyph), its age, its money value and its product's name.

#include "api/records/order.h"
#include "core/json_read.h"
#include "ui/messenger/icon_glyph.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace quorval {

class AppLocalizations;

enum class OrderStatus { pending, completed, refunded };

// "OrderStatus." and the value's name.
QString orderStatusText(OrderStatus status);
// Lower-cased and compared whole: pending, completed or complete,
// refunded; anything else, the empty text too, is pending.
OrderStatus parseOrderStatus(const QString& status);
// The localised label. A text that reads "cancelled" or "canceled" (any
// case) is labelled cancelled: the client writes that status itself when
// it abandons a checkout, and calling it pending would be wrong.
QString orderStatusLabel(const AppLocalizations& messages, const QString& status);
QString orderStatusLabel(const AppLocalizations& messages, OrderStatus status);

// The style of a lower-cased status text: only "completed" and "pending"
// have one. Without one the colour is the theme's on-surface (none here)
// and the glyph circle-info.
bool orderStatusHasStyle(const QString& status);
std::optional<QColor> orderStatusColor(const QString& status);
IconGlyph orderStatusIcon(const QString& status);

// "Just now", minutes, hours, "Yesterday", days, then D/M/YYYY; empty for
// none. A time in the future (a client clock behind the server's) reads
// "Just now".
QString relativeTimeText(const std::optional<DateTime>& moment);

// The order's record, or none for an empty map or one that does not read.
std::optional<Order> tryParseOrder(const Json& map);
// Orders are the same order when their ids are equal.
bool orderEquals(const Order& a, const Order& b);

// The catalogue entry of the id: none for no id, an empty map when none
// has it.
std::optional<Json> findProductById(const std::vector<Json>& catalogue, const Json* id);
// The money value in cents: the catalogue's price, else the order's own
// "price", times the quantity ("amount", else 1).
double orderAmount(const Json& order, const std::vector<Json>& catalogue);
QString productDisplayName(const AppLocalizations& messages, const Json& entry);
QString orderProductName(const AppLocalizations& messages, const Json& order, const std::vector<Json>& catalogue);

// What the orders are worth: only orders whose status reads as completed
// count, since every opened payment sheet leaves an order behind, also
// when the user walks away without paying.
double totalSpent(const std::vector<Json>& orders, const std::vector<Json>& catalogue);

} // namespace quorval
