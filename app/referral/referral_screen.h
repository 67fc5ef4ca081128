#pragma once

#include "referral/referral_figures.h"
#include "ui/pages/page_lifecycle.h"

#include <QAbstractItemModel>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorval {

class ApiProvider;
class AppLocalizations;
struct ShareOutcome;
class RecordListModel;

// The loads the referral page asks of the provider, behind an interface so
// tests can count them.
class ReferralLoads {
public:
    virtual ~ReferralLoads() = default;
    virtual bool isLoggedIn() const = 0;
    virtual QCoro::Task<> loadReferralCode() = 0;
    virtual QCoro::Task<> loadReferralShortDomains() = 0;
    virtual QCoro::Task<> loadReferralRules() = 0;
    virtual QCoro::Task<> loadDownline() = 0;
    virtual QCoro::Task<> loadCommissionData(bool force) = 0;
};

// The referral page's state: the four tabs' lazy loads and refresh, what
// each tab shows of the provider's referral data, and the invite tab's
// copy, share and poster actions. Snack bars follow a wait only while the
// page is still shown.
class ReferralScreen : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ReferralScreenState)
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(bool showTabs READ showTabs NOTIFY changed)
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    Q_PROPERTY(QString earningsPeriod READ earningsPeriod WRITE setEarningsPeriod NOTIFY changed)
    // The cards stack instead of standing side by side (the test harness).
    Q_PROPERTY(bool useWideInviteLayout READ useWideInviteLayout CONSTANT)
    Q_PROPERTY(QString code READ code NOTIFY changed)
    Q_PROPERTY(QVariantMap tierBadge READ tierBadge NOTIFY changed)
    Q_PROPERTY(QString shortLink READ shortLink NOTIFY changed)
    Q_PROPERTY(QString mainLink READ mainLink NOTIFY changed)
    Q_PROPERTY(QString posterLink READ posterLink NOTIFY changed)
    Q_PROPERTY(double bonusDays READ bonusDays NOTIFY changed)
    Q_PROPERTY(QVariantMap tiers READ tiers NOTIFY changed)
    // The ranked members and the first commission records, one row each; a
    // change tells only the rows it touches, so the tab keeps its place.
    Q_PROPERTY(QAbstractItemModel* team READ team CONSTANT)
    Q_PROPERTY(QAbstractItemModel* commissionRecords READ commissionRecords CONSTANT)
    // The earnings' amount, caption and record count.
    Q_PROPERTY(QVariantMap earnings READ earnings NOTIFY changed)
    // The poster's capture boundary while it is on screen.
    Q_PROPERTY(QQuickItem* poster READ poster WRITE setPoster NOTIFY posterChanged)

public:
    struct Dependencies {
        std::function<ApiProvider*()> api;
        // Null: the provider's own loads.
        std::function<std::unique_ptr<ReferralLoads>(ApiProvider*)> loads;
        // (view or null, error?, text).
        std::function<void(QQuickItem*, bool, const QString&)> showMessage;
        std::function<void(const QString&)> copyText;
        // The poster's pixels at one per logical pixel; null when it is not
        // on screen or nothing came of the capture.
        std::function<QCoro::Task<std::optional<QImage>>(QQuickItem*)> capture;
        // Milliseconds since the epoch, for the gallery file name.
        std::function<qint64()> nowMs;
    };

    static constexpr const char* kGalleryAlbum = "Quorval";
    static constexpr const char* kGalleryPrefix = "quorval_referral_";

    explicit ReferralScreen(QObject* parent = nullptr);
    ReferralScreen(Dependencies dependencies, QObject* parent = nullptr);
    ~ReferralScreen() override;

    static void setDefaultDependencies(std::optional<Dependencies> dependencies);

    // Follows the provider and loads the invite tab after the first frame.
    Q_INVOKABLE void attach(QQuickItem* view);
    Q_INVOKABLE void dispose();
    bool isMounted() const { return page_.mounted(); }

    QCoro::Task<> loadTab(int index, bool force = false);
    QCoro::Task<> refreshTabs();
    const QSet<int>& loadedTabs() const { return loadedTabs_; }

    Q_INVOKABLE void refresh();
    // The view's language changed: its texts and rows follow.
    Q_INVOKABLE void retranslate();
    Q_INVOKABLE void pullRefresh(const QJSValue& done);
    Q_INVOKABLE void copyCode();
    Q_INVOKABLE void copyLink(const QString& link);
    Q_INVOKABLE void tapShareText(QQuickItem* anchor, const QString& link);
    Q_INVOKABLE void tapSharePoster(QQuickItem* anchor);
    Q_INVOKABLE void tapSavePoster();

    QCoro::Task<> shareReferralText(QQuickItem* anchor, QString code, QString link);
    QCoro::Task<> sharePoster(QQuickItem* anchor, QString link, QString code);
    QCoro::Task<> savePosterToGallery(QString code);

    bool available() const;
    bool showTabs() const;
    int currentTab() const { return currentTab_; }
    void setCurrentTab(int index);
    QString earningsPeriod() const { return earningsPeriod_; }
    void setEarningsPeriod(const QString& period);
    bool useWideInviteLayout() const;
    QString code() const;
    QVariantMap tierBadge() const;
    QString shortLink() const;
    QString mainLink() const;
    QString posterLink() const;
    double bonusDays() const;
    QVariantMap tiers() const;
    QAbstractItemModel* team() const;
    QAbstractItemModel* commissionRecords() const;
    QVariantMap earnings() const;
    QQuickItem* poster() const { return poster_; }
    void setPoster(QQuickItem* poster);

    // The gallery name of a poster saved at `ms`.
    static QString galleryFileName(const QString& code, qint64 ms);

Q_SIGNALS:
    void changed();
    void currentTabChanged();
    void posterChanged();
    void codeLoadSettled();

private:
    // The downline's depth is the tier the code's answer carries: a downline
    // asked while that answer is on its way waits for it, or it would miss
    // the deeper levels until the next refresh.
    QCoro::Task<> loadCode(ReferralLoads* loads);
    QCoro::Task<> loadDownlineAfterCode(ReferralLoads* loads);
    const AppLocalizations& texts() const;
    QString text(const char* id) const;
    void message(bool error, const QString& text) const;
    QCoro::Task<std::optional<QImage>> capturePoster();
    // A share's failure, or where a share that went out went.
    void tellShareOutcome(const ShareOutcome& outcome);
    // Gives each list its rows; unless `always`, only a list whose records
    // changed.
    void feedLists(bool always);
    QVariantList teamRows() const;
    QVariantList commissionRows() const;

    Dependencies dependencies_;
    QPointer<ApiProvider> api_;
    std::unique_ptr<ReferralLoads> loads_;
    QPointer<QQuickItem> poster_;
    QSet<int> loadedTabs_;
    int codeLoadsRunning_ = 0;
    int currentTab_ = 0;
    QString earningsPeriod_ = QStringLiteral("month");
    RecordListModel* team_;
    RecordListModel* commissions_;
    // What the lists were last fed from.
    ReferralJson fedDownline_;
    std::vector<ReferralJson> fedCommissions_;
    PageLifecycle page_;
};

} // namespace quorval
