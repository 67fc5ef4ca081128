#include "support/notices/notice_bell.h"

#include "api/api_provider.h"
#include "support/notices/notice_popup_store.h"
#include "support/notices/notice_refresh.h"
#include "ui/messenger/after_next_frame.h"
#include "ui/messenger/messenger_host.h"
#include "ui/messenger/modal_route.h"
#include "ui/messenger/vmx_messenger.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include <algorithm>

namespace quorval {

namespace {

const QUrl kPopupUrl(QStringLiteral("qrc:/Quorval/Support/notices/NoticePopupDialog.qml"));

QCoro::Task<QVariant> openPopupDialog(QQuickItem* view, NoticePopupRequest request)
{
    const QVariantMap properties {
        {QStringLiteral("noticeId"), QString::fromStdString(request.newest.id)},
        {QStringLiteral("noticeTitle"), QString::fromStdString(request.newest.title)},
        {QStringLiteral("noticeContent"), QString::fromStdString(request.newest.content)},
        {QStringLiteral("createdAtMs"),
            double(
                std::chrono::duration_cast<std::chrono::milliseconds>(request.newest.createdAt.time.time_since_epoch())
                    .count())},
        {QStringLiteral("createdAtUtc"), request.newest.createdAt.utc},
        {QStringLiteral("moreCount"), static_cast<int>(request.moreCount)},
    };
    QPointer<ModalRoute> route = VmxMessenger::openRoute(view, kPopupUrl, properties);
    if (!route)
        co_return QVariant();
    auto closing = routeResult(route);
    co_return co_await std::move(closing);
}

std::optional<NoticeBell::Dependencies>& defaultDependencies()
{
    static std::optional<NoticeBell::Dependencies> dependencies;
    return dependencies;
}

NoticeBell::Dependencies resolved(NoticeBell::Dependencies dependencies)
{
    if (!dependencies.api)
        dependencies.api = [] { return findApiProvider(); };
    if (!dependencies.openPopup)
        dependencies.openPopup = &openPopupDialog;
    return dependencies;
}

// Clears the check's flag however the check ends.
struct PopupFlag {
    PopupFlag() { NoticeBellShared::instance().popupInProgress = true; }
    ~PopupFlag() { NoticeBellShared::instance().popupInProgress = false; }
    PopupFlag(const PopupFlag&) = delete;
    PopupFlag& operator=(const PopupFlag&) = delete;
};

} // namespace

NoticeBell::NoticeBell(QObject* parent)
    : NoticeBell(defaultDependencies().value_or(Dependencies {}), parent)
{
}

NoticeBell::NoticeBell(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , dependencies_(resolved(std::move(dependencies)))
{
}

NoticeBell::~NoticeBell()
{
    dispose();
}

void NoticeBell::setDefaultDependencies(std::optional<Dependencies> dependencies)
{
    defaultDependencies() = std::move(dependencies);
}

ApiProvider* NoticeBell::lookUpApi() const
{
    try {
        return dependencies_.api ? dependencies_.api() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

void NoticeBell::attach(QQuickItem* view)
{
    if (page_.attached() || !page_.mounted())
        return;
    page_.attach(this, view, [this] { onFirstFrame(); });
    page_.follow(lookUpApi(), &ApiProvider::changed, this, [this] { rebuild(); });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        page_.follow(app, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { onApplicationStateChanged(state); });
    refreshTimer_ = NoticeBellShared::instance().clock->callEvery(
        NoticeBellShared::refreshInterval, [this] { refreshUnreadCount(); });
    rebuild();
}

void NoticeBell::dispose()
{
    page_.dispose();
    refreshTimer_.reset();
}

void NoticeBell::runAfterFrame(std::function<void()> callback)
{
    QQuickWindow* window = page_.view() ? page_.view()->window() : nullptr;
    callAfterNextFrame(window, this, std::move(callback));
}

void NoticeBell::onFirstFrame()
{
    ApiProvider* api = lookUpApi();
    try {
        if (api && api->isLoggedIn())
            startUnreadNoticeRefresh(api);
    } catch (...) {
    }
}

void NoticeBell::refreshUnreadCount()
{
    if (!page_.mounted())
        return;
    throttledUnreadNoticeRefresh(lookUpApi());
}

void NoticeBell::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        refreshUnreadCount();
}

NoticeBell::Reading NoticeBell::readProvider(ApiProvider* api)
{
    Reading reading;
    if (!api)
        return reading;
    try {
        reading.signedIn = api->isLoggedIn();
        reading.unreadCount = api->unreadNoticeCount();
        reading.noticeCount = static_cast<qsizetype>(api->notices().size());
    } catch (...) {
    }
    return reading;
}

void NoticeBell::rebuild()
{
    if (!page_.mounted())
        return;
    ApiProvider* api = lookUpApi();
    const Reading reading = readProvider(api);
    const bool differs = reading.signedIn != signedIn_ || reading.unreadCount != unreadCount_;
    signedIn_ = reading.signedIn;
    unreadCount_ = reading.unreadCount;
    if (differs)
        Q_EMIT changed();
    scheduleNewNoticeCheck(api, reading.signedIn, reading.unreadCount, reading.noticeCount);
}

QString NoticeBell::badgeTextFor(qint64 unreadCount)
{
    if (unreadCount < 1)
        return QString();
    return unreadCount >= 100 ? QStringLiteral("99+") : QString::number(unreadCount);
}

QString NoticeBell::accessibleValueFor(qint64 unreadCount)
{
    return unreadCount >= 1 ? QString::number(unreadCount) : QString();
}

void NoticeBell::tap()
{
    if (!page_.mounted())
        return;
    Q_EMIT navigate(signedIn_ ? noticesLocation : loginLocation);
}

void NoticeBell::scheduleNewNoticeCheck(ApiProvider* api, bool signedIn, qint64 unreadCount, qsizetype noticeCount)
{
    Q_UNUSED(api);
    const std::optional<qint64> previousUnread = lastUnreadCount_;
    const std::optional<qsizetype> previousNotices = lastNoticeCount_;
    lastUnreadCount_ = unreadCount;
    lastNoticeCount_ = noticeCount;
    if (!signedIn || unreadCount <= 0)
        return;
    const bool due
        = !previousUnread || *previousUnread < unreadCount || (previousNotices && *previousNotices < noticeCount);
    if (!due)
        return;
    ++scheduledChecks_;
    runAfterFrame([this] {
        if (!page_.mounted())
            return;
        auto check = checkNewNotices();
        Q_UNUSED(check);
    });
}

QCoro::Task<bool> NoticeBell::checkNewNotices()
{
    const AnswerRound::Ticket shown = page_.ticket();
    NoticeBellShared& shared = NoticeBellShared::instance();
    if (shared.popupInProgress || !shown)
        co_return false;
    QPointer<ApiProvider> api = lookUpApi();
    const Reading reading = readProvider(api);
    if (!reading.signedIn || reading.unreadCount <= 0)
        co_return false;

    PopupFlag flag;
    // The seen ids are one account's: a reload that ends in another
    // session's list saves nothing under this account's key.
    const AnswerRound::Ticket account = api->accountTicket();
    const QString key = NoticePopupStore::keyFor(api);
    QStringList seen = NoticePopupStore::loadSeenIds(key);
    std::vector<Notice> candidates = NoticePopupStore::unseenUnreadNotices(api, seen);

    if (candidates.empty() && shared.reloadedForUnreadCount != reading.unreadCount && api) {
        bool reloaded = false;
        try {
            auto load = api->loadNotices();
            reloaded = co_await std::move(load);
        } catch (...) {
            reloaded = false;
        }
        if (reloaded)
            shared.reloadedForUnreadCount = reading.unreadCount;
        if (!account)
            co_return false;
        candidates = NoticePopupStore::unseenUnreadNotices(api, seen);
    }
    if (candidates.empty() || !shown)
        co_return false;

    std::vector<Notice> byTime = candidates;
    std::stable_sort(byTime.begin(), byTime.end(),
        [](const Notice& a, const Notice& b) { return a.createdAt.time > b.createdAt.time; });
    NoticePopupRequest request;
    request.newest = byTime.front();
    request.moreCount = static_cast<qsizetype>(candidates.size()) - 1;
    for (const Notice& notice : candidates)
        seen.append(QString::fromStdString(notice.id));

    auto closing = dependencies_.openPopup(page_.view(), request);
    auto save = NoticePopupStore::saveSeenIds(key, seen);
    co_await std::move(save);
    const QVariant result = co_await std::move(closing);
    if (shown && result.toString() == viewAllResult)
        Q_EMIT navigate(noticesLocation);
    co_return true;
}

} // namespace quorval
