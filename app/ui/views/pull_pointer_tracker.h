#pragma once

#include "pull_to_refresh_state.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace quorval {

// Watches the pointers and scrollables below it for a pull-to-refresh
// state without taking part: every event goes on to the content as if the
// tracker were not there, so a list keeps its own drag. The lists it
// finds stop at their bounds, so a pull at the top opens the strip rather
// than stretching the list.
class PullPointerTracker : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorval::PullToRefreshState* target READ target WRITE setTarget NOTIFY targetChanged)

public:
    explicit PullPointerTracker(QQuickItem* parent = nullptr);

    PullToRefreshState* target() const { return target_; }
    void setTarget(PullToRefreshState* target);

    // Finds the scrollables below and follows their positions.
    Q_INVOKABLE void watchScrollables();

Q_SIGNALS:
    void targetChanged();

protected:
    bool childMouseEventFilter(QQuickItem* item, QEvent* event) override;
    void componentComplete() override;

private Q_SLOTS:
    void verticalScrolled();
    void horizontalScrolled();

private:
    void observe(QEvent* event);
    void watch(QQuickItem* flickable);
    void report(QObject* flickable, bool vertical);

    QPointer<PullToRefreshState> target_;
    QList<QPointer<QQuickItem>> watched_;
};

} // namespace quorval
