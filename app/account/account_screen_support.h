#pragma once

#include "account/account_navigation.h"
#include "api/api_provider.h"
#include "core/clock.h"
#include "core/settings_provider.h"
#include "l10n/app_localizations.h"
#include "ui/messenger/vmx_messenger_type.h"
#include "ui/pages/page_lifecycle.h"

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>

#include <functional>
#include <memory>
#include <optional>

namespace quorval {

// The snack bars the account screens show.
using AccountMessageKind = VmxMessengerType;

// What the account screens take from the app: the clock they wait by, the
// provider lookup, the snack bars and the router. Tests replace any of
// them; the rest are the app's own.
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

// What every account state keeps of the app: its dependencies (resolved),
// the view it belongs to, that view's texts and its snack bars, and the
// page's life cycle (its tickets drop the answers that come after dispose).
// `Screen`
// gives each state type its own defaults, the ones a state made from QML
// takes; tests put theirs in.
template <typename Screen> class AccountStateBase {
public:
    static void setDefaultDependencies(std::optional<AccountScreenDependencies> dependencies)
    {
        defaults_ = std::move(dependencies);
    }

protected:
    static AccountScreenDependencies defaultDependencies() { return defaults_.value_or(AccountScreenDependencies {}); }

    explicit AccountStateBase(const AccountScreenDependencies& dependencies)
        : deps_(dependencies.resolved())
    {
    }

    ApiProvider* api() const { return deps_.findApi ? deps_.findApi() : nullptr; }
    SettingsProvider* settings() const { return deps_.findSettings ? deps_.findSettings() : nullptr; }
    AppLocalizations& texts() const { return texts_.of(view_); }
    void show(AccountMessageKind kind, const QString& text) const
    {
        if (deps_.showMessage)
            deps_.showMessage(view_, kind, text);
    }

    // Awaits an operation harmful to repeat: at the guard's limit, while
    // `shown` still counts, the user is told its outcome is not known yet,
    // and the wait goes on for the late outcome.
    template <typename T> QCoro::Task<T> untilAnswered(QCoro::Task<T> call, AnswerRound::Ticket shown) const
    {
        return awaitUntilAnswered(std::move(call), [this, shown] {
            if (shown)
                show(AccountMessageKind::error, texts().requestOutcomeUnknown());
        });
    }

    AccountScreenDependencies deps_;
    mutable ScreenTexts texts_;
    QPointer<QQuickItem> view_;
    PageLifecycle page_;

private:
    static inline std::optional<AccountScreenDependencies> defaults_;
};

} // namespace quorval
