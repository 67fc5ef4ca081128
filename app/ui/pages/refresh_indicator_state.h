#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorval {

// The tab page's pull-down refresh: a pull that starts at the top edge
// draws the indicator down to its resting place, 40 below the top; let go
// far enough, it stays there and spins until the refresh ends.
class RefreshIndicatorState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal pull READ pull NOTIFY changed)
    Q_PROPERTY(qreal progress READ progress NOTIFY changed)
    Q_PROPERTY(bool armed READ armed NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(qreal viewportHeight READ viewportHeight WRITE setViewportHeight NOTIFY changed)

public:
    static constexpr qreal displacement = 40;
    // The pull that arms a refresh, as a share of the page's height.
    static constexpr qreal armingShare = 0.25;

    explicit RefreshIndicatorState(QObject* parent = nullptr);

    qreal pull() const { return pull_; }
    // 0 to 1 on the way to the arming pull.
    qreal progress() const;
    bool armed() const { return progress() >= 1; }
    bool refreshing() const { return refreshing_; }
    qreal viewportHeight() const { return viewportHeight_; }
    void setViewportHeight(qreal height);

    // A drag began; only one that begins at the top edge can refresh.
    Q_INVOKABLE void dragStarted(bool atTopEdge);
    // How far the content is pulled past its top (0 or more).
    Q_INVOKABLE void pulled(qreal overshoot);
    // The drag ended; true when it starts a refresh, which the caller runs
    // and ends with refreshEnded.
    Q_INVOKABLE bool released();
    Q_INVOKABLE void refreshEnded();

Q_SIGNALS:
    void changed();

private:
    qreal armingPull() const;

    qreal pull_ = 0;
    qreal viewportHeight_ = 0;
    bool tracking_ = false;
    bool refreshing_ = false;
};

} // namespace quorval
