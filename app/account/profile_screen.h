#pragma once

#include "account/account_screen_support.h"
#include "ui/pages/support_ticket_seam.h"

#include <QColor>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace quorval {

// The profile tab's state: what the tab shows for the four kinds of
// visitor (no provider, signed out, guest, member), read from the
// providers at every change, and what its rows, cards and tiles do. The
// view lays it out and hands it every tap; after every wait it checks that
// the tab is still shown.
class ProfileScreen : public QObject, public AccountStateBase<ProfileScreen> {
    Q_OBJECT
    QML_NAMED_ELEMENT(ProfileScreenState)
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    // Set by the route: "/profile?showLoginGuide=true".
    Q_PROPERTY(bool showLoginGuide READ showLoginGuide WRITE setShowLoginGuide NOTIFY guideChanged)
    // The guide's ring turns and the card glows while this is true.
    Q_PROPERTY(bool guideRunning READ guideRunning NOTIFY guideChanged)
    Q_PROPERTY(
        quorval::SupportTicketSeam* supportTickets READ supportTickets WRITE setSupportTickets NOTIFY shownChanged)
    // "none", "signedOut", "guest" or "member".
    Q_PROPERTY(QString visitor READ visitor NOTIFY shownChanged)
    Q_PROPERTY(QString name READ name NOTIFY shownChanged)
    Q_PROPERTY(bool usernameAccount READ usernameAccount NOTIFY shownChanged)
    Q_PROPERTY(QString identifier READ identifier NOTIFY shownChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY shownChanged)
    Q_PROPERTY(QString maskedUserId READ maskedUserId NOTIFY shownChanged)
    Q_PROPERTY(bool refreshingMembership READ refreshingMembership NOTIFY shownChanged)
    // "Member", "Trial", "Expired" or empty (while refreshing without one).
    Q_PROPERTY(QString statusText READ statusText NOTIFY shownChanged)
    Q_PROPERTY(QColor badgeStart READ badgeStart NOTIFY shownChanged)
    Q_PROPERTY(QColor badgeEnd READ badgeEnd NOTIFY shownChanged)
    Q_PROPERTY(QString registrationDate READ registrationDate NOTIFY shownChanged)
    Q_PROPERTY(QString devicesValue READ devicesValue NOTIFY shownChanged)
    Q_PROPERTY(QString referralValue READ referralValue NOTIFY shownChanged)
    Q_PROPERTY(bool hasSettings READ hasSettings NOTIFY shownChanged)
    Q_PROPERTY(bool darkMode READ darkMode NOTIFY shownChanged)
    Q_PROPERTY(QString languageName READ languageName NOTIFY shownChanged)
    // The sheet's rows: {code, name, selected}, the system row first.
    Q_PROPERTY(QVariantList languageOptions READ languageOptions NOTIFY shownChanged)
    Q_PROPERTY(QString appVersion READ appVersion NOTIFY shownChanged)
    Q_PROPERTY(bool aboutExpanded READ aboutExpanded NOTIFY shownChanged)
    Q_PROPERTY(bool unreadTicketReply READ unreadTicketReply NOTIFY shownChanged)

public:
    static constexpr std::chrono::milliseconds logoutMessageDelay {100};
    static constexpr std::chrono::milliseconds unlockMessageDuration {3000};
    static constexpr std::chrono::milliseconds copiedMessageDuration {4000};
    static inline const QString notConfiguredMarker = QStringLiteral(".example.invalid");
    static inline const QString notConfiguredMessage
        = QStringLiteral("Local demo only \u2014 no Brenmoor website is configured.");

    explicit ProfileScreen(QObject* parent = nullptr);
    ProfileScreen(AccountScreenDependencies dependencies, QObject* parent = nullptr);
    ~ProfileScreen() override;

    QQuickItem* view() const { return view_; }
    void setView(QQuickItem* view);
    bool showLoginGuide() const { return showLoginGuide_; }
    void setShowLoginGuide(bool show);
    bool guideRunning() const { return guideRunning_; }
    SupportTicketSeam* supportTickets() const { return supportTickets_; }
    void setSupportTickets(SupportTicketSeam* seam);

    QString visitor() const;
    QString name() const;
    bool usernameAccount() const;
    QString identifier() const;
    QString userId() const;
    QString maskedUserId() const;
    bool refreshingMembership() const;
    QString statusText() const;
    QColor badgeStart() const;
    QColor badgeEnd() const;
    QString registrationDate() const;
    QString devicesValue() const;
    QString referralValue() const;
    bool hasSettings() const { return settings() != nullptr; }
    bool darkMode() const;
    QString languageName() const;
    QVariantList languageOptions() const;
    QString appVersion() const;
    bool aboutExpanded() const { return aboutExpanded_; }
    bool unreadTicketReply() const;

    // After the first frame: listen to both providers.
    Q_INVOKABLE void attachProviders();
    Q_INVOKABLE void openSignIn();
    Q_INVOKABLE void openAccountPage();
    // The shortcut tiles: "/wallet", "/order", "/device", "/referral".
    Q_INVOKABLE void openShortcut(const QString& location);
    Q_INVOKABLE void copyUserId();
    // The logout row: through the "logout_button" throttle, then the dialog.
    Q_INVOKABLE void tapLogout();
    // The dialog's confirm button: through "logout_confirm_button".
    Q_INVOKABLE void confirmLogout();
    Q_INVOKABLE void onVersionTap();
    Q_INVOKABLE void goToDashboard();
    Q_INVOKABLE void openWebsite();
    Q_INVOKABLE void openSupport();
    Q_INVOKABLE void openTermsOfUse();
    Q_INVOKABLE void openPrivacyPolicy();
    Q_INVOKABLE void showRatingDialog();
    Q_INVOKABLE void onThemeTap();
    Q_INVOKABLE void showLanguageSheet();
    Q_INVOKABLE void selectLanguage(const QString& code);
    // Pull to refresh and the header's button; `done` (optional) is called
    // when the refresh ended.
    Q_INVOKABLE void refresh(const QJSValue& done = QJSValue());
    Q_INVOKABLE void dispose();
    bool isMounted() const { return page_.mounted(); }

    QCoro::Task<> runConfirmLogout();
    QCoro::Task<> runOpenWebsite();
    QCoro::Task<> runSelectLanguage(QString code);
    QCoro::Task<> runRefresh();

Q_SIGNALS:
    void viewChanged();
    void guideChanged();
    void shownChanged();
    // The view shows the logout dialog: the guest's warning or the
    // confirmation.
    void logoutDialogRequested(bool guest);
    // The view closes the logout dialog.
    void logoutDialogCloseRequested();
    void ratingDialogRequested();
    void languageSheetRequested();
    void languageSheetCloseRequested();
    // The view opens the terms or privacy sheet through its seam.
    void termsRequested();
    void privacyRequested();
    // The platform's tap feedback; a desktop has nothing to shake.
    void feedbackRequested();

private:
    QPointer<SupportTicketSeam> supportTickets_;
    bool showLoginGuide_ = false;
    bool guideRunning_ = false;
    bool aboutExpanded_ = false;
    bool logoutAsGuest_ = false;
    std::unique_ptr<ClockTimer> logoutTimer_;
};

} // namespace quorval
