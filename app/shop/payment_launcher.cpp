#include "shop/payment_launcher.h"

#include "shop/shop_logging.h"
#include "ui/messenger/messenger_host.h"
#include "ui/messenger/modal_route.h"
#include "ui/messenger/vmx_messenger.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace quorval {

SheetPaymentLauncher::SheetPaymentLauncher(QUrl sheet)
    : sheet_(std::move(sheet))
{
}

QCoro::Task<std::optional<PaymentResult>> SheetPaymentLauncher::openPaymentScreen(
    QPointer<QQuickItem> context, PaymentRequest request)
{
    MessengerHost* host = VmxMessenger::hostFor(context);
    QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
    if (!host || !engine)
        co_return std::nullopt;
    auto* component = new QQmlComponent(engine, sheet_, host);
    if (component->isError()) {
        qCWarning(lcShop).noquote() << "[Payment] Payment sheet failed to load: " + component->errorString();
        delete component;
        co_return std::nullopt;
    }
    const QVariantMap properties {
        {QStringLiteral("product"), request.product},
        {QStringLiteral("amount"), request.amount},
        {QStringLiteral("availableBalance"), request.availableBalance},
        {QStringLiteral("quantity"), request.quantity},
    };
    QPointer<ModalRoute> route = host->openRoute(component, properties);
    if (!route) {
        delete component;
        co_return std::nullopt;
    }
    component->setParent(route);
    route->setDismissible(false);
    auto closing = routeResult(route);
    const QVariant result = co_await std::move(closing);
    if (!result.isValid() || result.isNull())
        co_return std::nullopt;
    QVariant map = result;
    if (map.metaType() == QMetaType::fromType<QJSValue>())
        map = map.value<QJSValue>().toVariant();
    if (!map.canConvert<QVariantMap>())
        co_return std::nullopt;
    co_return map.toMap();
}

} // namespace quorval
