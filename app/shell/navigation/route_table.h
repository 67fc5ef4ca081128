#pragma once

#include "route_location.h"

#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace quorval {

// How a route's page enters and leaves.
enum class PageKind {
    fade, // opacity follows the route's animation, linear
    slide, // from one page width to the right, ease-in-out
    tab, // shown at once inside the shell
};

QString pageKindName(PageKind kind);
// Forward and reverse alike.
int pageTransitionMs(PageKind kind);

// One entry of the route table: which screen a path shows and how.
struct RouteDefinition {
    QString path;
    QString name;
    PageKind kind = PageKind::fade;
    // The screen's view, as a URL of the app's QML module; empty for a
    // redirect.
    QString screen;
    // A tab of the app shell rather than a page of its own.
    bool inShell = false;
    // Where the route sends every location instead of showing a page.
    std::optional<QString> redirect;
    // The screen's initial properties taken from the location.
    QVariantMap (*arguments)(const RouteLocation&) = nullptr;

    QVariantMap argumentsFor(const RouteLocation& location) const;
};

// The top-level routes in declaration order, then the shell's tabs.
const std::vector<RouteDefinition>& routeTable();
// The route of a path, or null when none matches.
const RouteDefinition* findRoute(const QString& path);

// The sign-in page with the account's name typed in ("/login" for none).
QString signInLocationFor(const QString& account);

// The view that frames the tab routes.
QString appShellScreen();

} // namespace quorval
