#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QtQml/qqmlregistration.h>

#include "support_ticket_seam.h"

namespace quorval {

// What one screen area shows on another's pages without the two importing
// each other (the layers forbid it): the shell fills these at start with
// the areas' own views and functions, the pages place or call them. Each
// engine has its own; until filled, a page shows nothing in the place and
// a call does nothing.
class AreaSeams : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The notice bell at the end of the tab pages' headers.
    Q_PROPERTY(QQmlComponent* noticeBell READ noticeBell WRITE setNoticeBell NOTIFY changed)
    // function(item): opens the terms of use over the page of `item`.
    Q_PROPERTY(QJSValue showTermsOfUse READ showTermsOfUse WRITE setShowTermsOfUse NOTIFY changed)
    // function(item): opens the privacy policy over the page of `item`.
    Q_PROPERTY(QJSValue showPrivacyPolicy READ showPrivacyPolicy WRITE setShowPrivacyPolicy NOTIFY changed)
    // The support area's ticket helpers behind the profile's support row
    // (the unread-reply dot, the ticket cache refresh); null until filled.
    Q_PROPERTY(quorval::SupportTicketSeam* supportTickets READ supportTickets WRITE setSupportTickets NOTIFY changed)

public:
    explicit AreaSeams(QObject* parent = nullptr);

    QQmlComponent* noticeBell() const { return noticeBell_; }
    void setNoticeBell(QQmlComponent* component);
    QJSValue showTermsOfUse() const { return showTermsOfUse_; }
    void setShowTermsOfUse(const QJSValue& function);
    QJSValue showPrivacyPolicy() const { return showPrivacyPolicy_; }
    void setShowPrivacyPolicy(const QJSValue& function);
    SupportTicketSeam* supportTickets() const { return supportTickets_; }
    void setSupportTickets(SupportTicketSeam* seam);

signals:
    void changed();

private:
    QPointer<QQmlComponent> noticeBell_;
    QJSValue showTermsOfUse_;
    QJSValue showPrivacyPolicy_;
    QPointer<SupportTicketSeam> supportTickets_;
};

} // namespace quorval
