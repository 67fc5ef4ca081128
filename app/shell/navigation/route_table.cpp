/*
 * Holds the fixed table that links paths to screens, page kinds and argument functions. The small
 * builders page, tab and redirect fill one RouteDefinition each; routeTable keeps the results and
 * findRoute searches them. A route's argument function later reads the location's query and yields
 * the initial properties of its screen.
 */
#include "route_table.h"

#include <QUrl>

namespace quorval {

namespace {

QString screenUrl(const char* file)
{
    return QStringLiteral("qrc:/Quorval/") + QLatin1String(file);
}

QVariantMap registerArguments(const RouteLocation& location)
{
    // Only the exact text "purchase" gives true; a missing or different "from" gives false, so the
    // property is set either way.
    return {{QStringLiteral("fromPurchase"), location.queryEquals(QStringLiteral("from"), QStringLiteral("purchase"))}};
}

// "/login?account=..." opens the sign-in with the account's name typed in.
QVariantMap loginArguments(const RouteLocation& location)
{
    return {{QStringLiteral("prefillIdentifier"), location.queryValue(QStringLiteral("account")).value_or(QString())}};
}

QVariantMap profileArguments(const RouteLocation& location)
{
    // "showLoginGuide=1" or "True" counts as false, since the comparison is exact.
    return {{QStringLiteral("showLoginGuide"),
        location.queryEquals(QStringLiteral("showLoginGuide"), QStringLiteral("true"))}};
}

RouteDefinition page(const char* path, const char* name, PageKind kind, const char* screen,
    QVariantMap (*arguments)(const RouteLocation&) = nullptr)
{
    RouteDefinition route;
    route.path = QLatin1String(path);
    route.name = QLatin1String(name);
    route.kind = kind;
    route.screen = screenUrl(screen);
    route.arguments = arguments;
    return route;
}

// Built as a page and then marked inShell, which is what makes the router give the tabs one shared
// key and show them inside the shell's frame.
RouteDefinition tab(
    const char* path, const char* name, const char* screen, QVariantMap (*arguments)(const RouteLocation&) = nullptr)
{
    RouteDefinition route = page(path, name, PageKind::tab, screen, arguments);
    route.inShell = true;
    return route;
}

// The screen stays empty and the kind keeps its default: Router::resolve follows the redirect
// before a page is made from it.
RouteDefinition redirect(const char* path, const char* name, const char* target)
{
    RouteDefinition route;
    route.path = QLatin1String(path);
    route.name = QLatin1String(name);
    route.redirect = QLatin1String(target);
    return route;
}

} // namespace

QString pageKindName(PageKind kind)
{
    switch (kind) {
    case PageKind::fade:
        return QStringLiteral("fade");
    case PageKind::slide:
        return QStringLiteral("slide");
    case PageKind::tab:
        return QStringLiteral("tab");
    }
    // Reached only by a value outside the enumerators; it gives an empty name.
    return {};
}

int pageTransitionMs(PageKind kind)
{
    return kind == PageKind::tab ? 0 : 300;
}

QVariantMap RouteDefinition::argumentsFor(const RouteLocation& location) const
{
    // Routes without an argument function get an empty map.
    return arguments ? arguments(location) : QVariantMap();
}

const std::vector<RouteDefinition>& routeTable()
{
    // Built on the first call and constant afterwards. findRoute hands out pointers into this
    // vector and pages keep them, so its elements must not move or change while the app runs.
    static const std::vector<RouteDefinition> table {
        page("/", "landing", PageKind::fade, "Shell/landing/LandingScreen.qml"),
        redirect("/about", "about", "/dashboard"),
        page("/login", "login", PageKind::fade, "Account/LoginScreen.qml", loginArguments),
        page("/register", "register", PageKind::fade, "Account/RegisterScreen.qml", registerArguments),
        page("/wallet", "wallet", PageKind::slide, "Referral/WalletScreen.qml"),
        page("/order", "order", PageKind::slide, "Shop/OrdersScreen.qml"),
        page("/device", "device", PageKind::slide, "Account/DevicesScreen.qml"),
        page("/referral", "referral", PageKind::slide, "Referral/ReferralScreen.qml"),
        page("/notices", "notices", PageKind::slide, "Support/NoticesScreen.qml"),
        page("/support", "support", PageKind::slide, "Support/SupportScreen.qml"),
        page("/user", "user", PageKind::slide, "Account/AccountScreen.qml"),
        tab("/dashboard", "dashboard", "Connection/DashboardScreen.qml"),
        tab("/shop", "shop", "Shop/ShopScreen.qml"),
        tab("/profile", "profile", "Account/ProfileScreen.qml", profileArguments),
    };
    return table;
}

const RouteDefinition* findRoute(const QString& path)
{
    // The whole path must match: "/shop/1" finds no route although "/shop" does.
    for (const RouteDefinition& route : routeTable()) {
        if (route.path == path)
            return &route;
    }
    return nullptr;
}

QString appShellScreen()
{
    return screenUrl("Shell/navigation/AppShell.qml");
}

QString signInLocationFor(const QString& account)
{
    // The account "a+b" becomes "/login?account=a%2Bb". Left as it is, the "+" would come back
    // from RouteLocation::parse as a blank and the wrong name would be typed in.
    if (account.isEmpty())
        return QStringLiteral("/login");
    // Every character that a query could read otherwise ("+", "&", "#") is
    // written as its code.
    return QStringLiteral("/login?account=") + QString::fromLatin1(QUrl::toPercentEncoding(account));
}

} // namespace quorval
