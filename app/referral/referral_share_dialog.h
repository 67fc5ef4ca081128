#pragma once

#include "core/answer_round.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QJSEngine;
class QQmlEngine;

namespace quorval {

class ApiProvider;
class AppLocalizations;

// One service's share link: "{message}", "{url}" and "{title}" in the query
// values are filled in, each encoded as a URI component.
struct ShareTemplate {
    QString key;
    QString name;
    QString errorName;
    // Everything before the query, on the service's own public share host.
    QString address;
    std::vector<std::pair<QString, QString>> query;
};

// X, WhatsApp, Telegram, WeChat, Facebook and Reddit; the share dialog
// offers only WhatsApp and Telegram.
const std::array<ShareTemplate, 6>& shareTemplates();
const ShareTemplate* shareTemplate(const QString& key);

// UTF-8 percent-encoding that keeps letters, digits and -_.!~*'() (a blank
// becomes %20).
QString encodeUriComponent(const QString& text);
QString fillShareTemplate(const ShareTemplate& row, const QString& message, const QString& url, const QString& title);

struct ReferralShareContent {
    QString code;
    QString shortLink;
    QString mainLink;

    QString link() const { return shortLink.isEmpty() ? mainLink : shortLink; }
    QString shareMessage(const AppLocalizations& texts) const;
};

// What the dialog needs of the provider, so tests can stand in for it.
class ReferralShareSource {
public:
    virtual ~ReferralShareSource() = default;
    virtual QCoro::Task<> loadReferralCode() = 0;
    virtual QString referralCode() const = 0;
    virtual std::optional<nlohmann::ordered_json> currentUser() const = 0;
    virtual QCoro::Task<> loadReferralShortDomains() = 0;
    virtual QVariantList referralShortDomains() const = 0;
    virtual QCoro::Task<bool> claimBonus(QString name) = 0;
};

// The code to share: the provider's after a reload, else the user record's
// "code" or "referral_code"; the placeholder "..." counts as none. Empty
// without a source or a code.
QCoro::Task<QString> resolveReferralCode(ReferralShareSource* source);
ReferralShareContent buildReferralShareContent(const ReferralShareSource* source, const QString& code);
QCoro::Task<ReferralShareContent> loadReferralShareContent(ReferralShareSource* source, QString code);

// The shop's share-bonus sheet: pick the system share sheet, WhatsApp or
// Telegram, and share the referral message; a share that went out marks the
// shop's bonuses for a reload and claims the bonus. The sheet closes itself
// before the target opens; what follows is told without a context.
class ReferralShareDialog : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ReferralShareDialogState)
    Q_PROPERTY(QVariantMap bonus READ bonus WRITE setBonus NOTIFY changed)
    Q_PROPERTY(int selectedTarget READ selectedTarget WRITE setSelectedTarget NOTIFY changed)
    Q_PROPERTY(QVariantList targets READ targets NOTIFY changed)
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)

public:
    // The message set in use at the moment of the call.
    using Texts = std::function<const AppLocalizations&()>;

    struct Dependencies {
        std::function<std::unique_ptr<ReferralShareSource>()> source;
        // (error?, text), without a context: the sheet is gone by then.
        std::function<void(bool, const QString&)> showMessage;
        std::function<QCoro::Task<bool>(QUrl)> canLaunch;
        std::function<QCoro::Task<bool>(QUrl)> openUrl;
        // Sets the shop's flag that reloads its bonuses at its next resume.
        std::function<void()> markShareBonusPending;
        // Where the texts of the sheet's view come from. A language change
        // replaces the message set and the run outlives the view, so the
        // set is asked for anew at each use and never held across a wait.
        std::function<Texts(const QQuickItem*)> texts;
    };

    explicit ReferralShareDialog(QObject* parent = nullptr);
    ReferralShareDialog(Dependencies dependencies, QObject* parent = nullptr);
    ~ReferralShareDialog() override;

    static void setDefaultDependencies(std::optional<Dependencies> dependencies);

    QVariantMap bonus() const { return bonus_; }
    void setBonus(const QVariantMap& bonus);
    int selectedTarget() const { return selectedTarget_; }
    void setSelectedTarget(int index);
    QVariantList targets() const;
    bool isOpen() const { return open_; }

    // The view of the sheet, for its texts and the share sheet's anchor.
    Q_INVOKABLE void attach(QQuickItem* view);
    // Closed from outside (a tap beside it): later steps of a run stop.
    Q_INVOKABLE void dismissed();
    Q_INVOKABLE void tapTarget(int index);
    Q_INVOKABLE void tapShare();

    QCoro::Task<> share(int index);
    QString bonusName() const;

Q_SIGNALS:
    void changed();
    // The view closes the sheet.
    void closeRequested();

private:
    // What a claim needs after the sheet is gone.
    struct ShareClaim {
        Dependencies dependencies;
        Texts texts;
        std::shared_ptr<ReferralShareSource> source;
        QString bonusName;
        // The sharing account's session: the claim is made and told only
        // while it lasts.
        AnswerRound::Ticket session;
    };

    const AppLocalizations& texts() const;
    void close();
    static QCoro::Task<> claimShareBonus(ShareClaim claim);

    Dependencies dependencies_;
    QPointer<QQuickItem> view_;
    QVariantMap bonus_;
    int selectedTarget_ = 0;
    bool open_ = true;
};

// Opens the share sheet over the page of `item` for a bonus map; the shop
// reaches it through its seam.
class ReferralShare : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ReferralShare* create(QQmlEngine*, QJSEngine*);
    Q_INVOKABLE bool openShareDialog(QQuickItem* item, const QVariantMap& bonus);
};

} // namespace quorval
