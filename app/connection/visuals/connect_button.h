#pragma once

#include "connection/visuals/connection_visual_state.h"
#include "core/tunnel_status.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorval {

// The connect button's state: the visual state of its inputs and whether
// the face pulses. The pulse follows only changes of the status or of busy;
// a new label alone leaves it as it is.
class ConnectButton : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ConnectButtonState)
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY inputsChanged)
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY inputsChanged)
    Q_PROPERTY(QString visualState READ visualStateName NOTIFY inputsChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY inputsChanged)
    Q_PROPERTY(bool pulsing READ pulsing NOTIFY pulsingChanged)
    Q_PROPERTY(qreal restScale READ restScale CONSTANT)
    Q_PROPERTY(qreal peakScale READ peakScale CONSTANT)
    Q_PROPERTY(int pulseDuration READ pulseDuration CONSTANT)

public:
    explicit ConnectButton(QObject* parent = nullptr);

    const QString& status() const { return status_; }
    void setStatus(const QString& status);
    bool busy() const { return busy_; }
    void setBusy(bool busy);

    QuorvalConnectionVisualState visualState() const { return visualStateFor(status_, busy_); }
    QString visualStateName() const { return quorval::visualStateName(visualState()); }
    QColor accent() const { return visualStateAccent(visualState()); }
    bool pulsing() const { return pulsing_; }

    static constexpr qreal restScale() { return 0.987; }
    static constexpr qreal peakScale() { return 1.013; }
    static constexpr int pulseDuration() { return 1050; }

Q_SIGNALS:
    void inputsChanged();
    void pulsingChanged();

private:
    void updatePulse();

    QString status_ = tunnelStatusText(TunnelStatus::Stopped);
    bool busy_ = false;
    bool pulsing_ = false;
};

} // namespace quorval
