#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include <functional>

namespace quorval {

// What a page's state object does around its view: it follows its data
// source's changes, attaches to one view once, starts its first load after
// that view's next frame, and after dispose shows, changes and loads
// nothing more.
class PageLifecycle {
public:
    // `owner` emits `signal` on every `changed` of `source` until dispose.
    template <typename Source, typename Owner>
    void follow(Source* source, void (Source::*changed)(), Owner* owner, void (Owner::*signal)())
    {
        if (source)
            sourceConnection_ = QObject::connect(source, changed, owner, signal);
    }

    // The first call only: `firstLoad` runs after the view's next frame,
    // unless the page is disposed by then or `owner` is gone.
    void attach(QObject* owner, QQuickItem* view, std::function<void()> firstLoad);
    void dispose();

    bool mounted() const { return mounted_; }
    QQuickItem* view() const { return view_; }

private:
    QPointer<QQuickItem> view_;
    QMetaObject::Connection sourceConnection_;
    bool attached_ = false;
    bool mounted_ = true;
};

} // namespace quorval
