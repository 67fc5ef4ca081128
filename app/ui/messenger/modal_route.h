#pragma once

#include <QJSValue>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace quorval {

class ModalRouteAttached;

// One modal layer above a window's pages: a dialog or a sheet with the
// barrier behind it. It takes the keyboard and every pointer event while
// open, closes once with a result (none when the user dismisses it), and
// removes itself when its view has had time to animate out; while it
// animates out its views take no more taps or keys. Tab and Shift+Tab go
// round its own views: from the last one to the first. Once closed, the
// keyboard focus goes back to the item that had it when the route opened.
class ModalRoute : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(quorval::ModalRouteAttached)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    // A tap on the barrier, the back action and Escape close it without a
    // result.
    Q_PROPERTY(bool dismissible READ isDismissible WRITE setDismissible NOTIFY dismissibleChanged)
    // How long the view animates out, in milliseconds.
    Q_PROPERTY(int exitDuration READ exitDuration WRITE setExitDuration NOTIFY exitDurationChanged)

public:
    explicit ModalRoute(QQuickItem* parent = nullptr);
    ~ModalRoute() override;

    bool isOpen() const { return open_; }
    bool isDismissible() const { return dismissible_; }
    void setDismissible(bool dismissible);
    int exitDuration() const { return exitDuration_; }
    void setExitDuration(int milliseconds);

    // The value it closed with; none while open or after a dismissal.
    const QVariant& result() const { return result_; }

    // Closes with `result`; later calls change nothing. Undefined and null
    // both mean none.
    Q_INVOKABLE void close(const QVariant& result = QVariant());
    // The user's way out, when the route allows it.
    Q_INVOKABLE void dismiss();
    // Calls `callback` with the result once closed (at once when it is).
    Q_INVOKABLE void then(const QJSValue& callback);
    // The item that had the focus before the route, and how it got it: it
    // takes the focus back at the close, unless it is gone, hidden or
    // disabled by then, or the focus went elsewhere outside the route.
    void setFocusToReturn(QQuickItem* item, Qt::FocusReason reason);

    static ModalRouteAttached* qmlAttachedProperties(QObject* object);

Q_SIGNALS:
    void openChanged();
    void dismissibleChanged();
    void exitDurationChanged();
    void closed(const QVariant& result);

protected:
    void componentComplete() override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void touchEvent(QTouchEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool childMouseEventFilter(QQuickItem* item, QEvent* event) override;

private:
    enum class Tabbing { none, forward, backward };
    bool holdsFocus() const;
    // A Tab that took the focus out of the route brings it back round.
    void keepTabFocusInside();
    void giveFocusBack();

    QPointer<QQuickWindow> window_;
    QMetaObject::Connection focusWatch_;
    Tabbing tabbing_ = Tabbing::none;
    bool open_ = true;
    bool dismissible_ = true;
    int exitDuration_ = 200;
    QVariant result_;
    QPointer<QQuickItem> focusToReturn_;
    Qt::FocusReason returnReason_ = Qt::OtherFocusReason;
};

// The route a view lies in, for the views inside a dialog: its buttons
// close it with `ModalRoute.close(value)`.
class ModalRouteAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(quorval::ModalRoute* route READ route)

public:
    explicit ModalRouteAttached(QObject* view);

    // The nearest route above the view, looked up when asked: views move
    // into a route after they are made.
    ModalRoute* route() const;
    Q_INVOKABLE void close(const QVariant& result = QVariant());

    static ModalRoute* enclosing(const QObject* view);

private:
    QObject* view_;
};

// The result a route closed with; none when it is gone or was dismissed.
QCoro::Task<QVariant> routeResult(QPointer<ModalRoute> route);

} // namespace quorval
