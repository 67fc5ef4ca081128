#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorval {

// Where entry `index` of a list screen runs inside the list's one run:
// it starts 0.08 of the run after the entry before it (at most at 0.9)
// and takes 0.3 of it (to at most the end).
struct StaggerInterval {
    double begin;
    double end;
};
StaggerInterval staggerInterval(int index);

// Entry `index`'s value (0 to 1, ease-out cubic) at the list run's
// `progress`: its opacity, and it sits 20 × (1 - value) below its place.
double staggeredItemAnimation(int index, double progress);

// The motion state of a list screen (the devices and the orders): the
// list's staggered run, which plays once when the screen opens, and the
// entries' values in it. The entrance itself is the screen's EntranceView.
class ListScreenMotion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The list run, 0 to 1 over 1,200 ms, driven by the view.
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)
    // True once the run was started; it is never replayed.
    Q_PROPERTY(bool started READ started NOTIFY progressChanged)
    // False after disposal: the view stops driving it.
    Q_PROPERTY(bool live READ live NOTIFY progressChanged)

public:
    static constexpr int listDurationMs = 1200;
    static constexpr double riseDistance = 20.0;

    explicit ListScreenMotion(QObject* parent = nullptr);

    qreal progress() const { return progress_; }
    void setProgress(qreal progress);
    bool started() const { return started_; }
    bool live() const { return live_; }

    // The list run starts from 0 (once; later calls do nothing).
    Q_INVOKABLE void startList();
    Q_INVOKABLE qreal itemValue(int index) const { return staggeredItemAnimation(index, progress_); }
    Q_INVOKABLE qreal itemShift(int index) const { return riseDistance * (1.0 - itemValue(index)); }

Q_SIGNALS:
    void progressChanged();
    // The view runs its list animation from 0.
    void listStartRequested();

private:
    friend void initListStateFields(ListScreenMotion& motion);
    friend void disposeListScreenState(ListScreenMotion& motion);

    qreal progress_ = 0;
    bool started_ = false;
    bool live_ = true;
};

// A list screen's state at creation: nothing run yet.
void initListStateFields(ListScreenMotion& motion);
// A list screen's state at disposal: the run ends where it stands and
// nothing drives it any more.
void disposeListScreenState(ListScreenMotion& motion);

} // namespace quorval
