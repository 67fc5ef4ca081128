#pragma once

#include "api/records/notice.h"
#include "core/record_list_model.h"
#include "support/notices/notice_time.h"
#include "ui/pages/page_lifecycle.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace quorval {

class ApiProvider;
class ModalRoute;
class NoticeComposeForm;

// The notices screen's state: the provider's notices as the cards show
// them, the loads, read marks and the administrators' publication. Its
// messages are shown only while the screen is mounted.
class NoticesScreen : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(NoticesScreenState)
    Q_PROPERTY(bool available READ available NOTIFY changed)
    // One row per notice, keyed by its id: "id", "title", "content",
    // "isRead", "timestamp". Fed only when the notices or the language
    // change, so the list keeps its delegates and its place.
    Q_PROPERTY(QAbstractItemModel* notices READ noticeModel CONSTANT)
    Q_PROPERTY(qint64 unreadCount READ unreadCount NOTIFY changed)
    Q_PROPERTY(bool hasUnread READ hasUnread NOTIFY changed)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY changed)
    Q_PROPERTY(bool showSpinner READ showSpinner NOTIFY changed)
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY changed)
    Q_PROPERTY(bool showLoadError READ showLoadError NOTIFY changed)
    // The active language's code, for the timestamp lines.
    Q_PROPERTY(QString localeCode READ localeCode WRITE setLocaleCode NOTIFY changed)

public:
    struct Dependencies {
        // Looked up when the screen attaches, as the view's provider is.
        std::function<ApiProvider*()> api;
        // Opens the compose dialog with `form` over `view`; null when it
        // cannot be shown.
        std::function<ModalRoute*(QQuickItem* view, NoticeComposeForm* form)> openCompose;
    };

    explicit NoticesScreen(QObject* parent = nullptr);
    NoticesScreen(Dependencies dependencies, QObject* parent = nullptr);
    ~NoticesScreen() override;

    static void setDefaultDependencies(std::optional<Dependencies> dependencies);

    // Follows the provider and loads once after the view's first frame.
    Q_INVOKABLE void attach(QQuickItem* view);
    Q_INVOKABLE void dispose();
    bool isMounted() const { return page_.mounted(); }

    QCoro::Task<> loadNotices(bool showError = true);
    QCoro::Task<> markRead(QString noticeId);
    QCoro::Task<> markAllRead();
    QCoro::Task<> composeNotice();

    // For the view: the pull's reload calls `done` when it ends.
    Q_INVOKABLE void pullRefresh(const QJSValue& done);
    Q_INVOKABLE void tapCard(const QString& noticeId);
    Q_INVOKABLE void tapMarkAll();
    Q_INVOKABLE void tapCompose();

    bool available() const;
    RecordListModel* noticeModel() const { return notices_; }
    qint64 unreadCount() const;
    bool hasUnread() const { return unreadCount() > 0; }
    bool isAdmin() const;
    bool isLoading() const;
    bool showSpinner() const;
    bool showEmpty() const;
    bool showLoadError() const;
    QString localeCode() const { return localeCode_; }
    void setLocaleCode(const QString& code);

Q_SIGNALS:
    void changed();

private:
    // The provider's notices into the model, when they or the language
    // changed since the last time.
    void showNotices();
    bool noticesEmpty() const;
    QString text(const char* id) const;
    void showError(const char* id) const;
    void showSuccess(const char* id) const;

    Dependencies dependencies_;
    QPointer<ApiProvider> api_;
    PageLifecycle page_;
    // The first load failed and nothing is shown yet: the body says so
    // instead of reading as "No notices".
    bool loadFailed_ = false;
    QString localeCode_ = QStringLiteral("en");
    RecordListModel* notices_;
    // What the model shows now was made of these, in this language.
    std::vector<Notice> shownNotices_;
    QString shownLocale_;
    // The time lines of the shown language, for the cards made later.
    std::optional<NoticeTime::Lines> lines_;
};

} // namespace quorval
