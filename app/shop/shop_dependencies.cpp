/*
 * Completes the set of dependencies a shop screen works with: resolved() copies it and puts the
 * app's own function or object into each empty slot. The default navigation goes through a single
 * process-wide ShopNavigation that install() replaces. The default plan sheet and guest question
 * share routeValue(), which opens a QML route, waits for it to close and unwraps its value.
 * ShopRoute reports changes of location, and ShopTexts finds the messages for a view.
 */
#include "shop/shop_dependencies.h"

#include "core/app_locale.h"
#include "l10n/app_localizations.h"
#include "shop/shop_logging.h"
#include "ui/messenger/messenger_host.h"
#include "ui/messenger/modal_route.h"
#include "ui/messenger/vmx_messenger.h"

#include <QJSValue>

namespace quorval {

namespace {

const QUrl kPlanSheetUrl(QStringLiteral("qrc:/Quorval/Shop/PlanPurchaseSheet.qml"));
const QUrl kGuestDialogUrl(QStringLiteral("qrc:/Quorval/Shop/GuestPurchaseDialog.qml"));

ShopNavigation& installedNavigation()
{
    // Built on first use, so it can be reached at any point of start-up; until install() is called
    // its functions are empty.
    static ShopNavigation navigation;
    return navigation;
}

// A route of the shop's own over the page of `view`, and the value it
// closed with (none when it could not be shown or was dismissed).
QCoro::Task<QVariant> routeValue(QPointer<QQuickItem> view, QUrl url, QVariantMap properties)
{
    QPointer<ModalRoute> route = VmxMessenger::openRoute(view, url, properties);
    if (!route)
        co_return QVariant();
    auto closing = routeResult(route);
    QVariant value = co_await std::move(closing);
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    co_return value;
}

QCoro::Task<std::optional<int>> openPlanSheetRoute(QPointer<QQuickItem> view, QVariantMap plan)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("plan"), plan);
    const QVariant value = co_await routeValue(view, kPlanSheetUrl, properties);
    bool ok = false;
    const int quantity = value.isValid() && !value.isNull() ? value.toInt(&ok) : 0;
    // Closing without a value, with one that is no number or with one below 1 all count as not
    // confirmed: 0 gives none, 3 gives 3.
    if (!ok || quantity < 1)
        co_return std::nullopt;
    co_return quantity;
}

QCoro::Task<bool> askGuestRoute(QPointer<QQuickItem> view)
{
    const QVariant value = co_await routeValue(view, kGuestDialogUrl, QVariantMap());
    // Only a real bool counts as consent; a dismissed dialog, or a value such as 1 or "true",
    // reads as no.
    co_return value.isValid() && value.metaType() == QMetaType::fromType<bool>() && value.toBool();
}

} // namespace

void ShopNavigation::install(ShopNavigation navigation)
{
    installedNavigation() = std::move(navigation);
}

const ShopNavigation& ShopNavigation::installed()
{
    return installedNavigation();
}

ShopRoute& ShopRoute::instance()
{
    static ShopRoute route;
    return route;
}

void ShopRoute::setLocation(const QString& location)
{
    // Reporting the same location twice emits once, so listeners see real changes only.
    if (location_ == location)
        return;
    location_ = location;
    Q_EMIT locationChanged(location);
}

ShopScreenDependencies ShopScreenDependencies::resolved() const
{
    // Works on a copy: the set it is called on keeps its empty slots, and slots already filled
    // stay untouched.
    ShopScreenDependencies deps = *this;
    if (!deps.clock)
        deps.clock = Clock::system();
    if (!deps.findApi)
        deps.findApi = [] { return findApiProvider(); };
    if (!deps.showMessage)
        deps.showMessage = &VmxMessenger::showOfType;
    // Read at the moment of navigating: the shell installs its router
    // after the types are registered.
    if (!deps.navigation.go)
        deps.navigation.go = [](const QString& location) {
            if (const auto& go = ShopNavigation::installed().go)
                go(location);
        };
    if (!deps.navigation.push)
        deps.navigation.push = [](const QString& location) {
            if (const auto& push = ShopNavigation::installed().push)
                push(location);
        };
    if (!deps.navigation.pushForResult)
        deps.navigation.pushForResult = [](const QString& location) {
            if (const auto& push = ShopNavigation::installed().pushForResult)
                return push(location);
            // With no router installed the caller gets a finished future holding an invalid value,
            // so awaiting it does not hang.
            return QtFuture::makeReadyFuture(QVariant());
        };
    if (!deps.payments)
        deps.payments = std::make_shared<SheetPaymentLauncher>();
    if (!deps.openPlanSheet)
        deps.openPlanSheet = &openPlanSheetRoute;
    if (!deps.askGuestPurchase)
        deps.askGuestPurchase = &askGuestRoute;
    return deps;
}

AppLocalizations& ShopTexts::of(const QQuickItem* view)
{
    if (AppLocalizations* messages = view ? AppLocalizations::forContext(view) : nullptr)
        return *messages;
    // The English set is created at the first need and kept, so the returned reference stays valid
    // as long as this ShopTexts lives.
    if (!english_)
        english_ = AppLocalizations::forLocale(AppLocale(QStringLiteral("en")));
    return *english_;
}

} // namespace quorval
