#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

class QJSEngine;
class QQmlEngine;

namespace quorval {

// A control's key and the least time between two accepted taps on it.
struct TapKey {
    QString key;
    std::chrono::milliseconds interval;
};

// The keys of the app's throttled controls. A control that exists once per
// item appends the item's id to its prefix.
namespace tap_keys {
inline constexpr std::chrono::milliseconds kDefaultInterval {500};
inline constexpr std::chrono::milliseconds kSlowInterval {1000};

inline TapKey productCard(const QString& productId)
{
    return {QStringLiteral("product_card_") + productId, kDefaultInterval};
}
// Both tap targets of a bonus card share the key; a bonus without a name
// gives the bare prefix.
inline TapKey bonusCard(const QString& bonusName)
{
    return {QStringLiteral("bonus_card_") + bonusName, kDefaultInterval};
}
inline TapKey purchaseMembership(const QString& productId)
{
    return {QStringLiteral("purchase_membership_") + productId, kSlowInterval};
}
inline const TapKey trialUpgradeButton {QStringLiteral("trial_upgrade_button"), kDefaultInterval};
inline const TapKey renewMembershipButton {QStringLiteral("renew_membership_button"), kDefaultInterval};
inline const TapKey logoutButton {QStringLiteral("logout_button"), kDefaultInterval};
inline const TapKey logoutConfirmButton {QStringLiteral("logout_confirm_button"), kSlowInterval};
inline const TapKey loginButton {QStringLiteral("login_button"), kDefaultInterval};
inline const TapKey resetPasswordButton {QStringLiteral("reset_password_button"), kDefaultInterval};
inline const TapKey verifyCodeButton {QStringLiteral("verify_code_button"), kDefaultInterval};
inline const TapKey registerContinueButton {QStringLiteral("register_continue_button"), kDefaultInterval};
inline const TapKey resendCodeButton {QStringLiteral("resend_code_button"), kSlowInterval};
inline const TapKey deleteAccountVerify {QStringLiteral("delete_account_verify"), kDefaultInterval};
inline const TapKey deleteAccountContinue {QStringLiteral("delete_account_continue"), kDefaultInterval};
inline const TapKey resendDeleteCodeButton {QStringLiteral("resend_delete_code_button"), kSlowInterval};
inline const TapKey supportSubmit {QStringLiteral("support_submit"), kSlowInterval};
inline const TapKey promoApplyButton {QStringLiteral("promo_apply_button"), kDefaultInterval};
inline const TapKey promoRemoveButton {QStringLiteral("promo_remove_button"), kDefaultInterval};
} // namespace tap_keys

// Refuses a repeated tap on the same control within its interval. One map
// for the whole app; entries live for the process. Intervals are measured
// on a monotonic clock, so setting the wall clock back blocks nothing.
class TapThrottle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static TapThrottle& instance();
    static TapThrottle* create(QQmlEngine*, QJSEngine*);

    // True, and the tap recorded, when the key's last accepted tap is at
    // least the interval ago (or there is none); false otherwise, and a
    // refused tap does not extend the wait.
    bool allow(const QString& key, std::chrono::milliseconds interval = tap_keys::kDefaultInterval);
    bool allow(const TapKey& key) { return allow(key.key, key.interval); }

    // For views: the same with the interval in milliseconds.
    Q_INVOKABLE bool tap(const QString& key, int intervalMs = 500);

    void setClockForTesting(Clock clock);
    // Forgets every key and goes back to the steady clock.
    void resetForTesting();

private:
    TapThrottle();

    Clock clock_;
    QHash<QString, std::chrono::steady_clock::time_point> lastAccepted_;
};

// The shared throttle's answer for a key.
inline bool tapThrottle(const QString& key, std::chrono::milliseconds interval = tap_keys::kDefaultInterval)
{
    return TapThrottle::instance().allow(key, interval);
}
inline bool tapThrottle(const TapKey& key)
{
    return TapThrottle::instance().allow(key);
}

} // namespace quorval
