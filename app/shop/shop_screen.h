#pragma once

#include "shop/payment_launcher.h"
#include "shop/shop_page_state.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace quorval {

class AppLifecycleWatch;
class AppLocalizations;

// The shop tab's state: what its membership card, plan cards and bonus
// cards show, the reload policy behind its hooks (first frame, returns to
// the foreground and to "/shop", the pull-down), and the purchase entry
// from a plan to the payment sheet. The view lays out what it reads here
// and hands it every tap; after every wait it checks that the tab is still
// there.
class ShopScreen : public quorval::ShopPageState {
    Q_OBJECT
    QML_NAMED_ELEMENT(ShopScreenState)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(bool plansExpanded READ plansExpanded NOTIFY changed)
    Q_PROPERTY(bool bonusesExpanded READ bonusesExpanded NOTIFY changed)
    Q_PROPERTY(bool plansLoading READ plansLoading NOTIFY changed)
    Q_PROPERTY(bool bonusesLoading READ bonusesLoading NOTIFY changed)
    // Why the plans could not be fetched, readable; empty while they load,
    // show or were fetched empty.
    Q_PROPERTY(QString plansError READ plansError NOTIFY changed)
    Q_PROPERTY(bool initialLoadDone READ initialLoadDone NOTIFY changed)
    // {"state": "loading", "empty", "expired", "trial", "active" or "none"
    // (no colour set for it), "title", "subtitle", "expiryText",
    // "timeLeftText", "urgency" ("error", "warning", "accent"), "progress"}.
    Q_PROPERTY(QVariantMap membershipCard READ membershipCard NOTIFY changed)
    // One map per plan card: "id", "plan" (the display plan), "title",
    // "subtitle", "badge", "usdAnchorPrice", "usdPrice", "audOriginalPrice",
    // "audPrice" (absent lines empty), "highlighted".
    Q_PROPERTY(QVariantList plans READ plans NOTIFY changed)
    // One map per bonus card: "name", "bonus" (the map), "title",
    // "duration", "state" ("available", "claimed", "locked"), "share",
    // "claiming" (its claim on its way).
    Q_PROPERTY(QVariantList bonuses READ bonuses NOTIFY changed)

public:
    static inline const QString shopLocation = QStringLiteral("/shop");
    static inline const QString loginLocation = QStringLiteral("/login");
    static inline const QString registerLocation = QStringLiteral("/register");
    static inline const QString registerForPurchaseLocation = QStringLiteral("/register?from=purchase");
    static inline const QString walletLocation = QStringLiteral("/wallet");
    static constexpr std::chrono::milliseconds reloadThrottle {30'000};
    static constexpr std::chrono::milliseconds purchaseThrottle {1'000};
    // A failed plan fetch is tried again while the tab is shown, first after
    // this, then after twice the last wait, up to the longest.
    static constexpr std::chrono::milliseconds plansRetryFirst {5'000};
    static constexpr std::chrono::milliseconds plansRetryLongest {60'000};

    explicit ShopScreen(QObject* parent = nullptr);
    ShopScreen(ShopScreenDependencies dependencies, QObject* parent = nullptr);
    ~ShopScreen() override;

    bool signedIn() const;
    bool plansExpanded() const { return plansExpanded_; }
    bool bonusesExpanded() const { return bonusesExpanded_; }
    bool plansLoading() const;
    bool bonusesLoading() const;
    QString plansError() const;
    bool initialLoadDone() const { return initialLoadDone_; }
    QVariantMap membershipCard();
    QVariantList plans();
    QVariantList bonuses();

    // --- Hooks ---------------------------------------------------------------

    // After the first frame: the first reload, the rules, then the hooks
    // are live.
    Q_INVOKABLE void onFirstFrame();
    // Back to the foreground: the bonuses after a share, else the policy.
    Q_INVOKABLE void onAppResumed();
    // The router's location changed.
    Q_INVOKABLE void onRouteChanged(const QString& location);
    // The pull-down and the header's refresh button; `done` ends the pull.
    Q_INVOKABLE void startPullToRefresh(const QJSValue& done = QJSValue());
    // The tab is gone: nothing after a wait shows, changes or navigates.
    Q_INVOKABLE void dispose();
    // The plans error's retry button.
    Q_INVOKABLE void retryPlans();

    QCoro::Task<> refreshIfNeeded(bool force = false);
    // Runs `loader` when the list is not empty and lacks the 730-day plan.
    static QCoro::Task<bool> loadShopDataIfPlanMissing(std::vector<Json> plans, std::function<QCoro::Task<>()> loader);
    QCoro::Task<> refreshBonusesAfterShare();
    QCoro::Task<> refreshRules();
    // Starts refreshRules while the rules have not come and none is asking.
    void askRulesIfMissing();
    QCoro::Task<> onPullToRefresh();
    // The plans fetched again (with the bonuses the tab lacks). A retry of
    // the tab's own, unlike a press, keeps the error on show while it asks
    // and changes nothing drawn unless the answer does.
    enum class PlansReload { pressed, quiet };
    QCoro::Task<> reloadPlans(PlansReload how = PlansReload::pressed);

    // --- Taps ------------------------------------------------------------------

    Q_INVOKABLE void togglePlans();
    Q_INVOKABLE void toggleBonuses();
    // A plan card or its button, by the plan's id.
    Q_INVOKABLE void onPlanTap(const QString& planId);
    Q_INVOKABLE void onBonusTap(const QString& name);
    Q_INVOKABLE void onSignedOutBonusTap(const QString& name);
    Q_INVOKABLE void onUpgradeTap();
    Q_INVOKABLE void onRenewTap();
    Q_INVOKABLE void signIn();
    // The share-bonus dialog's title and duration of a bonus map.
    Q_INVOKABLE QString bonusTitleOf(const QVariantMap& bonus);
    Q_INVOKABLE QString bonusDurationOf(const QVariantMap& bonus);

    QCoro::Task<> onRenewPressed();
    QCoro::Task<> claimBonusAction(QString name);

    // --- Purchase entry --------------------------------------------------------

    // The display plan of a plan card's entry.
    static Json toDisplayPlan(const Json& entry);
    // The plan sheet for a plan; a confirmed quantity goes on to the
    // purchase.
    QCoro::Task<> openPlanSheet(Json plan);
    QCoro::Task<bool> onPlanConfirmed(Json plan, int quantity);
    QCoro::Task<bool> purchaseMembership(Json plan, int quantity);
    QCoro::Task<bool> completePurchase(Json order);
    // The payment route: the sheet for the order at unit price × quantity.
    QCoro::Task<std::optional<PaymentResult>> openPayment(Json order, double unitPrice, double availableBalance);
    QCoro::Task<std::optional<PaymentResult>> openPaymentScreen(
        double availableBalance, Json order, int quantity, double amount);
    QCoro::Task<bool> showGuestPurchaseDialog();
    void afterPurchaseRefresh();

    // The identity the reload policy follows: id, else uuid, else e-mail,
    // else "authenticated".
    static QString currentIdentity(const ApiProvider& api);

    const std::optional<std::chrono::milliseconds>& lastReloadAt() const { return lastReloadAt_; }
    const std::optional<QString>& lastIdentity() const { return lastIdentity_; }

Q_SIGNALS:
    // The view opens the share bonus's details dialog for the bonus map.
    void shareBonusDialogRequested(const QVariantMap& bonus);

private:
    ShopScreen(std::optional<ShopScreenDependencies> dependencies, QObject* parent);
    std::optional<Json> dearestPlan() const;
    // After a load: a failed plan fetch waits for its next try, a good one
    // ends the waiting.
    void settlePlansRetry();

    QMetaObject::Connection routeChanges_;
    std::unique_ptr<AppLifecycleWatch> lifecycle_;
    bool initialLoadDone_ = false;
    bool rulesAsked_ = false;
    int reloadsRunning_ = 0;
    bool plansExpanded_ = true;
    bool bonusesExpanded_ = false;
    std::optional<std::chrono::milliseconds> lastReloadAt_;
    std::optional<QString> lastIdentity_;
    std::optional<QString> lastLocation_;
    // The bonuses whose claim is on its way: their cards are busy and take
    // no second tap.
    QSet<QString> claiming_;
    std::unique_ptr<ClockTimer> plansRetry_;
    // A reload of the plans on its way, and whether it shows its progress.
    bool plansReloading_ = false;
    bool plansReloadShown_ = false;
    std::chrono::milliseconds plansRetryDelay_ = plansRetryFirst;
};

} // namespace quorval
