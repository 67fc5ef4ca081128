#pragma once

#include "core/clock.h"
#include "core/json_read.h"
#include "core/record_list_model.h"
#include "support/tickets/ticket_state.h"
#include "ui/pages/page_lifecycle.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorval {

class ApiProvider;
class AppLocalizations;
class SettingsProvider;

// The support screen's state: the ticket list, the new-ticket form, and the
// open ticket's conversation with its reply box and 10 s poll (that part in
// support_ticket_detail.cpp). The view shows what it holds and hands it
// every tap and edit; after every wait it changes nothing once the screen
// is gone.
class SupportScreen : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SupportScreenState)
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY changed)
    Q_PROPERTY(bool isLoadingDetail READ isLoadingDetail NOTIFY changed)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY changed)
    // The header's refresh is on its way (the open ticket's, else the
    // list's): the button waits.
    Q_PROPERTY(bool refreshBusy READ refreshBusy NOTIFY changed)
    Q_PROPERTY(bool isSending READ isSending NOTIFY changed)
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY changed)
    Q_PROPERTY(bool showLoadError READ showLoadError NOTIFY changed)
    // The ticket cards (ticketRows), known by the ticket's id, and the
    // conversation's bubbles (messageRows), by their place in it: each
    // change reaches the list views as the rows it touches, so they keep
    // the reader's place.
    Q_PROPERTY(QAbstractItemModel* tickets READ ticketList CONSTANT)
    Q_PROPERTY(bool hasOpenTicket READ hasOpenTicket NOTIFY changed)
    // The open ticket's header: "#" and the id, the subject, status, age.
    Q_PROPERTY(QVariantMap shownTicket READ shownTicketRow NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* messages READ messageList CONSTANT)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY fieldsChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY fieldsChanged)
    Q_PROPERTY(QString reply READ reply WRITE setReply NOTIFY fieldsChanged)
    // "12/100" and the counter's colour: "faded", "orange" or "red".
    Q_PROPERTY(QString subjectCounter READ subjectCounter NOTIFY fieldsChanged)
    Q_PROPERTY(QString subjectTone READ subjectTone NOTIFY fieldsChanged)
    Q_PROPERTY(QString messageCounter READ messageCounter NOTIFY fieldsChanged)
    Q_PROPERTY(QString messageTone READ messageTone NOTIFY fieldsChanged)
    // Empty while the reply field is.
    Q_PROPERTY(QString replyCounter READ replyCounter NOTIFY fieldsChanged)
    Q_PROPERTY(QString replyTone READ replyTone NOTIFY fieldsChanged)

public:
    static constexpr std::chrono::milliseconds pollInterval {10000};
    static constexpr int minimumSubjectLength = 5;

    enum class MessageKind { success, error };

    struct Dependencies {
        // The poll's timer.
        std::shared_ptr<Clock> clock;
        std::function<ApiProvider*()> api;
        std::function<SettingsProvider*()> settings;
        // (view or null, kind, text).
        std::function<void(QQuickItem*, MessageKind, const QString&)> showMessage;
    };

    explicit SupportScreen(QObject* parent = nullptr);
    SupportScreen(Dependencies dependencies, QObject* parent = nullptr);
    ~SupportScreen() override;

    // What states made from QML take; tests put theirs in.
    static void setDefaultDependencies(std::optional<Dependencies> dependencies);

    QQuickItem* view() const { return view_; }
    void setView(QQuickItem* view);

    // Starts the first load, after the view's next frame.
    Q_INVOKABLE void attach();
    // The screen is gone: the poll stops, nothing after a wait applies.
    Q_INVOKABLE void dispose();
    bool isMounted() const { return page_.mounted(); }

    QCoro::Task<> loadTickets();
    QCoro::Task<> submitTicket();
    void openTicket(const Json& ticket);
    void closeTicket();
    QCoro::Task<> refreshOpenTicket(bool showSpinner = false);
    void updateOpenTicket(const Json& fresh);
    void startAutoRefresh();
    void stopAutoRefresh();
    bool isPolling() const { return pollTimer_ != nullptr; }
    void markTicketSeen(const Json& ticket);
    QCoro::Task<> sendReply();
    void showRateLimitMessage(const QString& error);
    // The provider's session changed: nothing of the last session's tickets
    // stays on show or keeps polling, and a signed-in page loads the next
    // session's list.
    void followSession();

    // For the view.
    Q_INVOKABLE void tapSubmit();
    Q_INVOKABLE void tapSendReply();
    Q_INVOKABLE void tapTicket(int index);
    // The header's back control: closes the ticket, or asks the view to
    // leave the screen.
    Q_INVOKABLE void tapBack();
    Q_INVOKABLE void tapRefresh();
    // The pull's reload calls `done` when it ends.
    Q_INVOKABLE void pullRefresh(const QJSValue& done);

    bool isLoading() const { return isLoading_; }
    bool isSubmitting() const { return isSubmitting_; }
    bool isLoadingDetail() const { return isLoadingDetail_; }
    bool isRefreshing() const { return isRefreshing_; }
    bool refreshBusy() const { return shownTicket_ ? isRefreshing_ : isLoading_; }
    bool isSending() const { return isSending_; }
    bool showEmpty() const;
    bool showLoadError() const;
    const std::vector<Json>& tickets() const { return tickets_; }
    const std::optional<Json>& shownTicket() const { return shownTicket_; }
    const std::vector<Json>& conversation() const { return messages_; }
    bool hasOpenTicket() const { return shownTicket_.has_value(); }
    QVariantList ticketRows() const;
    QVariantMap shownTicketRow() const;
    QVariantList messageRows() const;
    RecordListModel* ticketList() const { return ticketList_; }
    RecordListModel* messageList() const { return messageList_; }

    QString subject() const { return subject_; }
    void setSubject(const QString& text);
    QString message() const { return message_; }
    void setMessage(const QString& text);
    QString reply() const { return reply_; }
    void setReply(const QString& text);
    QString subjectCounter() const;
    QString subjectTone() const;
    QString messageCounter() const;
    QString messageTone() const;
    QString replyCounter() const;
    QString replyTone() const;

Q_SIGNALS:
    void changed();
    // The cards (also when the last-seen map changes) and the conversation
    // may have changed; each feeds its list.
    void ticketsChanged();
    void messagesChanged();
    void fieldsChanged();
    // The view empties the form's two fields, or the reply field, with
    // clearTextField.
    void formCleared();
    void replyCleared();
    // The view moves its tab bar to `index` (animated).
    void tabRequested(int index);
    // After the next frame the view scrolls the conversation to its end.
    void scrollToBottomRequested();
    // No ticket open: the back control leaves the screen.
    void leaveRequested();
    // A refresh of the open ticket ended (the joined ones with it).
    void refreshFinished();

private:
    const AppLocalizations& texts() const;
    void show(MessageKind kind, const QString& text);
    ApiProvider* api() const;
    SettingsProvider* settings() const;
    void cacheTickets();
    void feedTickets();
    // The store's last-seen map; empty without a store.
    TicketLastSeen lastSeen() const;
    QVariantList ticketRows(const TicketLastSeen& lastSeen) const;
    void feedMessages();
    std::optional<std::size_t> ticketIndex(const QString& id) const;

    Dependencies deps_;
    RecordListModel* ticketList_;
    RecordListModel* messageList_;
    QPointer<QQuickItem> view_;
    PageLifecycle page_;
    bool isSubmitting_ = false;
    bool isLoading_ = true;
    // A load answered at least once; until then a failure says so instead
    // of reading as an empty list.
    bool loadedOnce_ = false;
    bool loadFailed_ = false;
    bool isLoadingDetail_ = false;
    bool isRefreshing_ = false;
    bool isSending_ = false;
    // One ticket-list refresh of the open ticket at a time; later ones join.
    bool refreshRunning_ = false;
    bool refreshSpinner_ = false;
    // Counts the replies and new tickets that went through: a load that
    // began before the last one carries a list without it and is dropped.
    quint64 replyEpoch_ = 0;
    // List loads started, so that a dropped one lowers no newer one's spinner.
    quint64 listLoads_ = 0;
    std::vector<Json> tickets_;
    // The last-seen map the cards were last made with.
    TicketLastSeen fedLastSeen_;
    std::optional<Json> shownTicket_;
    std::vector<Json> messages_;
    std::unique_ptr<ClockTimer> pollTimer_;
    // The account whose tickets are on show.
    AnswerRound::Ticket shownAccount_;
    QString subject_;
    QString message_;
    QString reply_;
};

} // namespace quorval
