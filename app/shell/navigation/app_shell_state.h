#pragma once

#include "router.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace quorval {

// What AppShell derives from its location: the selected tab, the layout
// for a width, and the tab selection that goes to a tab's path. The shell
// keeps nothing else: the highlight follows every navigation.
class AppShellState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY locationChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY locationChanged)
    Q_PROPERTY(QStringList tabPaths READ tabPaths CONSTANT)
    Q_PROPERTY(qreal wideBreakpoint READ wideBreakpoint CONSTANT)
    // The router the tabs go through; the app's own unless told otherwise.
    Q_PROPERTY(quorval::Router* router READ routerOrNull WRITE setRouter NOTIFY routerChanged)

public:
    explicit AppShellState(QObject* parent = nullptr);

    static constexpr qreal kWideBreakpoint = 820;

    // 1 for "/shop…", 2 for "/profile…", else 0; the query is ignored.
    static int selectedIndexFor(const QString& location);
    static bool isWide(qreal width) { return width >= kWideBreakpoint; }

    const QString& location() const { return location_; }
    void setLocation(const QString& location);
    int selectedIndex() const { return selectedIndexFor(location_); }
    QStringList tabPaths() const;
    qreal wideBreakpoint() const { return kWideBreakpoint; }

    Q_INVOKABLE bool wide(qreal width) const { return isWide(width); }

    Router* routerOrNull() const { return router_; }
    void setRouter(Router* router);

    // A press on tab `index`: nothing at all for the selected tab, else one
    // haptic request and a "go" to the tab's path without a query.
    Q_INVOKABLE void selectTab(int index);

Q_SIGNALS:
    void locationChanged();
    void routerChanged();
    // The haptic request of a tab change; a desktop has nothing to shake.
    void feedbackRequested();

private:
    Router& router() const;

    QString location_ = QStringLiteral("/dashboard");
    QPointer<Router> router_;
};

} // namespace quorval
