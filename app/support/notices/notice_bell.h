#pragma once

#include "api/records/notice.h"
#include "core/clock.h"
#include "ui/pages/page_lifecycle.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace quorval {

class ApiProvider;

// What the new-notice popup shows: the newest unseen unread notice and how
// many further ones there are.
struct NoticePopupRequest {
    Notice newest;
    qsizetype moreCount = 0;
};

// The state of one notice bell: the unread count it shows, its three
// refreshes (after the first frame; on each resume and every 5 minutes
// under the throttle all bells share) and the new-notice check that a
// growing count or list calls for.
class NoticeBell : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(NoticeBellState)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(qint64 unreadCount READ unreadCount NOTIFY changed)
    Q_PROPERTY(bool hasBadge READ hasBadge NOTIFY changed)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY changed)
    Q_PROPERTY(QString accessibleValue READ accessibleValue NOTIFY changed)

public:
    static inline const QString noticesLocation = QStringLiteral("/notices");
    static inline const QString loginLocation = QStringLiteral("/login");
    // The result the popup closes with when "View all" was chosen.
    static inline const QString viewAllResult = QStringLiteral("viewAll");

    struct Dependencies {
        // Looked up at each use, as the view's provider would be.
        std::function<ApiProvider*()> api;
        // Opens the popup over `view`; completes with the value it closed
        // with once it closes. Started before the seen ids are written.
        std::function<QCoro::Task<QVariant>(QQuickItem* view, NoticePopupRequest request)> openPopup;
    };

    explicit NoticeBell(QObject* parent = nullptr);
    NoticeBell(Dependencies dependencies, QObject* parent = nullptr);
    ~NoticeBell() override;

    static void setDefaultDependencies(std::optional<Dependencies> dependencies);

    // Starts the bell's life on `view`: the first-frame refresh, the
    // resume and timer refreshes, and the provider's notifications.
    Q_INVOKABLE void attach(QQuickItem* view);
    // Ends it: no more refreshes, checks or navigation.
    Q_INVOKABLE void dispose();
    Q_INVOKABLE void tap();

    bool isMounted() const { return page_.mounted(); }
    bool signedIn() const { return signedIn_; }
    qint64 unreadCount() const { return unreadCount_; }
    bool hasBadge() const { return unreadCount_ >= 1; }
    QString badgeText() const { return badgeTextFor(unreadCount_); }
    QString accessibleValue() const { return accessibleValueFor(unreadCount_); }
    // The count up to 99, "99+" above; none below 1.
    static QString badgeTextFor(qint64 unreadCount);
    // The full count from 1 on.
    static QString accessibleValueFor(qint64 unreadCount);
    // How many checks the builds have scheduled so far.
    int scheduledCheckCount() const { return scheduledChecks_; }

    // The throttled refresh of resumes and the timer; nothing once disposed.
    void refreshUnreadCount();
    void onApplicationStateChanged(Qt::ApplicationState state);
    // Reads the provider as a build does and schedules a check when due.
    void rebuild();
    void scheduleNewNoticeCheck(ApiProvider* api, bool signedIn, qint64 unreadCount, qsizetype noticeCount);
    // True when a popup was shown.
    QCoro::Task<bool> checkNewNotices();

Q_SIGNALS:
    void changed();
    // Where the bell leads; the view hands it to the router.
    void navigate(const QString& location);

private:
    struct Reading {
        bool signedIn = false;
        qint64 unreadCount = 0;
        qsizetype noticeCount = 0;
    };
    static Reading readProvider(ApiProvider* api);
    ApiProvider* lookUpApi() const;
    void runAfterFrame(std::function<void()> callback);
    void onFirstFrame();

    Dependencies dependencies_;
    PageLifecycle page_;
    std::unique_ptr<ClockTimer> refreshTimer_;
    bool signedIn_ = false;
    qint64 unreadCount_ = 0;
    std::optional<qint64> lastUnreadCount_;
    std::optional<qsizetype> lastNoticeCount_;
    int scheduledChecks_ = 0;
};

} // namespace quorval
