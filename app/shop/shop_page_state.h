#pragma once

#include "api/records/request_result.h"
#include "shop/shop_dependencies.h"
#include "ui/pages/page_lifecycle.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace quorval {

class AppLocalizations;

// What the shop tab's and the orders screen's states share: the app's
// dependencies (or those a test put in), the view and its message set, and
// the page's life cycle: the provider they follow (each of its changes
// rebuilds them while they are shown) and whether they are still shown.
class ShopPageState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    // The view's message set, so that a change of language re-reads the
    // texts.
    Q_PROPERTY(QObject* messages READ messages WRITE setMessages NOTIFY changed)
    Q_PROPERTY(bool hasProvider READ hasProvider NOTIFY changed)

public:
    ~ShopPageState() override;

    // What states made from QML take; tests put theirs in.
    static void setDefaultDependencies(std::optional<ShopScreenDependencies> dependencies);

    QQuickItem* view() const { return view_; }
    void setView(QQuickItem* view);
    QObject* messages() const { return messages_; }
    void setMessages(QObject* messages);
    ApiProvider* api() const;
    bool hasProvider() const { return api() != nullptr; }
    bool isMounted() const { return page_.mounted(); }
    // Counts while the page is shown and this state alive: the check an
    // answer needs after its wait.
    AnswerRound::Ticket shownTicket() const { return page_.ticket(); }

Q_SIGNALS:
    void viewChanged();
    void changed();
    // The platform's tap feedback; a desktop has nothing to shake.
    void feedbackRequested();

protected:
    // Takes the installed defaults when `dependencies` is none.
    ShopPageState(std::optional<ShopScreenDependencies> dependencies, QObject* parent);

    AppLocalizations& texts();
    void show(ShopMessageKind kind, const QString& text);
    // Tells the view to read again, while it is shown.
    void rebuild();
    // Follows the provider the dependencies find now.
    void followProvider();
    // A provider operation harmful to repeat, waited for until its own
    // answer: past the limit the page (while shown) says the outcome is not
    // known yet; ended() once the session that asked ended.
    QCoro::Task<RequestResult<bool>> untilAnswered(std::function<QCoro::Task<bool>(ApiProvider&)> operation);
    // The view is gone: nothing after a wait shows, changes or navigates.
    // False when that had already happened.
    bool unmount();

    ShopScreenDependencies deps_;

private:
    ShopTexts texts_;
    QPointer<QQuickItem> view_;
    QPointer<QObject> messages_;
    PageLifecycle page_;
};

} // namespace quorval
