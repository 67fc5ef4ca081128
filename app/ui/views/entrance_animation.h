#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorval {

// A run from 0 to 1 that the view drives linearly, once, and the two
// curves it reads from it: the opacity (`fade`) and the shift (`slide`).
class ViewMotion : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(qreal fade READ fade NOTIFY progressChanged)
    // The shift as a fraction of the view's own size.
    Q_PROPERTY(qreal slide READ slide NOTIFY progressChanged)

public:
    using Curve = double (*)(double progress);

    qreal progress() const { return progress_; }
    void setProgress(qreal progress);
    qreal fade() const { return fade_(progress_); }
    qreal slide() const { return slide_(progress_); }

Q_SIGNALS:
    void progressChanged();

protected:
    ViewMotion(Curve fade, Curve slide, QObject* parent)
        : QObject(parent)
        , fade_(fade)
        , slide_(slide)
    {
    }

private:
    Curve fade_;
    Curve slide_;
    qreal progress_ = 0;
};

// A screen's entrance: the content fades in over the first 60 % of the
// run (ease-out) and rises from a fifth of its height below its place
// between 20 % and 80 % (ease-out cubic).
class EntranceAnimation : public ViewMotion {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit EntranceAnimation(QObject* parent = nullptr)
        : ViewMotion(&fadeAt, &slideAt, parent)
    {
    }

    static double fadeAt(double progress);
    static double slideAt(double progress);
};

// The swap between a screen's two views: the incoming view fades in
// (ease-out) and slides from one full width to the right (ease-out
// cubic) over the whole run; the screen runs it forward for its second
// view and back for its first.
class ViewSwitchAnimation : public ViewMotion {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ViewSwitchAnimation(QObject* parent = nullptr)
        : ViewMotion(&fadeAt, &slideAt, parent)
    {
    }

    static double fadeAt(double progress);
    static double slideAt(double progress);
};

} // namespace quorval
