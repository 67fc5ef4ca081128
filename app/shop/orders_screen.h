#pragma once

#include "api/api_provider.h"
#include "core/record_list_model.h"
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
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorval {

class AppLocalizations;

// The orders screen's state: the summary, the three filters with their
// counts, one card per order of the filtered list, the details of an order
// and the cancellation of a pending one. The screen keeps no data of its
// own; it reads the provider and rebuilds when it notifies.
class OrdersScreen : public quorval::ShopPageState {
    Q_OBJECT
    QML_NAMED_ELEMENT(OrdersScreenState)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // "spinner", "error", "list" or "empty".
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString filter READ filter NOTIFY changed)
    Q_PROPERTY(int orderCount READ orderCount NOTIFY changed)
    Q_PROPERTY(int completedCount READ completedCount NOTIFY changed)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY changed)
    Q_PROPERTY(QString totalSpentText READ totalSpentText NOTIFY changed)
    // One row per entry of the filtered list, keyed by the order's id:
    // "valid" (false: drawn as nothing), "order" (the map), "id", "status",
    // "statusLabel", "statusColor" (empty: the theme's on-surface),
    // "styled", "iconCode", "iconRegular", "productName", "timeText",
    // "amountText", "cancelling" (its cancellation is on its way). Only
    // the rows that changed are told to the list, which keeps its place.
    Q_PROPERTY(QAbstractItemModel* orders READ orderModel CONSTANT)

public:
    explicit OrdersScreen(QObject* parent = nullptr);
    OrdersScreen(ShopScreenDependencies dependencies, QObject* parent = nullptr);
    ~OrdersScreen() override;

    bool loading() const;
    QString body() const;
    QString errorText() const;
    QString emptyText();
    QString filter() const;
    int orderCount() const;
    int completedCount() const;
    int pendingCount() const;
    QString totalSpentText() const;
    RecordListModel* orderModel() const { return orders_; }

    // After the first frame: the first refresh.
    Q_INVOKABLE void onInit();
    // The pull-down and the header's refresh; `done` (when callable) runs
    // once the reload ended, which ends the pull-down's strip.
    Q_INVOKABLE void startRefresh(const QJSValue& done = QJSValue());
    // The error state's retry: the load itself, without the sign-in test.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void setFilter(const QString& filter);
    // The rows of the details dialog: "id", "status", "amount", "created"
    // (absent without "created_at"), "product", "productId", "cancellable".
    Q_INVOKABLE QVariantMap details(const QVariantMap& order);
    // The details dialog's cancel action (the dialog has closed).
    Q_INVOKABLE void startCancel(const QVariantMap& order);
    Q_INVOKABLE void dispose();

    QCoro::Task<> refresh();
    QCoro::Task<> confirmCancelOrder(QVariantMap order);

private:
    std::vector<Json> catalogue() const;
    void followOrders();
    // The cards into the model when what they are made of changed: the
    // provider tells of every change at once, and most leave the orders as
    // they were. `force` also renews the relative times, as a reload does.
    void showOrders(bool force = false);

    // The orders whose cancellation is on its way: their cards show it and
    // their details offer no second cancel.
    QSet<QString> cancelling_;
    RecordListModel* orders_ = new RecordListModel(QStringLiteral("id"), this);
    // What the model's rows were made of.
    struct Shown {
        bool hasProvider = false;
        // The provider's list as it was, kept rather than copied.
        std::uint64_t ordersRevision = 0;
        std::shared_ptr<const OrderList> orders;
        QString filter;
        std::vector<Json> products;
        const AppLocalizations* texts = nullptr;
        QSet<QString> cancelling;
        // The minute the cards' ages were made in.
        std::chrono::sys_time<std::chrono::minutes> minute {};
    };
    std::optional<Shown> shown_;
    // The orders the cards show, in their order (in `shown_`'s list), and
    // the catalogue that names them.
    std::vector<const Json*> cardOrders_;
    std::vector<Json> cardProducts_;
    QVariantMap orderCard(const Json& map);

    // The header's figures of one revision of the orders and one
    // catalogue: read at every notification, counted once.
    struct Figures {
        std::uint64_t ordersRevision = 0;
        std::vector<Json> products;
        int completed = 0;
        int pending = 0;
        double spent = 0;
    };
    mutable std::optional<Figures> figures_;
    const Figures& figures(const ApiProvider& provider) const;
};

} // namespace quorval
