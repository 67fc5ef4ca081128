/*
 * Stores what the shell hands over; the four properties share one signal, so a change to one makes
 * bindings on the others read again too.
 */
#include "area_seams.h"

namespace quorval {

AreaSeams::AreaSeams(QObject* parent)
    : QObject(parent)
{
}

void AreaSeams::setNoticeBell(QQmlComponent* component)
{
    if (noticeBell_ == component)
        return;
    noticeBell_ = component;
    emit changed();
}

void AreaSeams::setShowTermsOfUse(const QJSValue& function)
{
    // There is no equality check here, so setting the same function again still emits.
    showTermsOfUse_ = function;
    emit changed();
}

void AreaSeams::setShowPrivacyPolicy(const QJSValue& function)
{
    showPrivacyPolicy_ = function;
    emit changed();
}

void AreaSeams::setSupportTickets(SupportTicketSeam* seam)
{
    if (supportTickets_ == seam)
        return;
    supportTickets_ = seam;
    emit changed();
}

} // namespace quorval
