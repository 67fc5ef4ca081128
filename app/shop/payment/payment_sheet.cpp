/*
 * Makes the payment sheet from its QML and shows it as a modal route on the view's messenger host,
 * with the plan, amounts and quantity passed as properties. QML gets the route itself through the
 * singleton, while C++ callers can await the coroutine, which turns the route's result into an
 * optional map. Both go through the same opening function.
 */
#include "shop/payment/payment_sheet.h"

#include "ui/messenger/messenger_host.h"
#include "ui/messenger/vmx_messenger.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace quorval {

namespace {

const QUrl kSheetUrl(QStringLiteral("qrc:/Quorval/Shop/payment/PaymentSheet.qml"));

} // namespace

ModalRoute* openPaymentSheet(
    QQuickItem* view, const QVariantMap& product, double amount, double availableBalance, int quantity)
{
    MessengerHost* host = VmxMessenger::hostFor(view);
    QQmlEngine* engine = view ? qmlEngine(view) : nullptr;
    if (!host || !engine)
        return nullptr;
    // The host owns the component only until a route exists, so both failure paths below delete it
    // by hand; otherwise each failed opening would leave one on the host.
    auto* component = new QQmlComponent(engine, kSheetUrl, host);
    if (component->isError()) {
        qWarning().noquote() << "[Payment] The payment sheet cannot be made:" << component->errorString();
        delete component;
        return nullptr;
    }
    ModalRoute* route = host->openRoute(component,
        {{QStringLiteral("product"), product}, {QStringLiteral("amount"), amount},
            {QStringLiteral("availableBalance"), availableBalance}, {QStringLiteral("quantity"), quantity}});
    if (!route) {
        delete component;
        return nullptr;
    }
    // From here the component is destroyed with its route, not with the longer-lived host.
    component->setParent(route);
    return route;
}

QCoro::Task<std::optional<QVariantMap>> openPaymentScreen(
    QQuickItem* view, QVariantMap product, double amount, double availableBalance, int quantity)
{
    QPointer<ModalRoute> route = openPaymentSheet(view, product, amount, availableBalance, quantity);
    auto closing = routeResult(route);
    const QVariant result = co_await std::move(closing);
    // A valid value that is not a map would come out as an empty map, not as nullopt.
    if (!result.isValid() || result.isNull())
        co_return std::nullopt;
    co_return result.toMap();
}

PaymentSheets* PaymentSheets::create(QQmlEngine*, QJSEngine*)
{
    // One per engine: the engine owns it.
    return new PaymentSheets;
}

ModalRoute* PaymentSheets::open(
    QQuickItem* view, const QVariantMap& product, double amount, double availableBalance, int quantity)
{
    return openPaymentSheet(view, product, amount, availableBalance, quantity);
}

} // namespace quorval
