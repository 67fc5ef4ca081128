/*
 * Keeps the stack of open pages and tells the view of each change through signals that carry page
 * descriptions. A location goes through resolve, which applies the guard and follows redirects;
 * then go resets the stack to one page, while pushForResult adds a page on top. A pushed page
 * holds a promise for its result, which finish completes when the page leaves by pop, go, reset or
 * the router's destruction. Signals are sent after the stack has changed, so a listener sees the
 * new state.
 */
#include "router.h"

#include "shell/providers.h"
#include "shell/shell_logging.h"

#include <QJSEngine>
#include <QPromise>
#include <QQmlEngine>

namespace quorval {

namespace {

// Redirects that lead to further redirects end here rather than loop.
constexpr int kRedirectLimit = 5;

// location() returns a reference, so the root needs an object that outlives the call.
const RouteLocation& rootLocation()
{
    static const RouteLocation location = RouteLocation::parse(QStringLiteral("/"));
    return location;
}

SignInState lookUpSignIn()
{
    return signInStateOf(Providers::instance().api());
}

} // namespace

Router::Router(QObject* parent)
    : QObject(parent)
    , signInLookup_(lookUpSignIn)
{
}

// Pages still open complete with an empty value, so nobody keeps waiting on their futures.
Router::~Router()
{
    for (RouterPage& page : pages_)
        finish(page, QVariant());
}

Router& Router::instance()
{
    static Router* router = new Router(nullptr);
    return *router;
}

Router* Router::create(QQmlEngine*, QJSEngine*)
{
    Router* router = &instance();
    // Without this the QML engine would own the singleton it receives and could delete it while
    // C++ code still uses it.
    QJSEngine::setObjectOwnership(router, QJSEngine::CppOwnership);
    return router;
}

void Router::resetForTesting()
{
    for (RouterPage& page : pages_)
        finish(page, QVariant());
    pages_.clear();
    signInLookup_ = lookUpSignIn;
    initialLocation_ = QStringLiteral("/");
    Q_EMIT locationChanged();
}

void Router::setSignInLookup(SignInLookup lookup)
{
    // An empty lookup restores the default, because resolve calls the lookup without testing it.
    signInLookup_ = lookup ? std::move(lookup) : SignInLookup(lookUpSignIn);
}

const RouteLocation& Router::location() const
{
    return pages_.empty() ? rootLocation() : pages_.back().location;
}

void Router::start(const QString& location)
{
    // Only an empty stack can be started; a second call leaves the open pages alone.
    if (!pages_.empty())
        return;
    go(location.isEmpty() ? initialLocation_ : location);
}

std::optional<Router::Target> Router::resolve(const QString& text)
{
    Target target {RouteLocation::parse(text), nullptr};
    // Each target is judged by the guard again after a redirect. "/about" passes at step 0 and
    // becomes "/dashboard", which is returned at step 1. Five redirects are followed; a sixth
    // gives up.
    for (int step = 0;; ++step) {
        const GuardDecision decision = routeGuard(target.location, signInLookup_());
        if (!decision.allowed) {
            qCInfo(lcRouter).noquote() << "[Router] Blocked" << target.location.toString();
            Q_EMIT navigationBlocked(target.location.toString());
            if (decision.thenGo) {
                // After the blocked navigation has been dropped, never
                // inside it.
                const QString next = *decision.thenGo;
                QMetaObject::invokeMethod(
                    this, [this, next] { go(next); }, Qt::QueuedConnection);
            }
            return std::nullopt;
        }
        target.route = findRoute(target.location.path());
        if (!target.route) {
            // No not-found page: the current page stays.
            qCWarning(lcRouter).noquote() << "[Router] No route for" << target.location.toString();
            return std::nullopt;
        }
        if (!target.route->redirect)
            return target;
        if (step == kRedirectLimit) {
            qCWarning(lcRouter).noquote() << "[Router] Too many redirects at" << target.location.toString();
            return std::nullopt;
        }
        target.location = RouteLocation::parse(*target.route->redirect);
    }
}

QString Router::goKey(const RouteDefinition& route)
{
    // All tabs share one key, so moving from "/dashboard" to "/shop" updates the shell page in
    // place instead of replacing it.
    return route.inShell ? QStringLiteral("shell") : route.path;
}

RouterPage Router::makePage(const Target& target, QString key)
{
    RouterPage page;
    // The counter is not set back by resetForTesting, so an id is not reused after a reset.
    page.id = nextId_++;
    page.location = target.location;
    page.route = target.route;
    page.key = std::move(key);
    return page;
}

void Router::finish(RouterPage& page, const QVariant& result)
{
    // Pages opened by go have no promise. Clearing it below makes a second call harmless, as a
    // promise may deliver only one result here.
    if (!page.result)
        return;
    page.result->addResult(result);
    page.result->finish();
    page.result.reset();
}

void Router::go(const QString& text)
{
    const std::optional<Target> target = resolve(text);
    if (!target)
        return;
    const QString key = goKey(*target->route);

    // Example: with the shell at "/dashboard" and one page pushed above, going to "/shop" pops
    // that page and then updates the shell. Going to "/login" has another key and replaces the
    // whole stack.
    if (!pages_.empty() && pages_.front().key == key) {
        // The page at the bottom stays; whatever lies above it goes.
        const int above = static_cast<int>(pages_.size()) - 1;
        if (above > 0) {
            // Read before the erase, while the page that is leaving is still on top.
            const QString topKind = pageKindName(pages_.back().kind());
            for (auto it = pages_.begin() + 1; it != pages_.end(); ++it)
                finish(*it, QVariant());
            pages_.erase(pages_.begin() + 1, pages_.end());
            Q_EMIT pagesPopped(above, describe(pages_.front()), topKind);
        }
        RouterPage& bottom = pages_.front();
        // Going to the place already shown sends no pageUpdated, though locationChanged still
        // follows.
        if (!(bottom.location == target->location) || bottom.route != target->route) {
            bottom.location = target->location;
            bottom.route = target->route;
            Q_EMIT pageUpdated(describe(bottom));
        }
    } else {
        for (RouterPage& page : pages_)
            finish(page, QVariant());
        pages_.clear();
        pages_.push_back(makePage(*target, key));
        Q_EMIT pagesReplaced(describe(pages_.back()));
    }
    Q_EMIT locationChanged();
}

QFuture<QVariant> Router::pushForResult(const QString& text)
{
    auto promise = std::make_shared<QPromise<QVariant>>();
    promise->start();
    // The future is taken before the promise moves into the page.
    QFuture<QVariant> future = promise->future();

    const std::optional<Target> target = resolve(text);
    // A blocked or unknown target still yields a finished future with an empty value, so the
    // caller is not left waiting.
    if (!target) {
        promise->addResult(QVariant());
        promise->finish();
        return future;
    }
    RouterPage page = makePage(*target, QString());
    // The id makes the key unique, "push#12" for page 12, so the same path can be open several
    // times. It equals no route's key, so go does not reuse a pushed page.
    page.key = QStringLiteral("push#") + QString::number(page.id);
    page.result = std::move(promise);
    pages_.push_back(std::move(page));
    Q_EMIT pagePushed(describe(pages_.back()));
    Q_EMIT locationChanged();
    return future;
}

void Router::push(const QString& location)
{
    pushForResult(location);
}

void Router::pushForResult(const QString& location, const QJSValue& onResult)
{
    QFuture<QVariant> future = pushForResult(location);
    // The page has been pushed by now; only the delivery of the result is left out.
    if (!onResult.isCallable())
        return;
    auto deliver = [this, onResult](const QVariant& value) {
        QJSValue callback = onResult;
        // Without an engine the callback is still called, with undefined.
        QJSEngine* engine = qjsEngine(this);
        callback.call({engine ? engine->toScriptValue(value) : QJSValue()});
    };
    // Holds for a refused push, for instance: the callback then runs before this method returns.
    if (future.isFinished()) {
        deliver(future.result());
        return;
    }
    // Passing the router as context runs the callback in its thread and drops it if the router is
    // destroyed first.
    future.then(this, [deliver](const QVariant& value) { deliver(value); });
}

bool Router::pop(const QVariant& result)
{
    if (!canPop()) {
        qCInfo(lcRouter) << "[Router] Nothing to pop";
        return false;
    }
    const QString kind = pageKindName(pages_.back().kind());
    // Moved out so that the promise survives pop_back. The page below is then described as the new
    // top, so canPop must leave at least one page.
    RouterPage top = std::move(pages_.back());
    pages_.pop_back();
    Q_EMIT pagesPopped(1, describe(pages_.back()), kind);
    Q_EMIT locationChanged();
    // The caller hears of the result once the stack is settled.
    finish(top, result);
    return true;
}

// Gives the view plain values instead of the page itself. Without a route only the general entries
// are filled in.
QVariantMap Router::describe(const RouterPage& page)
{
    QVariantMap map;
    map.insert(QStringLiteral("id"), page.id);
    map.insert(QStringLiteral("key"), page.key);
    map.insert(QStringLiteral("kind"), pageKindName(page.kind()));
    map.insert(QStringLiteral("duration"), pageTransitionMs(page.kind()));
    map.insert(QStringLiteral("location"), page.location.toString());
    map.insert(QStringLiteral("path"), page.location.path());
    map.insert(QStringLiteral("shell"), page.isShell());
    if (!page.route)
        return map;
    const QVariantMap arguments = page.route->argumentsFor(page.location);
    if (page.isShell()) {
        // For a tab the screen to load is the shell's frame; the tab's own screen and arguments
        // travel in the frame's properties. Another page loads its screen directly.
        map.insert(QStringLiteral("screen"), appShellScreen());
        map.insert(QStringLiteral("tabScreen"), page.route->screen);
        map.insert(QStringLiteral("tabProperties"), arguments);
        map.insert(QStringLiteral("properties"),
            QVariantMap {{QStringLiteral("location"), page.location.toString()},
                {QStringLiteral("tabScreen"), page.route->screen}, {QStringLiteral("tabProperties"), arguments}});
    } else {
        map.insert(QStringLiteral("screen"), page.route->screen);
        map.insert(QStringLiteral("properties"), arguments);
    }
    return map;
}

QVariantList Router::describePages() const
{
    // Listed from the bottom of the stack to the top.
    QVariantList list;
    for (const RouterPage& page : pages_)
        list.push_back(describe(page));
    return list;
}

} // namespace quorval
