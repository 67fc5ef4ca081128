/*
 * Maps a location to a tab index and a tab press back to a path. The index is worked out on each
 * read, so selectTab moves no highlight itself; setLocation does.
 */
#include "app_shell_state.h"

#include "route_location.h"
#include "router.h"

namespace quorval {

namespace {

const QStringList& paths()
{
    static const QStringList list {QStringLiteral("/dashboard"), QStringLiteral("/shop"), QStringLiteral("/profile")};
    return list;
}

} // namespace

AppShellState::AppShellState(QObject* parent)
    : QObject(parent)
{
}

int AppShellState::selectedIndexFor(const QString& location)
{
    const QString path = RouteLocation::parse(location).path();
    // A prefix test on the parsed path: "/shop/?x=1" parses to "/shop" and gives 1.
    if (path.startsWith(QLatin1String("/shop")))
        return 1;
    if (path.startsWith(QLatin1String("/profile")))
        return 2;
    return 0;
}

void AppShellState::setLocation(const QString& location)
{
    if (location == location_)
        return;
    location_ = location;
    Q_EMIT locationChanged();
}

QStringList AppShellState::tabPaths() const
{
    return paths();
}

void AppShellState::setRouter(Router* router)
{
    if (router == router_)
        return;
    router_ = router;
    Q_EMIT routerChanged();
}

Router& AppShellState::router() const
{
    // router_ is a QPointer, so a router destroyed elsewhere reads as null and the app's own takes
    // over.
    return router_ ? *router_ : Router::instance();
}

void AppShellState::selectTab(int index)
{
    // The range test has to come before at(), which needs a valid index.
    if (index < 0 || index >= paths().size() || index == selectedIndex())
        return;
    Q_EMIT feedbackRequested();
    router().go(paths().at(index));
}

} // namespace quorval
