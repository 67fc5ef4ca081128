/*
 * Opens the payment sheet as a modal route, waits for it to close and hands back the map it closed
 * with. A sheet that cannot be opened, closes empty or closes with something other than a map
 * gives none, so the caller cannot tell these cases apart.
 */
#include "shop/payment_launcher.h"

#include "shop/shop_logging.h"
#include "ui/messenger/messenger_host.h"
#include "ui/messenger/modal_route.h"
#include "ui/messenger/vmx_messenger.h"

namespace quorval {

SheetPaymentLauncher::SheetPaymentLauncher(QUrl sheet)
    : sheet_(std::move(sheet))
{
}

QCoro::Task<std::optional<PaymentResult>> SheetPaymentLauncher::openPaymentScreen(
    QPointer<QQuickItem> context, PaymentRequest request)
{
    const QVariantMap properties {
        {QStringLiteral("product"), request.product},
        {QStringLiteral("amount"), request.amount},
        {QStringLiteral("availableBalance"), request.availableBalance},
        {QStringLiteral("quantity"), request.quantity},
    };
    QPointer<ModalRoute> route = VmxMessenger::openRoute(context, sheet_, properties);
    if (!route)
        co_return std::nullopt;
    route->setDismissible(false);
    auto closing = routeResult(route);
    const QVariant result = co_await std::move(closing);
    if (!result.isValid() || result.isNull())
        co_return std::nullopt;
    // A value from QML can arrive wrapped in a QJSValue and must be unwrapped before the map test.
    QVariant map = result;
    if (map.metaType() == QMetaType::fromType<QJSValue>())
        map = map.value<QJSValue>().toVariant();
    if (!map.canConvert<QVariantMap>())
        co_return std::nullopt;
    co_return map.toMap();
}

} // namespace quorval
