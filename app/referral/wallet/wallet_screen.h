#pragma once

#include "core/answer_round.h"
#include "ui/pages/page_lifecycle.h"
#include "withdrawal_dialog.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quorval {

class ApiProvider;
class AppLocalizations;
class ModalRoute;
class RecordListModel;

// A withdrawal sent and not yet answered; its answer may outlive the
// guard's time limit, the form and the page.
class WithdrawalRequest : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    // The session it was sent for: a refusal speaks of that one only.
    AnswerRound::Ticket session;
    bool answered = false;
    // {"code", "message"} of the answer.
    Json answer;
    std::exception_ptr failure;
    // The guard's limit ran out and the outcome was told not known yet; the
    // answer is still told when it comes.
    bool late = false;
    QPointer<ModalRoute> route;
    QPointer<WithdrawalDialog> form;

    // The one withdrawal of the process not yet answered, or null: a page
    // opened again still sees it.
    static std::shared_ptr<WithdrawalRequest>& inFlight();
    // Tells every page when the one in flight changes.
    static QObject& tracker();

Q_SIGNALS:
    void done();
};

class WithdrawalTracker : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void changed();
    // A withdrawal was accepted: every shown wallet page reloads.
    void accepted();
};

// The wallet page's state: the provider's balances and transactions as the
// page shows them, the reloads, the withdrawal gate and the withdrawal
// itself. Every message and navigation after a wait checks that the view
// it belongs to is still shown.
class WalletScreen : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(WalletScreenState)
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(QString walletId READ walletId NOTIFY changed)
    // The balance is shown once this session's wallet answer gave it: until
    // then the card shows its loading, or a dash when no answer came.
    Q_PROPERTY(bool balanceKnown READ balanceKnown NOTIFY changed)
    Q_PROPERTY(bool balanceLoading READ balanceLoading NOTIFY changed)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)
    Q_PROPERTY(QString totalText READ balanceText NOTIFY changed)
    Q_PROPERTY(QString clearingText READ clearingText NOTIFY changed)
    Q_PROPERTY(QString availableText READ availableText NOTIFY changed)
    Q_PROPERTY(bool showBreakdown READ showBreakdown NOTIFY changed)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY changed)
    Q_PROPERTY(bool showSpinner READ showSpinner NOTIFY changed)
    // The shown transactions, one row each; a change tells only the rows it
    // touches, so the list keeps its place.
    Q_PROPERTY(QAbstractItemModel* transactions READ transactions CONSTANT)
    // A withdrawal has been sent and not answered: no second one.
    Q_PROPERTY(bool withdrawalPending READ withdrawalPending NOTIFY changed)

public:
    using Json = nlohmann::ordered_json;

    struct Dependencies {
        std::function<ApiProvider*()> api;
        // Opens the withdrawal form over `view`; null when it cannot be shown.
        std::function<ModalRoute*(QQuickItem* view, WithdrawalDialog* form)> openForm;
        // The shown plan name of a product's name.
        std::function<QString(const QString&)> productName;
        // Sends the withdrawal with the token; answers {"code", "message"}.
        std::function<QCoro::Task<Json>(QString token, WithdrawalTexts texts)> send;
        // A snack bar on `context` (the root's when null): error or success.
        std::function<void(QQuickItem* context, bool error, const QString& text)> show;
    };

    explicit WalletScreen(QObject* parent = nullptr);
    WalletScreen(Dependencies dependencies, QObject* parent = nullptr);
    ~WalletScreen() override;

    static void setDefaultDependencies(std::optional<Dependencies> dependencies);
    // The app's own sending: the shared ApiClient, PUT /wallet.
    static QCoro::Task<Json> sendThroughClient(QString token, WithdrawalTexts texts);

    // Reloads once after the view's first frame.
    Q_INVOKABLE void attach(QQuickItem* view);
    Q_INVOKABLE void dispose();
    bool isMounted() const { return page_.mounted(); }

    QCoro::Task<> reload();
    QCoro::Task<> openWithdrawal(std::int64_t availableCents);
    QCoro::Task<> submitWithdrawal(QPointer<ModalRoute> route, WithdrawalTexts texts);
    // The form open now, if any.
    WithdrawalDialog* openForm() const { return form_; }

    // For the view: the pull's reload calls `done` when it ends.
    Q_INVOKABLE void pullRefresh(const QJSValue& done);
    Q_INVOKABLE void tapRefresh();
    Q_INVOKABLE void tapWithdraw();
    // The rows of the details dialog of the transaction at `index` of the
    // shown list.
    Q_INVOKABLE QVariantMap details(int index) const;
    Q_INVOKABLE void retranslate();

    bool available() const;
    QString walletId() const;
    bool balanceKnown() const;
    bool balanceLoading() const;
    QString balanceText() const;
    QString clearingText() const;
    QString availableText() const;
    bool showBreakdown() const;
    QString filter() const { return filter_; }
    void setFilter(const QString& filter);
    bool showSpinner() const;
    QAbstractItemModel* transactions() const;
    bool withdrawalPending() const { return WithdrawalRequest::inFlight() != nullptr; }
    // The one on its way ran past the guard's limit: its outcome is not known.
    bool withdrawalUnknown() const { return withdrawalPending() && WithdrawalRequest::inFlight()->late; }

    // The minimum from the payout rules, in cents.
    static std::int64_t minimumWithdrawal(const Json& payoutRules);

Q_SIGNALS:
    void changed();
    // The view gives the platform's tap feedback.
    void feedbackRequested();

private:
    const AppLocalizations& texts() const;
    std::vector<const Json*> shownTransactions() const;
    // Gives the list the rows of the provider's transactions; unless
    // `always`, only when those (or the products naming them) changed.
    void feedTransactions(bool always);
    QVariantMap transactionRow(const Json& transaction) const;
    // The plan names of purchase titles.
    std::function<QString(const QString&)> productNames(const AppLocalizations& messages) const;
    void showOn(QQuickItem* context, bool error, const QString& text);
    static void finishWithdrawal(std::shared_ptr<WithdrawalRequest> request, QPointer<WalletScreen> self);
    // The answer's messages: the success without a view, a refusal on its
    // form while that is open.
    static void settleAnswer(WithdrawalRequest& request, const QPointer<WalletScreen>& self);

    Dependencies deps_;
    QPointer<ApiProvider> api_;
    QPointer<WithdrawalDialog> form_;
    PageLifecycle page_;
    QString filter_ = QStringLiteral("all");
    RecordListModel* transactions_;
    // What the list was last fed from.
    std::vector<Json> fedTransactions_;
    std::vector<Json> fedProducts_;
    const AppLocalizations* fedTexts_ = nullptr;
    std::optional<std::chrono::sys_time<std::chrono::minutes>> fedMinute_;
    // The fed transactions the list shows, in its order.
    std::vector<const Json*> fedShown_;
    QMetaObject::Connection trackerConnection_;
    QMetaObject::Connection acceptedConnection_;
};

} // namespace quorval
