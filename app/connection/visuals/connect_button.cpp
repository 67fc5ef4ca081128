/*
 * Keeps the pulse flag in step with status and busy. A setter stores a changed value, emits
 * inputsChanged and only then calls updatePulse, so listeners to the first signal still see the
 * old flag.
 */
#include "connection/visuals/connect_button.h"

namespace quorval {

ConnectButton::ConnectButton(QObject* parent)
    : QObject(parent)
{
    updatePulse();
}

void ConnectButton::setStatus(const QString& status)
{
    if (status == status_)
        return;
    status_ = status;
    Q_EMIT inputsChanged();
    updatePulse();
}

void ConnectButton::setBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    Q_EMIT inputsChanged();
    updatePulse();
}

void ConnectButton::updatePulse()
{
    const bool pulsing = visualStatePulses(visualState());
    if (pulsing == pulsing_)
        return;
    pulsing_ = pulsing;
    Q_EMIT pulsingChanged();
}

} // namespace quorval
