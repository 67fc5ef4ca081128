#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorval {

// A screen's entrance: the content fades in over the first 60 % of the
// run (ease-out) and rises from a fifth of its height below its place
// between 20 % and 80 % (ease-out cubic). The view drives `progress`
// from 0 to 1, linearly, once.
class EntranceAnimation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(qreal fade READ fade NOTIFY progressChanged)
    // The shift as a fraction of the content's own height.
    Q_PROPERTY(qreal slide READ slide NOTIFY progressChanged)

public:
    explicit EntranceAnimation(QObject* parent = nullptr);

    static double fadeAt(double progress);
    static double slideAt(double progress);

    qreal progress() const { return progress_; }
    void setProgress(qreal progress);
    qreal fade() const { return fadeAt(progress_); }
    qreal slide() const { return slideAt(progress_); }

Q_SIGNALS:
    void progressChanged();

private:
    qreal progress_ = 0;
};

// The swap between a screen's two views: the incoming view fades in
// (ease-out) and slides from one full width to the right (ease-out
// cubic) over the whole run; the screen runs it forward for its second
// view and back for its first.
class ViewSwitchAnimation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(qreal fade READ fade NOTIFY progressChanged)
    // The shift as a fraction of the view's own width.
    Q_PROPERTY(qreal slide READ slide NOTIFY progressChanged)

public:
    explicit ViewSwitchAnimation(QObject* parent = nullptr);

    static double fadeAt(double progress);
    static double slideAt(double progress);

    qreal progress() const { return progress_; }
    void setProgress(qreal progress);
    qreal fade() const { return fadeAt(progress_); }
    qreal slide() const { return slideAt(progress_); }

Q_SIGNALS:
    void progressChanged();

private:
    qreal progress_ = 0;
};

} // namespace quorval
