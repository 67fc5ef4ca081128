#pragma once

#include "route_guard.h"
#include "route_location.h"
#include "route_table.h"

#include <QFuture>
#include <QJSValue>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <vector>

class QJSEngine;
class QQmlEngine;

template <typename T> class QPromise;

namespace quorval {

// One page of the root navigator. Consecutive tab locations share one
// shell page, whose location is the current tab's.
struct RouterPage {
    int id = 0;
    RouteLocation location;
    const RouteDefinition* route = nullptr;
    // Pages that "go" made are matched by this key, so a "go" to the page
    // at the bottom keeps it; pushed pages have keys of their own.
    QString key;
    std::shared_ptr<QPromise<QVariant>> result;

    bool isShell() const { return route && route->inShell; }
    PageKind kind() const { return route ? route->kind : PageKind::fade; }
};

// The app's router: locations by text, the route table, the sign-in
// guard, and the stack of root pages that the QML navigator mirrors.
// "go" replaces the current location, "push" puts a page above it and
// "pop" returns from it with a result.
class Router : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString location READ locationText NOTIFY locationChanged)
    Q_PROPERTY(QString path READ path NOTIFY locationChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY locationChanged)
    Q_PROPERTY(bool started READ started NOTIFY locationChanged)

public:
    using SignInLookup = std::function<SignInState()>;

    // No default constructor: QML would make its own instance instead of
    // asking create() for the app's one.
    explicit Router(QObject* parent);
    ~Router() override;

    // The app's one router, `appRouter`.
    static Router& instance();
    static Router* create(QQmlEngine*, QJSEngine*);
    // Back to no pages and the default lookup, for tests.
    void resetForTesting();

    // Where the guard learns whether the user is signed in; by default the
    // root view's ApiProvider.
    void setSignInLookup(SignInLookup lookup);

    // The first location; "/" unless told otherwise.
    void setInitialLocation(const QString& location) { initialLocation_ = location; }
    const QString& initialLocation() const { return initialLocation_; }
    // Enters the given location, else the initial one; later calls do
    // nothing.
    Q_INVOKABLE void start(const QString& location = QString());
    bool started() const { return !pages_.empty(); }

    Q_INVOKABLE void go(const QString& location);
    Q_INVOKABLE void push(const QString& location);
    // Completes with the value the page is popped with; null when it was
    // never shown or went away otherwise.
    QFuture<QVariant> pushForResult(const QString& location);
    // The same for QML: `onResult` is called with the value.
    Q_INVOKABLE void pushForResult(const QString& location, const QJSValue& onResult);
    // False when there is nothing to go back to.
    Q_INVOKABLE bool pop(const QVariant& result = QVariant());
    bool canPop() const { return pages_.size() > 1; }
    // The path of the page a pop would reveal; empty when there is none.
    QString pathBelow() const { return canPop() ? pages_[pages_.size() - 2].location.path() : QString(); }

    const RouteLocation& location() const;
    QString locationText() const { return location().toString(); }
    QString path() const { return location().path(); }
    const std::vector<RouterPage>& pages() const { return pages_; }

    // A page as the navigator reads it: "id", "key", "kind" ("fade",
    // "slide", "tab"), "duration" (ms), "location", "path", "shell",
    // "screen" (the view's URL) and "properties"; shell pages also carry
    // "tabScreen" and "tabProperties".
    static QVariantMap describe(const RouterPage& page);
    Q_INVOKABLE QVariantList describePages() const;

Q_SIGNALS:
    void locationChanged();
    // How the root pages changed, for the navigator to mirror.
    void pagePushed(const QVariantMap& page);
    // The top `count` pages went; `revealed` is the page now on top, and
    // `kind` the kind of the page that was on top.
    void pagesPopped(int count, const QVariantMap& revealed, const QString& kind);
    // Every page was replaced by this one.
    void pagesReplaced(const QVariantMap& page);
    // The same page shows a new location (another tab, another query).
    void pageUpdated(const QVariantMap& page);
    // A navigation the guard dropped.
    void navigationBlocked(const QString& location);

private:
    struct Target {
        RouteLocation location;
        const RouteDefinition* route = nullptr;
    };
    // Guard, redirects and matching; none when the navigation is dropped.
    std::optional<Target> resolve(const QString& text);
    RouterPage makePage(const Target& target, QString key);
    static QString goKey(const RouteDefinition& route);
    void finish(RouterPage& page, const QVariant& result);

    SignInLookup signInLookup_;
    QString initialLocation_ = QStringLiteral("/");
    std::vector<RouterPage> pages_;
    int nextId_ = 1;
};

} // namespace quorval
