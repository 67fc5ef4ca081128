// The shop's purchase entry: the plan sheet, the purchase with its guest
// step, the payment sheet and what follows a completed payment.

#include "shop/shop_screen.h"

#include "core/services/tap_throttle.h"
#include "l10n/app_localizations.h"
#include "shop/payment/payment_screen.h"
#include "shop/shop_json.h"
#include "shop/shop_logging.h"

#include <QCoro/QCoroFuture>

namespace quorval {

namespace {

using shop_json::numberAt;
using shop_json::textAt;
using shop_json::variantMap;

} // namespace

// The plan is taken by value, so it lives in the coroutine's frame while the sheet is open,
// whatever the caller does with its own copy. A sheet closed without a quantity, or a page that is
// gone by then, ends the flow with nothing ordered.
QCoro::Task<> ShopScreen::openPlanSheet(Json plan)
{
    const AnswerRound::Ticket shown = shownTicket();
    const std::optional<int> quantity = co_await deps_.openPlanSheet(view(), variantMap(plan));
    if (!shown || !quantity)
        co_return;
    co_await onPlanConfirmed(std::move(plan), *quantity);
}

QCoro::Task<bool> ShopScreen::onPlanConfirmed(Json plan, int quantity)
{
    // The sheet has closed with the quantity by now.
    co_return co_await purchaseMembership(std::move(plan), quantity);
}

// The checks go from plan to account: id, throttle, provider, login, guest. The order is put
// together only after the last of them.
QCoro::Task<bool> ShopScreen::purchaseMembership(Json plan, int quantity)
{
    const AnswerRound::Ticket shown = shownTicket();
    // A plan without an id names nothing to order: no sheet, nothing sent.
    if (textAt(plan, "id").isEmpty()) {
        qCWarning(lcShop).noquote() << QStringLiteral("[Shop] A plan without an id cannot be bought");
        co_return false;
    }
    // The key holds the plan's id, so a tap on one plan does not hold back another.
    if (!tapThrottle(QStringLiteral("purchase_membership_") + textAt(plan, "id"), purchaseThrottle))
        co_return false;
    QPointer<ApiProvider> provider = api();
    if (!provider)
        co_return false;
    if (!provider->isLoggedIn()) {
        show(ShopMessageKind::info, texts().pleaseLoginFirstToPurchase());
        co_return false;
    }
    if (provider->isGuest()) {
        const bool register_ = co_await showGuestPurchaseDialog();
        if (!shown || !register_)
            co_return false;
        co_await deps_.navigation.pushForResult(registerForPurchaseLocation);
        // What the registration page returned is ignored; the account decides. Someone who backed
        // out is still a guest and goes no further, and the provider itself may have gone during
        // the wait.
        if (!shown || !provider || !provider->isLoggedIn() || provider->isGuest())
            co_return false;
    }
    Json order = plan;
    // Added to a copy of the plan; openPayment() reads it back from there.
    order["quantity"] = quantity;
    co_return co_await completePurchase(std::move(order));
}

// True means paid, reloaded and still shown. False does not prove that nothing was paid: a page
// closed during the payment or the reloads gives false as well.
QCoro::Task<bool> ShopScreen::completePurchase(Json order)
{
    const AnswerRound::Ticket shown = shownTicket();
    QPointer<ApiProvider> provider = api();
    try {
        // The display price wins over the plain one: with display_price 45 and price 60 the unit
        // costs 45. With neither it is 0.
        const double unitPrice = numberAt(order, "display_price").value_or(numberAt(order, "price").value_or(0.0));
        // Figures not loaded yet are loaded by the sheet, which offers the
        // balance only once it knows it.
        const double balance = !provider     ? 0.0
            : provider->walletFiguresKnown() ? double(provider->availableBalance())
                                             : double(PaymentScreen::balanceNotKnown);
        const std::optional<PaymentResult> result = co_await openPayment(order, unitPrice, balance);
        if (!result || !result->value(QStringLiteral("success")).toBool() || !shown)
            co_return false;
        // Each reload reports its own failures; none of them undoes the
        // payment.
        if (provider) {
            try {
                co_await provider->refreshMembership();
            } catch (...) {
            }
        }
        // Tested again before this reload, because the provider may be destroyed during the
        // previous wait; the QPointer then reads null.
        if (provider) {
            try {
                co_await provider->loadOrders();
            } catch (...) {
            }
        }
        if (provider) {
            try {
                co_await provider->loadWallet();
            } catch (...) {
            }
        }
        if (!shown)
            co_return false;
        afterPurchaseRefresh();
        show(ShopMessageKind::success, QStringLiteral("Purchase successful"));
        // The push comes after the wallet reload has ended.
        if (result->value(QStringLiteral("cashback_credited")).toBool())
            deps_.navigation.push(walletLocation);
        co_return true;
    } catch (const std::exception& error) {
        qCWarning(lcShop).noquote() << QStringLiteral("[Shop] Purchase failed: ") + QString::fromUtf8(error.what());
    } catch (...) {
        qCWarning(lcShop).noquote() << QStringLiteral("[Shop] Purchase failed");
    }
    if (shown)
        show(ShopMessageKind::error, QStringLiteral("Purchase failed"));
    co_return false;
}

// The total is unit price times quantity: 45.0 for 2 makes 90.0. An order without a quantity
// counts as 1. The quantity is read in its own statement because the order is moved away in the
// next.
QCoro::Task<std::optional<PaymentResult>> ShopScreen::openPayment(Json order, double unitPrice, double availableBalance)
{
    // Every plan of this system is paid once; there is no subscription.
    const auto quantity = static_cast<int>(numberAt(order, "quantity").value_or(1.0));
    co_return co_await openPaymentScreen(availableBalance, std::move(order), quantity, unitPrice * quantity);
}

QCoro::Task<std::optional<PaymentResult>> ShopScreen::openPaymentScreen(
    double availableBalance, Json order, int quantity, double amount)
{
    PaymentRequest request;
    request.product = variantMap(order);
    // Already the total for the whole quantity, not the price of one.
    request.amount = amount;
    request.availableBalance = availableBalance;
    request.quantity = quantity;
    co_return co_await deps_.payments->openPaymentScreen(view(), std::move(request));
}

QCoro::Task<bool> ShopScreen::showGuestPurchaseDialog()
{
    co_return co_await deps_.askGuestPurchase(view());
}

// The task starts at once and runs on after its handle is dropped, so nothing here waits for the
// answer.
void ShopScreen::afterPurchaseRefresh()
{
    if (ApiProvider* provider = api()) {
        auto refresh = provider->refreshMembership();
        Q_UNUSED(refresh);
    }
}

} // namespace quorval
