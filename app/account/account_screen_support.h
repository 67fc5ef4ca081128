#pragma once

#include "account/account_navigation.h"
#include "api/api_provider.h"
#include "core/clock.h"
#include "core/settings_provider.h"
#include "l10n/app_localizations.h"

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>

#include <functional>
#include <memory>

namespace quorval {

// The snack bars the account screens show.
enum class AccountMessageKind { success, error, info, warning };

// What the sign-in and registration screens take from the app: the clock
// they wait by, the provider lookup, the snack bars and the router. Tests
// replace any of them; the rest are the app's own.
struct AccountScreenDependencies {
    std::shared_ptr<Clock> clock;
    std::function<ApiProvider*()> findApi;
    // (view or null, kind, text).
    std::function<void(QQuickItem*, AccountMessageKind, const QString&)> showMessage;
    // Null parts fall back to the navigation the shell installed.
    AccountNavigation navigation;
    // The profile and account pages' further needs.
    std::function<SettingsProvider*()> findSettings;
    // Puts a text on the clipboard.
    std::function<void(const QString&)> copyText;
    // Hands a web address to the browser (openExternalUrl).
    std::function<QCoro::Task<bool>(QUrl)> openUrl;
    // The product's web address (the build setting).
    std::function<QString()> websiteAddress;
    // An info snack bar with its duration and an optional button: (view,
    // text, duration, button label, button action).
    std::function<void(QQuickItem*, const QString&, std::chrono::milliseconds, const QString&, std::function<void()>)>
        showInfoWithAction;

    // The gaps filled with the app's own.
    AccountScreenDependencies resolved() const;
};

// The message set of the view's localisation scope; English for a view
// outside one (a state made without a view, as in tests).
class ScreenTexts {
public:
    AppLocalizations& of(const QQuickItem* view);

private:
    std::unique_ptr<AppLocalizations> english_;
};

} // namespace quorval
