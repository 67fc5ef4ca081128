/*
 * Gives each session dialog one outcome, whichever way it ends. showSessionDialog opens a route,
 * ties the dialog's lifetime to it and awaits the route's result. Each button claims the shared
 * chosen_ flag, closes the route and then runs its action; a route that closes with the flag
 * unclaimed counts as a dismissal.
 */
#include "ui/messenger/session_expired_dialog.h"

#include "ui/messenger/modal_route.h"
#include "ui/messenger/vmx_messenger.h"

#include <QQuickItem>

namespace quorval {

SessionExpiredDialog::SessionExpiredDialog(bool showSecondary, Actions actions, QObject* parent)
    : QObject(parent)
    , showSecondary_(showSecondary)
    , actions_(std::move(actions))
{
}

void SessionExpiredDialog::attach(ModalRoute* route)
{
    route_ = route;
    if (!route)
        return;
    connect(route, &ModalRoute::closed, this, [this] {
        if (choose() && actions_.onDismiss)
            actions_.onDismiss();
    });
}

bool SessionExpiredDialog::choose()
{
    if (chosen_)
        return false;
    chosen_ = true;
    return true;
}

void SessionExpiredDialog::signIn()
{
    // The claim must come before close(): closed is emitted inside that call, and the handler from
    // attach() would otherwise run onDismiss as well as onSignIn.
    if (!choose())
        return;
    if (route_)
        route_->close(true);
    if (actions_.onSignIn)
        actions_.onSignIn();
}

void SessionExpiredDialog::secondary()
{
    if (!showSecondary_ || !choose())
        return;
    if (route_)
        route_->close(false);
    if (actions_.onSecondary)
        actions_.onSecondary();
}

void SessionExpiredDialog::skip()
{
    if (!choose())
        return;
    if (route_)
        route_->close(false);
    if (actions_.onDismiss)
        actions_.onDismiss();
}

QCoro::Task<bool> showSessionDialog(QQuickItem* context, bool hasSavedConfig, std::function<void()> onSignOut,
    std::function<void()> onSignIn, std::function<void()> onDismiss)
{
    MessengerHost* host = VmxMessenger::hostFor(context);
    // onDismiss is copied, not moved, because the branch without a route still calls it.
    auto* dialog = new SessionExpiredDialog(
        hasSavedConfig, {std::move(onSignIn), hasSavedConfig ? std::move(onSignOut) : nullptr, onDismiss});
    QPointer<ModalRoute> route = host
        ? host->openRoute(host->sessionDialogComponent(), {{QStringLiteral("dialog"), QVariant::fromValue(dialog)}})
        : nullptr;
    if (!route) {
        delete dialog;
        if (onDismiss)
            onDismiss();
        co_return false;
    }
    // From here the route owns the dialog. Its destructor emits closed before children are
    // deleted, so onDismiss still runs when the window goes away.
    dialog->setParent(route);
    dialog->attach(route);
    auto closing = routeResult(route);
    const QVariant result = co_await std::move(closing);
    co_return result.isValid() && result.toBool();
}

} // namespace quorval
