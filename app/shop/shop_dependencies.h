#pragma once

#include "api/api_provider.h"
#include "core/clock.h"
#include "shop/payment_launcher.h"
#include "ui/messenger/vmx_messenger_type.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace quorval {

class AppLocalizations;

// How the shop's screens reach the app's router from below the shell: the
// shell installs its "go", "push" and "push for a result" at start, and
// tells of every change of location. Until then nothing navigates.
struct ShopNavigation {
    std::function<void(const QString&)> go;
    std::function<void(const QString&)> push;
    // Completes with the value the page was popped with.
    std::function<QFuture<QVariant>(const QString&)> pushForResult;

    static void install(ShopNavigation navigation);
    static const ShopNavigation& installed();
};

// The router's location as the shell reports it, for the shop's return
// to "/shop" from elsewhere.
class ShopRoute : public QObject {
    Q_OBJECT

public:
    static ShopRoute& instance();
    const QString& location() const { return location_; }
    void setLocation(const QString& location);

Q_SIGNALS:
    void locationChanged(const QString& location);

private:
    QString location_;
};

// The snack bars the shop's screens show.
using ShopMessageKind = VmxMessengerType;

// What the shop and orders screens take from the app; tests replace any of
// them, the rest are the app's own.
struct ShopScreenDependencies {
    // The monotonic clock of the reload throttle.
    std::shared_ptr<Clock> clock;
    std::function<ApiProvider*()> findApi;
    // (view or null, kind, text).
    std::function<void(QQuickItem*, ShopMessageKind, const QString&)> showMessage;
    ShopNavigation navigation;
    std::shared_ptr<PaymentLauncher> payments;
    // The plan sheet for a plan: the quantity it was confirmed with, or none
    // when the user closed it.
    std::function<QCoro::Task<std::optional<int>>(QPointer<QQuickItem>, QVariantMap)> openPlanSheet;
    // The guest's question before paying: true to create an account.
    std::function<QCoro::Task<bool>(QPointer<QQuickItem>)> askGuestPurchase;

    ShopScreenDependencies resolved() const;
};

// The message set of the view's localisation scope; English for a view
// outside one (a state made without a view, as in tests).
class ShopTexts {
public:
    AppLocalizations& of(const QQuickItem* view);

private:
    std::unique_ptr<AppLocalizations> english_;
};

} // namespace quorval
